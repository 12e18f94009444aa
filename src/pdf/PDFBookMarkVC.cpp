#include "pdf/PDFBookMarkVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "notes/PDFBookMarkCell.h"

#include <algorithm>

using platform::IndexPath;

PDFBookMarkVC::PDFBookMarkVC(const QString& userPin, qint64 ebookID, QObject* parent)
    : BookmarkBaseVC(parent) {
    setUserPin(userPin);
    setEbookID(ebookID);
}

PDFBookMarkVC::~PDFBookMarkVC() = default;

PDFBookMarkVC::ReadBookmarks& PDFBookMarkVC::bookmarks() {
    if (!bookmarks_) {
        bookmarks_ = RXDBManager::sharedInstance().pdfBookmarksWithEbookID(ebookID(), userPin());
    }
    return *bookmarks_;
}

std::shared_ptr<ReadBookmark> PDFBookMarkVC::bookmarkAtIndexPath(const IndexPath& indexPath) {
    const ReadBookmarks& rows = bookmarks();
    if (indexPath.row() < 0 || std::size_t(indexPath.row()) >= rows.size()) {
        return nullptr;
    }
    return rows[std::size_t(indexPath.row())];
}

// ---- Opening, deleting, reloading ----

void PDFBookMarkVC::onTapBookMark(const std::shared_ptr<ReadBookmark>& bookmark) {
    BookPositionGotoProtocol* screen = delegate();
    if (!bookmark || !screen || !screen->answersGotoBookPage()) {
        return;
    }
    onTapBackToRead(nullptr);
    screen->gotoBookPage(bookmark->pdfPage());
}

void PDFBookMarkVC::reloadBookmarks(const platform::Notification*) {
    bookmarks_.reset();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void PDFBookMarkVC::deleteSelectedBookMarks() {
    platform::TableView* table = tableView();
    const std::vector<IndexPath> rows = table->indexPathsForSelectedRows();
    ReadBookmarks collected;
    std::vector<qint64> ids;
    for (const IndexPath& path : rows) {
        if (std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(path)) {
            collected.push_back(bookmark);
            ids.push_back(qint64(bookmark->bookmarkID()));
        }
    }
    if (RXDBManager::sharedInstance().batchDeleteBookmarksWithID(ids)) {
        table->performBatchUpdates([&] {
            ReadBookmarks& held = bookmarks();
            std::erase_if(held, [&collected](const std::shared_ptr<ReadBookmark>& bookmark) {
                return std::find(collected.begin(), collected.end(), bookmark) != collected.end();
            });
            table->deleteRows(rows, platform::TableView::RowAnimation::Automatic);
        });
    } else {
        reloadBookmarks(nullptr);
    }
    BookmarkBaseVC::deleteSelectedBookMarks();
}

// ---- Table ----

int PDFBookMarkVC::numberOfRows(platform::TableView*, int) {
    return int(bookmarks().size());
}

platform::TableViewCell* PDFBookMarkVC::cellForRow(platform::TableView* tableView,
                                                   const IndexPath& indexPath) {
    auto* cell = qobject_cast<PDFBookMarkCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(indexPath);
    if (!cell || !bookmark) {
        return cell;
    }
    const int last = int(bookmarks().size()) - 1;
    cell->updateBookmark(*bookmark);
    cell->setDrawHeadLine(indexPath.row() == 0);
    cell->setSeparatorLineInset(indexPath.row() == last ? 0
                                                        : BookmarkCell::metrics().separatorInset);
    return cell;
}

std::optional<qreal> PDFBookMarkVC::heightForRow(platform::TableView* tableView,
                                                 const IndexPath& indexPath) {
    const std::shared_ptr<ReadBookmark> bookmark = bookmarkAtIndexPath(indexPath);
    if (!bookmark) {
        return std::nullopt;
    }
    return PDFBookMarkCell::cellHeight(*bookmark, tableView->bounds().width());
}

// ---- Life cycle ----

void PDFBookMarkVC::viewDidLoad() {
    // Before the base hands the table its rows.
    tableView()->registerCellClass<PDFBookMarkCell>(QString::fromLatin1(kCellIdentifier));
    BookmarkBaseVC::viewDidLoad();
}
