#pragma once
// Passes what a side panel container says about its panels to a reading screen, in the words
// the screen hears from slide-in panels: a panel about to open, the container about to slide
// back over an open panel, and the panel that has closed.

#include "app/RightSlideObserver.h"
#include "platform/components/SidePanelController.h"

#include <QtCore/QObject>

class SidePanelReports : public QObject, public platform::SidePanelControllerDelegate {
    Q_OBJECT

public:
    // `observer` is the parent's side: it must outlive these reports (a child of it does).
    SidePanelReports(RightSlideObserver* observer, QObject* parent);

    void sidePanelControllerWillPushController(platform::SidePanelController* container,
                                               platform::ViewController* controller) override;
    void sidePanelControllerWillPopToController(platform::SidePanelController* container,
                                                platform::ViewController* root) override;
    void sidePanelControllerDidPopToController(platform::SidePanelController* container,
                                               platform::ViewController* root,
                                               platform::ViewController* popped) override;

private:
    RightSlideObserver* observer_;
};
