/*
 * Extends the note list with a back button for when it is pushed onto a navigation stack. The
 * button is tried both on load and on each appearance, and is added at most once while the left
 * item stays set.
 */
#include "notes/ImportNoteListVC.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationController.h"
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"
#include "ui/RXBackItemAction.h"

#include <algorithm>

ImportNoteListVC::~ImportNoteListVC() = default;

void ImportNoteListVC::viewDidLoad() {
    EpubNoteListVC::viewDidLoad();
    addBackButtonWhenPushed();
}

void ImportNoteListVC::viewWillAppear(bool animated) {
    EpubNoteListVC::viewWillAppear(animated);
    // For a list whose view loaded before it was pushed.
    addBackButtonWhenPushed();
    editBtn()->setHidden(true);
}

void ImportNoteListVC::addBackButtonWhenPushed() {
    platform::NavigationController* navigation = navigationController();
    // An existing left item is kept, which also makes repeated calls harmless.
    if (!navigation || navigationItem()->leftBarButtonItem()) {
        return;
    }
    const std::vector<platform::ViewController*> stack = navigation->viewControllers();
    const auto self = std::find(stack.begin(), stack.end(), this);
    // The root of the stack has nothing to go back to: in [panel, list] the list gets a button, in
    // [list] it does not.
    if (self == stack.end() || self == stack.begin()) {
        return;
    }
    // The guarded pointer turns null when the list is destroyed, so a later tap does nothing.
    QPointer<ImportNoteListVC> list(this);
    ReaderLeftBackBtn::setupLeftBackBtnWithSel(
        *navigationItem(),
        [list](platform::Control*, platform::Event*) {
            if (list) {
                RXBackItemAction::backToPreviousVC(list);
            }
        },
        this);
}
