/*
 * Feeds a sectioned table with one user's bookmarks of one book, reading them from the database as
 * the table asks. Two caches stand behind the rows: a list of chapter titles that gives the
 * sections, and a hash from title to bookmarks that is filled when a section is first needed. The
 * table callbacks resolve an index path through them, from section to title to bookmark. Deletion
 * hands both caches to the table update, and a notification drops or refreshes them before the
 * rows reload.
 */
#include "notes/EpubBookMarkVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "notes/BookmarkCell.h"
#include "notes/BookmarkHeaderView.h"
#include "notes/BookmarkManager.h"
#include "notes/SectionedListDeletion.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

using platform::IndexPath;

EpubBookMarkVC::EpubBookMarkVC(const QString& userPin, qint64 ebookID, QObject* parent)
    : BookmarkBaseVC(parent) {
    // The pin and the book ID are the keys of the queries below, so both have to be set before a
    // section is read.
    setUserPin(userPin);
    setEbookID(ebookID);
}

EpubBookMarkVC::~EpubBookMarkVC() = default;

// ---- Sections ----

QStringList& EpubBookMarkVC::naviTitles() {
    // The lock ends with this method, so the returned reference outlives it and holds just until
    // reloadBookmarks resets the list. The mutex is not recursive: a caller must not hold it when
    // calling here.
    const std::lock_guard<std::mutex> lock(naviTitlesLock_);
    if (!naviTitles_) {
        naviTitles_ =
            RXDBManager::sharedInstance().naviTitlesInBookmarksByEbookID(ebookID(), userPin());
    }
    return *naviTitles_;
}

// Queries on each call and stores nothing; bookMarksAtSection and reloadBookmarks put the result
// in the hash.
EpubBookMarkVC::ReadBookmarks EpubBookMarkVC::readBookmarks(const QString& title) const {
    return RXDBManager::sharedInstance().bookmarksWithEbookIDAndUserPinAndChatperTitle(
        ebookID(), userPin(), title);
}

// Returns a reference into the hash, or to the shared empty list for a section out of range. Do
// not keep it across a reload, which clears or replaces the entries.
const EpubBookMarkVC::ReadBookmarks& EpubBookMarkVC::bookMarksAtSection(int section) {
    static const ReadBookmarks none;
    const QStringList& titles = naviTitles();
    if (section < 0 || section >= titles.size()) {
        return none;
    }
    const QString& title = titles[section];
    auto cached = bookmarksInfo_.find(title);
    // An empty result is stored as well, so a title without bookmarks is not queried again until
    // its entry is replaced or cleared.
    if (cached == bookmarksInfo_.end()) {
        cached = bookmarksInfo_.insert(title, readBookmarks(title));
    }
    return *cached;
}

// With three bookmarks in the section, rows 0 to 2 give a bookmark and row 3 gives null. The
// caller gets its own shared pointer, which stays valid when the caches are cleared.
std::shared_ptr<ReadBookmark> EpubBookMarkVC::bookmarkAtIndexPath(const IndexPath& indexPath) {
    const ReadBookmarks& bookmarks = bookMarksAtSection(indexPath.section());
    if (indexPath.row() < 0 || std::size_t(indexPath.row()) >= bookmarks.size()) {
        return nullptr;
    }
    return bookmarks[std::size_t(indexPath.row())];
}

void EpubBookMarkVC::reloadTableView() {
    tableView()->reloadData();
}

// ---- Opening, deleting, reloading ----

void EpubBookMarkVC::onTapBookMark(const std::shared_ptr<ReadBookmark>& bookmark) {
    if (!bookmark) {
        return;
    }
    if (BookPositionGotoProtocol* screen = delegate()) {
        // A bookmark without a chapter reference cannot be placed by paragraph and offset, so the
        // whole bookmark is handed over instead.
        if (bookmark->chapterItemRef().isEmpty()) {
            screen->jumpToBookPositionWithOldBookMark(bookmark);
        } else {
            screen->jumpToBookPositionWithChapterRef(bookmark->chapterItemRef(),
                                                     bookmark->paraIdx(), bookmark->offsetInPara());
        }
    }
    // The panel closes even when no delegate is set; a null bookmark has already returned and
    // leaves it open.
    onTapBackToRead(nullptr);
}

