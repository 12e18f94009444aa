/*
 * Forwards each container callback straight to the observer and keeps nothing but the borrowed
 * pointer, which it uses without a null check.
 */
#include "controller/bookshelf/read/SidePanelReports.h"

SidePanelReports::SidePanelReports(RightSlideObserver* observer, QObject* parent)
    : QObject(parent)
    , observer_(observer) {}

void SidePanelReports::sidePanelControllerWillPushController(
    platform::SidePanelController* /*container*/, platform::ViewController* controller) {
    observer_->onWillRevealSlideVC(controller);
}

void SidePanelReports::sidePanelControllerWillPopToController(
    platform::SidePanelController* /*container*/, platform::ViewController* /*root*/) {
    // The container names the root here, not the closing panel, so null goes out; the panel
    // follows with onDidHideSlideVC.
    observer_->onWillHideSlideVC(nullptr);
}

void SidePanelReports::sidePanelControllerDidPopToController(
    platform::SidePanelController* /*container*/, platform::ViewController* /*root*/,
    platform::ViewController* popped) {
    observer_->onDidHideSlideVC(popped);
}
