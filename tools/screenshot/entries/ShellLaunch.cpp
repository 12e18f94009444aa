// Screenshot entries of the launch screens: the splash, the last new-feature page, the two steps
// of the shelf guide over the phone's root, and a one-picture guide in portrait and landscape;
// each in the personal edition (left) and the enterprise edition (right).

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NewFeatureViewController.h"
#include "src/app/QVGuideViewManager.h"
#include "src/app/SplashScreenVC.h"

#include "platform/views/Application.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>

namespace shelllaunchentry {

namespace {

// Used by both layouts: sideBySide() receives it as an argument, and row() paints it as the
// one-pixel line at each panel's left edge.
const QColor kDivider(200, 200, 200);

// Runs `draw` twice, once per edition. The braced list is evaluated in order, so the personal
// edition is drawn first and stands first in the list.
QImage bothEditions(const std::function<QImage()>& draw) {
    return screenshot::sideBySide(
        {screenshot::inEdition(false, draw), screenshot::inEdition(true, draw)}, kDivider);
}

// Panels of any sizes side by side at half size, tops aligned.
QImage row(const std::vector<QImage>& panels) {
    // Halving is integer division, so the sum must use the same expression as the target
    // rectangles below. Panels of 401x800 and 800x401 give 200 + 400 = 600 wide and max(400, 200)
    // = 400 high.
    int width = 0;
    int height = 0;
    for (const QImage& panel : panels) {
        width += panel.width() / 2;
        height = std::max(height, panel.height() / 2);
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the area under a shorter panel is not painted
    // by any panel.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 0;
    for (const QImage& panel : panels) {
        const QRect target(x, 0, panel.width() / 2, panel.height() / 2);
        painter.drawImage(target, panel);
        // Painted after the panel, so it covers that panel's first column. It runs the full sheet
        // height, also beside a shorter panel.
        painter.fillRect(QRect(x, 0, 1, height), kDivider);
        x += target.width();
    }
    return sheet;
}

// The personal edition's sheet above the enterprise edition's.
QImage editionsStacked(const std::function<QImage()>& draw) {
    const QImage personal = screenshot::inEdition(false, draw);
    const QImage team = screenshot::inEdition(true, draw);
    // The narrower sheet leaves a white strip on its right. Nothing is scaled here, since the
    // sheets from row() are already at half size.
    QImage sheet(std::max(personal.width(), team.width()), personal.height() + team.height(),
                 QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, personal);
    painter.drawImage(0, personal.height(), team);
    return sheet;
}

// Handling one event can post another, so the queue is run several times. The passes do not wait,
// so a timer due later may still be pending afterwards.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

QImage splash() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* screen = new SplashScreenVC();
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    // The text shown in full, the picture before its slow zoom.
    screen->imgView()->setTransform(QTransform());
    // Set after the window is shown, so these are the last values written before the snapshot.
    screen->imgView()->setAlpha(1);
    return screenshot::snapshot(window);
}

QImage newFeatureLastPage() {
    screenshot::StillFrame still;
    platform::Window window;
    auto* pages = new NewFeatureViewController();
    window.setRootViewController(pages);
    window.makeKeyAndVisible();
    // The page width is read from the bounds next, so layout has to be done first. With three
    // pages 400 wide, the offset becomes 400 * 2 = 800.
    window.layoutIfNeeded();
    const qreal width = pages->collectionView()->bounds().width();
    pages->collectionView()->setContentOffset(
        QPointF(width * (NewFeatureViewController::kPageCount - 1), 0));
    return screenshot::snapshot(window);
}

QImage shelfGuideSteps() {
    screenshot::StillFrame still;
    platform::Window window;
    window.setRootViewController(new MainTabBarVCForiPhone());
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    guides.showGuideView();
    const QImage first = screenshot::snapshot(window);
    // This advances the same guide in the same window, so step 1 has to be captured before it.
    guides.guideView()->showNextGuideView();
    settle();
    const QImage second = screenshot::snapshot(window);
    // The manager is shared and this function runs once per edition; without the reset the second
    // run would meet the guide state left by the first.
    QVGuideViewManager::resetSharedInstance();
    return row({first, second});
}

QImage pictureGuide() {
    screenshot::StillFrame still;
    auto& application = platform::Application::shared();
    std::vector<QImage> panels;
    for (const auto orientation : {platform::Application::Orientation::Portrait,
                                   platform::Application::Orientation::LandscapeLeft}) {
        // Set before the window exists, so that window, root and guide are all built under this
        // orientation.
        application.setStatusBarOrientation(orientation);
        platform::Window window;
        window.setRootViewController(new MainTabBarVCForiPhone());
        window.makeKeyAndVisible();
        window.layoutIfNeeded();
        QVGuideViewManager::sharedInstance().showGuideView(
            QLatin1String(QVGuideViewManager::kTOCGuide));
        panels.push_back(screenshot::snapshot(window));
        // Done on each pass, while this pass's window still exists, so the next orientation starts
        // with a new manager.
        QVGuideViewManager::resetSharedInstance();
    }
    // The application object outlives this function, so the landscape setting would otherwise
    // carry over into the next edition's run and later entries.
    application.setStatusBarOrientation(platform::Application::Orientation::Portrait);
    return row(panels);
}

const screenshot::Entry
    kSplash("shell-splash",
            "The splash with the package's entries in turn (the first with its text): "
            "personal edition (left) and enterprise edition (right)",
            [] { return bothEditions(splash); });
const screenshot::Entry kNewFeature("shell-new-feature",
                                    "The third new-feature page with its start picture: "
                                    "personal edition (left) and enterprise edition (right)",
                                    [] { return bothEditions(newFeatureLastPage); });
// Each edition already yields a sheet two panels wide, so the editions are stacked here instead of
// placed side by side.
const screenshot::Entry kShelfGuide("shell-shelf-guide",
                                    "The shelf guide over the phone's root, step 1 then step 2: "
                                    "personal edition (top) and enterprise edition (bottom)",
                                    [] { return editionsStacked(shelfGuideSteps); });
const screenshot::Entry kGuide("shell-guide",
                               "The catalogue guide over the phone's root in portrait and in "
                               "landscape: personal edition (top) and enterprise edition "
                               "(bottom)",
                               [] { return editionsStacked(pictureGuide); });

} // namespace

} // namespace shelllaunchentry
