/*
 * Adds deletion to the base note list, through a confirmed selection in edit mode or through a
 * swipe. Both ways end in deleteSelectedBookNotes, which deletes from the database first, then
 * reports the affected chapters, and then takes the rows out of the list. Each deletion attempt
 * finishes with a fresh count in refreshBookNoteGuideView, which shows or hides the hint and ends
 * edit mode when no note is left. That count also decides whether the edit button is visible when
 * the screen appears.
 */
#include "notes/MyEpubNoteListVC.h"

#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "notes/ReaderListEditing.h"
#include "notes/SectionedListDeletion.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"

#include <algorithm>

using platform::IndexPath;

MyEpubNoteListVC::~MyEpubNoteListVC() = default;

// ---- Edit mode and deleting ----

void MyEpubNoteListVC::onTapEdit() {
    ReaderListEditing::setEditing(*this, !tableView()->isEditing(),
                                  QString::fromUtf8(kEditingTitle));
}

void MyEpubNoteListVC::onTapBackToRead(platform::Button* sender) {
    // Only when the helper answers false does the tap reach the base class. The selection is read
    // when the callback runs, not when the button is tapped.
    if (!ReaderListEditing::askToDeleteSelection(*this, [](MyEpubNoteListVC& list) {
            list.deleteSelectedBookNotes(list.tableView()->indexPathsForSelectedRows());
        })) {
        EpubNoteListVC::onTapBackToRead(sender);
    }
}

void MyEpubNoteListVC::deleteSelectedBookNotes(const std::vector<IndexPath>& indexPaths) {
    platform::TableView* table = tableView();
    std::vector<IndexPath> rows;
    BookNoteItems notes;
    std::vector<qint64> ids;
    // Rows, notes and ids are filled in step, so equal positions belong together; a path without a
    // note is left out of all three. The shared pointers keep the notes readable after the
    // database has deleted them.
    for (const IndexPath& path : indexPaths) {
        if (std::shared_ptr<BookNoteItem> note = noteItemAtIndexPath(path)) {
            rows.push_back(path);
            notes.push_back(note);
            ids.push_back(note->noteID());
        }
    }
    // All ids go in one call, and its result is treated as a whole: on failure no chapter is
    // reported and the list is loaded again.
    if (RXDBManager::sharedInstance().batchDeleteNoteFromDB(ids)) {
        // Every chapter that lost a note is drawn again, whichever section listed it.
        QSet<QString> chapterItemRefs;
        for (const std::shared_ptr<BookNoteItem>& note : notes) {
            // A set, so three notes from two chapters report two entries.
            chapterItemRefs.insert(note->chapterItemRef());
        }
        // The action is optional, and calling an empty std::function throws. It runs when the
        // database is already up to date but the list still holds the notes.
        if (deleteAction_) {
            deleteAction_(chapterItemRefs);
        }
        // Titles, notes and table rows are handed over together so that they stay in agreement.
        // Notes are matched by id, so two objects for the same note count as one.
        SectionedListDeletion::remove(*table, naviTitles(), notesInfo(), rows, notes,
                                      [](const BookNoteItem& gone, const BookNoteItem& note) {
                                          return gone.noteID() == note.noteID();
                                      });
    } else {
        reloadNotes();
    }
    // A swipe outside edit mode has no delete button to recolour.
    if (table->isEditing()) {
        ReaderListEditing::colourDeleteButton(*this);
    }
    refreshBookNoteGuideView();
}

void MyEpubNoteListVC::refreshBookNoteGuideView() {
    // Counted in the database rather than in the list, so the result also holds after a failed
    // deletion.
    noteCount_ =
        RXDBManager::sharedInstance().allLocalNotesCountWithEbookID(ebookID(), authorUID());
    const bool empty = noteCount_ < 1;
    // onTapEdit is a toggle: without the editing check, an empty list outside edit mode would
    // enter it.
    if (empty && tableView()->isEditing()) {
        onTapEdit();
    }
    ReaderListEditing::showGuide(*this, empty, kEmptyImageName, QString::fromUtf8(kEmptyTitle),
                                 QString::fromUtf8(kEmptyLittleTitle));
}

// ---- Table ----

bool MyEpubNoteListVC::canEditRow(platform::TableView*, const IndexPath&) {
    // Holds in both modes, because swiping works outside edit mode and selecting works inside it.
    return true;
}

platform::TableViewCell::EditingStyle MyEpubNoteListVC::editingStyleForRow(platform::TableView*,
                                                                           const IndexPath&) {
    return platform::TableViewCell::EditingStyle::Delete;
}

void MyEpubNoteListVC::commitEditingStyle(platform::TableView*,
                                          platform::TableViewCell::EditingStyle style,
                                          const IndexPath& indexPath) {
    // A swipe deletes its row at once.
    if (style == platform::TableViewCell::EditingStyle::Delete) {
        // The same route as a selection, with a single row and without the question.
        deleteSelectedBookNotes({indexPath});
    }
}

void MyEpubNoteListVC::didSelectRow(platform::TableView* tableView, const IndexPath& indexPath) {
    // In edit mode a tap only changes the selection; the note is not opened.
    if (tableView->isEditing()) {
        ReaderListEditing::colourDeleteButton(*this);
        return;
    }
    EpubNoteListVC::didSelectRow(tableView, indexPath);
}

void MyEpubNoteListVC::didDeselectRow(platform::TableView* tableView, const IndexPath&) {
    if (tableView->isEditing()) {
        ReaderListEditing::colourDeleteButton(*this);
    }
}

// ---- Life cycle ----

void MyEpubNoteListVC::viewDidAppear(bool animated) {
    EpubNoteListVC::viewDidAppear(animated);
    platform::Button* edit = editBtn();
    // Uses the count from the last refresh. It starts at 0, so the button stays hidden until a
    // refresh has found notes.
    edit->setHidden(noteCount_ < 1);
    const std::vector<QObject*> targets = edit->allTargets();
    // Guards against a second registration, which could make one tap enter and leave edit mode.
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
        edit->addTarget(this, &MyEpubNoteListVC::onTapEdit, platform::Control::TouchUpInside);
    }
    // Paired with the end call in viewDidDisappear, which must use the same page name.
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void MyEpubNoteListVC::viewWillDisappear(bool animated) {
    EpubNoteListVC::viewWillDisappear(animated);
    // Detached here so that the button does not switch this list's mode while the screen is away;
    // viewDidAppear attaches it again.
    editBtn()->removeTarget(this, &MyEpubNoteListVC::onTapEdit, platform::Control::TouchUpInside);
}

void MyEpubNoteListVC::viewDidDisappear(bool animated) {
    EpubNoteListVC::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}