void EpubBookMarkVC::deleteSelectedBookMarks() {
    platform::TableView* table = tableView();
    std::vector<IndexPath> rows;
    ReadBookmarks collected;
    std::vector<qint64> ids;
    // Index paths are resolved before the database delete, while they still match the cached
    // sections. The three lists grow together, so one index means the same bookmark in each; a
    // selected path without a bookmark is left out of all three.
    for (const IndexPath& path : table->indexPathsForSelectedRows()) {
        if (std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(path)) {
            rows.push_back(path);
            collected.push_back(bookmark);
            ids.push_back(qint64(bookmark->bookmarkID()));
        }
    }
    if (RXDBManager::sharedInstance().batchDeleteBookmarksWithID(ids)) {
        // The rows go only after the database has accepted the delete. Bookmarks are matched with
        // isEqual rather than by pointer, and the collected pointers keep the deleted ones alive
        // while the caches change.
        SectionedListDeletion::remove(*table, naviTitles(), bookmarksInfo_, rows, collected,
                                      [](const ReadBookmark& gone, const ReadBookmark& bookmark) {
                                          return gone.isEqual(bookmark);
                                      });
    } else {
        reloadBookmarks(nullptr);
    }
    BookmarkBaseVC::deleteSelectedBookMarks();
}

void EpubBookMarkVC::reloadBookmarks(const platform::Notification* notification) {
    if (!notification) {
        return;
    }
    if (notification->name == QLatin1String(BookmarkManager::kBookmarkSyncFinishedNotification)) {
        // A sync may have brought or removed bookmarks of any chapter: everything is read
        // again, or the rows would disagree with the guide's count until the panel is rebuilt.
        const std::lock_guard<std::mutex> lock(naviTitlesLock_);
        naviTitles_.reset();
        bookmarksInfo_.clear();
    } else {
        // Other notifications must name the changed chapter titles in their user info; a missing
        // or empty list ends the reload here.
        const QStringList changed =
            notification->userInfo.value(QString::fromLatin1(Chapter::kNaviTitlesKey))
                .toStringList();
        if (changed.isEmpty()) {
            return;
        }
        for (const QString& title : changed) {
            // Replaces the entries of the named chapters and leaves the other cached chapters as
            // they are.
            bookmarksInfo_.insert(title, readBookmarks(title));
        }
        const std::lock_guard<std::mutex> lock(naviTitlesLock_);
        // The title list is dropped too, since a named chapter may have gained its first bookmark
        // or lost its last, which adds or removes a section.
        naviTitles_.reset();
    }
    // Both locks are released by this point, as the reload leads back to naviTitles, which takes
    // the same mutex. Before the view is loaded, refreshing the caches is enough, because the
    // table reads them later.
    if (isViewLoaded()) {
        reloadTableView();
    }
}

// ---- Table ----

int EpubBookMarkVC::numberOfSections(platform::TableView*) {
    return int(naviTitles().size());
}

int EpubBookMarkVC::numberOfRows(platform::TableView*, int section) {
    return int(bookMarksAtSection(section).size());
}

platform::TableViewCell* EpubBookMarkVC::cellForRow(platform::TableView* tableView,
                                                    const IndexPath& indexPath) {
    auto* cell = qobject_cast<BookmarkCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(indexPath);
    if (!cell || !bookmark) {
        return cell;
    }
    const int rows = numberOfRows(tableView, indexPath.section());
    // The first row draws the head line and the last row's separator runs without inset; the row
    // of a one-bookmark section gets both.
    cell->setDrawHeadLine(indexPath.row() == 0);
    cell->setSeparatorLineInset(
        indexPath.row() == rows - 1 ? 0 : BookmarkCell::metrics().separatorInset);
    cell->updateBookmark(*bookmark);
    return cell;
}

std::optional<qreal> EpubBookMarkVC::heightForRow(platform::TableView*,
                                                  const IndexPath& indexPath) {
    // The height is worked out from the bookmark and the view's width, without a cell.
    const std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(indexPath);
    if (!bookmark) {
        return std::nullopt;
    }
    return BookmarkCell::cellHeight(*bookmark, view()->bounds().width());
}

std::optional<qreal> EpubBookMarkVC::heightForHeader(platform::TableView*, int) {
    return BookmarkHeaderView::itemHeight();
}

platform::View* EpubBookMarkVC::viewForHeader(platform::TableView* tableView, int section) {
    const QStringList& titles = naviTitles();
    return BookmarkHeaderView::dequeue(*tableView,
                                       section < titles.size() ? titles[section] : QString());
}

// ---- Life cycle ----

void EpubBookMarkVC::viewDidLoad() {
    platform::TableView* table = tableView();
    // Before the base hands the table its rows.
    table->registerCellClass<BookmarkCell>(QString::fromLatin1(kCellIdentifier));
    BookmarkHeaderView::registerIn(*table);
    BookmarkBaseVC::viewDidLoad();
    // A change of text type alters how rows look, not which bookmarks exist, so the rows reload
    // from the caches.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReaderManager::kTextTypeChangedNotification), nullptr,
        [this](const platform::Notification&) { reloadTableView(); }, this);
}

void EpubBookMarkVC::viewDidAppear(bool animated) {
    BookmarkBaseVC::viewDidAppear(animated);
    // The page name must be the same one viewDidDisappear passes, or the begin and end of the page
    // view do not pair up.
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void EpubBookMarkVC::viewDidDisappear(bool animated) {
    BookmarkBaseVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}
