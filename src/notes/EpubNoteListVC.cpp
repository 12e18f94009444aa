/*
 * Serves a sectioned table with one author's notes on one book. The section titles are read once,
 * and each section's notes are read when the table first asks for them, then kept in a hash under
 * the title. The table callbacks and the tap handler find a note through the same lookup, so they
 * agree on what a row holds. Each appearance of the screen drops both caches through reloadNotes,
 * so changes made while it was hidden show up.
 */
#include "notes/EpubNoteListVC.h"

#include "controller/bookshelf/read/BookPositionGotoProtocol.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "notes/BookmarkHeaderView.h"
#include "notes/EpubNoteCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"

#include <cmath>

using platform::IndexPath;

EpubNoteListVC::EpubNoteListVC(const QString& authorUID, qint64 ebookID, QObject* parent)
    : BaseReadSideVC(platform::TableView::Style::Plain, parent)
    , authorUID_(authorUID) {
    setEbookID(ebookID);
}

EpubNoteListVC::~EpubNoteListVC() = default;

// The fallback is decided on each call, so a list made without an author follows the current user
// pin. Sections already read keep the previous author's notes until reloadNotes drops them.
QString EpubNoteListVC::authorUID() const {
    return authorUID_.isEmpty() ? userPin() : authorUID_;
}

// ---- Sections ----

QStringList& EpubNoteListVC::naviTitles() {
    const std::lock_guard<std::mutex> lock(naviTitlesLock_);
    if (!naviTitles_) {
        naviTitles_ = RXDBManager::sharedInstance().noteBookNaviTitles(ebookID(), authorUID());
    }
    // The reference outlives the lock and is valid just until reloadNotes resets the list.
    return *naviTitles_;
}

// The result refers to the hash entry, or to a shared empty list when the section is out of range;
// reloadNotes ends its validity.
const EpubNoteListVC::BookNoteItems& EpubNoteListVC::notesAtSection(int section) {
    static const BookNoteItems none;
    const QStringList& titles = naviTitles();
    if (section < 0 || section >= titles.size()) {
        return none;
    }
    const QString& title = titles[section];
    auto cached = notesInfo_.find(title);
    if (cached == notesInfo_.end()) {
        // Stored under the title even when empty, so that a section is queried once between
        // reloads.
        cached = notesInfo_.insert(
            title, RXDBManager::sharedInstance().notesWithNavititle(title, ebookID(), authorUID()));
    }
    return *cached;
}

std::shared_ptr<BookNoteItem> EpubNoteListVC::noteItemAtIndexPath(const IndexPath& indexPath) {
    const BookNoteItems& notes = notesAtSection(indexPath.section());
    // In a section of two notes, row 1 is the last to give a note and row 2 gives null.
    if (indexPath.row() < 0 || std::size_t(indexPath.row()) >= notes.size()) {
        return nullptr;
    }
    return notes[std::size_t(indexPath.row())];
}

// Both caches are dropped before the guide view and the table are refreshed, so that neither works
// from old sections.
void EpubNoteListVC::reloadNotes() {
    {
        // The inner block frees the mutex before the calls below. They can lead back to
        // naviTitles, which locks it again, and a std::mutex held by the same thread would
        // deadlock.
        const std::lock_guard<std::mutex> lock(naviTitlesLock_);
        naviTitles_.reset();
    }
    notesInfo_.clear();
    refreshBookNoteGuideView();
    tableView()->reloadData();
}

// A hook for subclasses, run by reloadNotes after the caches are dropped, so an override that asks
// for the titles gets a new read.
void EpubNoteListVC::refreshBookNoteGuideView() {}

void EpubNoteListVC::reloadTableView() {
    tableView()->reloadData();
}

void EpubNoteListVC::onTapBookNote(const std::shared_ptr<BookNoteItem>& note) {
    // Without a note or a delegate nothing happens, and the panel stays open.
    if (!note || !delegate_) {
        return;
    }
    // The panel is told to close first, then the reading screen to jump to the start of the noted
    // passage.
    onTapBackToRead(nullptr);
    delegate_->jumpToBookPositionWithChapterRef(
        note->chapterItemRef(), qint64(note->startParaIdx()), qint64(note->startOffsetInPara()));
}

// ---- Table ----

int EpubNoteListVC::numberOfSections(platform::TableView*) {
    return int(naviTitles().size());
}

int EpubNoteListVC::numberOfRows(platform::TableView*, int section) {
    return int(notesAtSection(section).size());
}

platform::TableViewCell* EpubNoteListVC::cellForRow(platform::TableView* tableView,
                                                    const IndexPath& indexPath) {
    auto* cell = qobject_cast<EpubNoteCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const std::shared_ptr<BookNoteItem> note = noteItemAtIndexPath(indexPath);
    if (!cell || !note) {
        return cell;
    }
    const int rows = numberOfRows(tableView, indexPath.section());
    // In a section of three, row 0 draws the head line and row 2 has a separator without inset; a
    // single row gets both.
    cell->setDrawHeadLine(indexPath.row() == 0);
    cell->setSeparatorLineInset(indexPath.row() == rows - 1 ? 0 : EpubNoteCell::metrics().inset);
    cell->resetBookNote(*note);
    return cell;
}

std::optional<qreal> EpubNoteListVC::heightForRow(platform::TableView*,
                                                  const IndexPath& indexPath) {
    const std::shared_ptr<BookNoteItem> note = noteItemAtIndexPath(indexPath);
    if (!note) {
        return std::nullopt;
    }
    // Rounded to a whole number, as text measuring can give fractions: 193.6 becomes 194.
    return std::round(EpubNoteCell::cellHeightWithBooknote(*note, view()->bounds().width()));
}

std::optional<qreal> EpubNoteListVC::heightForHeader(platform::TableView*, int) {
    return BookmarkHeaderView::itemHeight();
}

platform::View* EpubNoteListVC::viewForHeader(platform::TableView* tableView, int section) {
    const QStringList& titles = naviTitles();
    return BookmarkHeaderView::dequeue(*tableView,
                                       section < titles.size() ? titles[section] : QString());
}

void EpubNoteListVC::didSelectRow(platform::TableView*, const IndexPath& indexPath) {
    // A row without a note passes null, which onTapBookNote ignores.
    onTapBookNote(noteItemAtIndexPath(indexPath));
}

// ---- Life cycle ----

void EpubNoteListVC::viewDidLoad() {
    platform::TableView* table = tableView();
    // Before the base hands the table its rows.
    table->registerCellClass<EpubNoteCell>(QString::fromLatin1(kCellIdentifier));
    BookmarkHeaderView::registerIn(*table);
    BaseReadSideVC::viewDidLoad();
    // The cells choose simplified or traditional characters while being filled, so reloading the
    // rows is enough and the cached notes stay.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReaderManager::kTextTypeChangedNotification), nullptr,
        [this](const platform::Notification&) { reloadTableView(); }, this);
}

void EpubNoteListVC::viewWillAppear(bool animated) {
    BaseReadSideVC::viewWillAppear(animated);
    reloadNotes();
    // Hidden after the base call, so that nothing done there for this appearance can show the
    // button again.
    editBtn()->setHidden(true);
}
