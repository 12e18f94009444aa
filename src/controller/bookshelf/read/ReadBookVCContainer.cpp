#include "controller/bookshelf/read/ReadBookVCContainer.h"

#include "app/RXADDCorners.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"

#include <algorithm>

ReadBookVCContainer::ReadBookVCContainer(platform::ViewController* rootViewController,
                                         QObject* parent)
    : platform::SidePanelController(rootViewController, parent) {}

unsigned ReadBookVCContainer::supportedInterfaceOrientations() const {
    if (!needAutoRotation_) {
        return MaskPortrait;
    }
    if (ReaderManager::isDirectionLocked()) {
        return unsigned(ReaderManager::lockedDirection());
    }
    return MaskAllButUpsideDown;
}

platform::ViewController* ReadBookVCContainer::childViewControllerForStatusBarStyle() const {
    return rootViewController();
}

void ReadBookVCContainer::viewDidLoad() {
    platform::SidePanelController::viewDidLoad();
    if (platform::DeviceProfile::current().isPad()) {
        view()->setBackgroundColor(Qt::black);
    } else {
        view()->setBackgroundColor(
            QColor(kPhoneBackgroundGrey, kPhoneBackgroundGrey, kPhoneBackgroundGrey));
    }
}

void ReadBookVCContainer::viewDidLayoutSubviews() {
    platform::SidePanelController::viewDidLayoutSubviews();
    platform::ViewController* root = rootViewController();
    if (!platform::DeviceProfile::current().isPad() || !root || !root->isViewLoaded()) {
        return;
    }
    // The status bar's smaller side is its height in either orientation.
    const QRectF bar = platform::Application::shared().statusBarFrame();
    const qreal top = std::max(std::min(bar.width(), bar.height()), kMinStatusBarHeight);
    const QRectF bounds = view()->bounds();
    const QRectF frame(0, top, bounds.width(), bounds.height() - top);
    platform::View* rootView = root->view();
    if (rootView->frame() != frame) {
        rootView->setFrame(frame);
        RXADDCorners::addMaskTo(*rootView,
                                platform::View::TopLeftCorner | platform::View::TopRightCorner);
    }
}
