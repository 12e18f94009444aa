#pragma once
// A reader side panel as a phone reading screen shows it: a page in a side-panel container in
// a key window, and a panel built by the panel's own factory with its segment screens, pushed
// into the container on one side leaving the panel's slide offset of the page visible; on a
// tablet the panel slides in over a host page instead.

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/SSRNavigationController.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVSegmentedViewController.h"
#include "util/QEBConstants.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace sidepanel {

using Side = platform::SidePanelController::Side;

inline void settle(qint64 ms = 1000) {
    for (qint64 step = 0; step < ms; step += 100) {
        testsupport::testClock().advance(100);
        testsupport::processEvents();
    }
}

// The device for one case, put back when it ends.
class Device {
public:
    explicit Device(bool pad)
        : override_(pad ? QStringLiteral("tablet") : QStringLiteral("phone")) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// A list that counts the taps its close button brought.
class CountingList : public BaseReadSideVC {
public:
    explicit CountingList(const QString& title) { navigationItem()->setTitle(title); }
    void onTapBackToRead(platform::Button* sender) override {
        ++closeTaps;
        BaseReadSideVC::onTapBackToRead(sender);
    }
    int closeTaps = 0;
};

// A window with a reading page in a side-panel container (phone), or a host page that
// reveals slide-in sheets (tablet).
class Stage {
public:
    Stage() {
        window_->makeKeyAndVisible();
        page_ = new platform::ViewController();
        container_ = std::make_unique<platform::SidePanelController>(page_);
        window_->addSubview(container_->view());
        container_->view()->setFrame(window_->bounds());
        container_->beginAppearanceTransition(true, false);
        container_->endAppearanceTransition();
        settle();
    }
    ~Stage() {
        container_.reset();
        window_.reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    platform::Window& window() { return *window_; }
    platform::SidePanelController& container() { return *container_; }
    platform::ViewController& page() { return *page_; }

    // A new panel whose segments are `screens`, first segment first, kept for `side` as the
    // reading screen keeps it.
    SSRNavigationController* build(const std::vector<platform::ViewController*>& screens,
                                   Side side) {
        std::unique_ptr<SSRNavigationController> made =
            SSRNavigationController::naviControllerForReader();
        SSRNavigationController* panel = made.get();
        ChildVCDirection::setSlideDirection(*panel, side == Side::Left);
        if (platform::DeviceProfile::current().isPad()) {
            // The slide-in sheet takes the panel when it is revealed.
            panel->setParent(&page());
            made.release();
        } else {
            container_->preloadViewController(made.release(), side);
        }
        panel->segmentVC()->setRootViewControllers(screens);
        return panel;
    }

    // Shows `panel` as the reading screen does each time.
    void open(SSRNavigationController* panel, Side side) {
        if (platform::DeviceProfile::current().isPad()) {
            panel->view()->setHidden(false);
            RXRightSlide::revealSlideVC(page(), panel, side == Side::Left);
        } else {
            container_->pushViewController(panel, side, BaseReadSideVC::offsetForSlide(), true);
        }
        settle();
    }

    // Whether the panel is open now.
    bool isOpen(SSRNavigationController* panel) const {
        if (platform::DeviceProfile::current().isPad()) {
            return RXRightSlide::currentRevealVC(*page_) != nullptr && panel->isAppeared();
        }
        return container_->sideOfOpenedController() != Side::None;
    }

    // Two fingers 20 points apart moved by (dx, dy) over `from` (window points), then lifted.
    void twoFingerSwipe(const QPointF& from, qreal dx, qreal dy) {
        platform::EventInjector fingers(window_.get());
        const QPointF second = from + QPointF(0, 20);
        const std::vector<int> ids = fingers.touchesDown({from, second});
        constexpr int kSteps = 10;
        for (int step = 1; step <= kSteps; ++step) {
            const QPointF by(dx * step / kSteps, dy * step / kSteps);
            testsupport::testClock().advance(16);
            fingers.touchesMove({{ids[0], from + by}, {ids[1], second + by}});
        }
        fingers.touchesUp(ids);
        settle();
    }

private:
    std::unique_ptr<platform::Window> window_ = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> page_;
    std::unique_ptr<platform::SidePanelController> container_;
};

} // namespace sidepanel
