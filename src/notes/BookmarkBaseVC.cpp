/*
 * Runs what the bookmark lists share: switching edit mode, turning the back button into a delete
 * request, showing the guide and passing change notices to the reload hook. Rows and the deletion
 * itself come from overrides. A deletion goes from onTapBackToRead through the confirmation to the
 * virtual deleteSelectedBookMarks; an override has to remove its rows before it calls the version
 * here, because the guide is decided by counting the bookmarks in the database again.
 */
#include "notes/BookmarkBaseVC.h"

#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "epub/Chapter.h"
#include "notes/BookmarkManager.h"
#include "notes/ReaderListEditing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"

#include <algorithm>

using platform::IndexPath;

BookmarkBaseVC::BookmarkBaseVC(QObject* parent)
    : BaseReadSideVC(platform::TableView::Style::Plain, parent) {}

BookmarkBaseVC::~BookmarkBaseVC() = default;

// ---- Hooks of the lists ----

void BookmarkBaseVC::onTapBookMark(const std::shared_ptr<ReadBookmark>&) {}

std::shared_ptr<ReadBookmark> BookmarkBaseVC::bookmarkAtIndexPath(const IndexPath&) {
    return nullptr;
}

void BookmarkBaseVC::reloadBookmarks(const platform::Notification*) {}

void BookmarkBaseVC::deleteSelectedBookMarks() {
    // A negative number tells the reading screens that a list deleted bookmarks.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(Chapter::kChapterBookmarksDidChangeNotification),
        platform::NotificationObject::fromValue(kDeletedInListObject));
    ReaderListEditing::colourDeleteButton(*this);
    refreshBookmarkGuideView();
}

// ---- Guide and edit mode ----

void BookmarkBaseVC::refreshBookmarkGuideView() {
    const bool empty =
        RXDBManager::sharedInstance().bookmarkCountWithEbook(ebookID(), userPin()) == 0;
    // onTapEdit is a toggle, so the isEditing check makes sure this call can only leave edit mode;
    // without it an empty list that is not being edited would enter it.
    if (empty && tableView()->isEditing()) {
        onTapEdit();
    }
    ReaderListEditing::showGuide(*this, empty, kEmptyImageName, QString::fromUtf8(kEmptyTitle),
                                 QString::fromUtf8(kEmptyLittleTitle));
}

void BookmarkBaseVC::onTapEdit() {
    ReaderListEditing::setEditing(*this, !tableView()->isEditing(),
                                  QString::fromUtf8(kEditingTitle));
}

void BookmarkBaseVC::onTapBackToRead(platform::Button* sender) {
    // The callback goes through the virtual method, so the subclass's deletion runs. Only a false
    // result passes the tap on to the base class; after true the tap is used up.
    if (!ReaderListEditing::askToDeleteSelection(
            *this, [](BookmarkBaseVC& list) { list.deleteSelectedBookMarks(); })) {
        BaseReadSideVC::onTapBackToRead(sender);
    }
}

// ---- Life cycle ----

void BookmarkBaseVC::viewDidLoad() {
    BaseReadSideVC::viewDidLoad();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {Chapter::kChapterBookmarksDidChangeNotification,
                             BookmarkManager::kBookmarkSyncFinishedNotification}) {
        // The pointer handed on is non-null here, which lets an override tell a notice from a
        // reload of its own. It refers to the notice being delivered, so it must not be kept after
        // the call.
        center.addObserver(
            QString::fromUtf8(name), nullptr,
            [this](const platform::Notification& notification) { reloadBookmarks(&notification); },
            this);
    }
}

void BookmarkBaseVC::viewDidAppear(bool animated) {
    refreshBookmarkGuideView();
    BaseReadSideVC::viewDidAppear(animated);
    platform::Button* edit = editBtn();
    const std::vector<QObject*> targets = edit->allTargets();
    // The view can appear many times. Adding the toggle again each time could make one tap enter
    // and leave edit mode at once.
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
        edit->addTarget(this, &BookmarkBaseVC::onTapEdit, platform::Control::TouchUpInside);
    }
}

void BookmarkBaseVC::viewWillDisappear(bool animated) {
    BaseReadSideVC::viewWillDisappear(animated);
    editBtn()->setHidden(true);
}

// ---- Table ----

bool BookmarkBaseVC::canEditRow(platform::TableView*, const IndexPath&) {
    return true;
}

platform::TableViewCell::EditingStyle BookmarkBaseVC::editingStyleForRow(platform::TableView*,
                                                                         const IndexPath&) {
    // The table's multiple selection while editing draws the marks; this style only keeps
    // the swipe-to-delete away.
    return platform::TableViewCell::EditingStyle::Insert;
}

void BookmarkBaseVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    if (tableView->isEditing()) {
        ReaderListEditing::colourDeleteButton(*this);
        return;
    }
    // The lookup in this class returns null, so onTapBookMark gets null unless a subclass
    // overrides bookmarkAtIndexPath.
    onTapBookMark(bookmarkAtIndexPath(indexPath));
}

void BookmarkBaseVC::didDeselectRow(platform::TableView* tableView, const IndexPath&) {
    if (tableView->isEditing()) {
        ReaderListEditing::colourDeleteButton(*this);
    }
}
