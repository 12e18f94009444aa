/*
 * Holds the editing behaviour shared by the reader's side lists: switching the mode, colouring the
 * delete button, confirming a deletion and showing a guide for an empty list. In editing mode the
 * list's back button serves as the delete button, which is why setEditing swaps it and
 * colourDeleteButton paints it. No state is kept here; the table's editing flag, selection and
 * footer are read anew on each call.
 */
#include "notes/ReaderListEditing.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/QVSegmentedViewController.h"
#include "ui/ResultSectionView.h"

#include <memory>

using platform::Button;

void ReaderListEditing::setEditing(BaseReadSideVC& list, bool editing,
                                   const QString& editingTitle) {
    list.tableView()->setEditing(editing, true);
    SSRNavigationController* panel = list.ssNavigationController();
    // A list may have no navigation panel, or a panel without segments; the table and the buttons
    // still change mode then.
    if (QVSegmentedViewController* segments = panel ? panel->segmentVC() : nullptr) {
        if (editing) {
            segments->navigationItem()->setTitle(editingTitle);
        }
        segments->setEditing(editing);
    }
    list.editBtn()->setTitle(QString::fromUtf8(editing ? kCancelTitle : BaseReadSideVC::kEditTitle),
                             Button::StateNormal);
    if (editing) {
        list.makeBackBtnToDeleteBtn();
    } else {
        list.resetBackBtn();
    }
}

// Reads the selection at the moment of the call, so it has to be called again after the selection
// changes.
void ReaderListEditing::colourDeleteButton(BaseReadSideVC& list) {
    const bool anySelected = !list.tableView()->indexPathsForSelectedRows().empty();
    list.backBtn()->setTitleColor(ReaderManager::sharedManager().colorWithKey(
                                      anySelected ? ReaderManager::ReaderColorKeyAccent
                                                  : ReaderManager::ReaderColorKeyDisabled),
                                  Button::StateNormal);
}

// The result tells whether the press on the back button was used up. False means the table is not
// editing and the caller can treat the press as a plain Back; true with nothing selected means no
// question is shown and neither callback runs.
bool ReaderListEditing::askToDeleteSelection(BaseReadSideVC& list, std::function<void()> cancel,
                                             std::function<void()> confirm) {
    platform::TableView* table = list.tableView();
    if (!table->isEditing()) {
        return false;
    }
    if (table->indexPathsForSelectedRows().empty()) {
        return true;
    }
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kConfirmTitle), QString::fromUtf8(kConfirmSubtitle),
        QVToastButtonItem{QString::fromUtf8(kCancelTitle), std::move(cancel)},
        QVToastButtonItem{QString::fromUtf8(BaseReadSideVC::kDeleteTitle), std::move(confirm)}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        // Ownership passes on only if the dialog really got a superview; otherwise the unique_ptr
        // deletes it on return, together with its callbacks.
        question.release();
    }
    return true;
}

void ReaderListEditing::showGuide(BaseReadSideVC& list, bool empty, const char* imageName,
                                  const QString& title, const QString& littleTitle) {
    platform::TableView* table = list.tableView();
    if (!empty) {
        list.editBtn()->setHidden(false);
        table->setTableFooterView(nullptr);
        return;
    }
    // An existing footer is kept, so repeated calls for an empty list do not stack up guides; a
    // new image or title takes effect only after a call with empty false has removed the footer.
    if (!table->tableFooterView()) {
        auto* guide = new ResultSectionView(list.view()->bounds());
        guide->setImage(ReaderManager::themedImageNamed(QString::fromLatin1(imageName)));
        guide->setTextColor(
            ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyDisabled));
        guide->setTitle(title, littleTitle);
        table->setTableFooterView(guide);
    }
    // An empty list has nothing to edit; the button returns with the first call that finds
    // entries.
    list.editBtn()->setHidden(true);
}
