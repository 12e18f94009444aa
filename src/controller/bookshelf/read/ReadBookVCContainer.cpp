/*
 * Sets the background, place and allowed orientations of the reading screen it contains. The
 * background chosen when the view loads is read again at each layout to colour the corner covers,
 * which on a tablet are placed only after the screen has its frame, since they take their position
 * from it.
 */
#include "controller/bookshelf/read/ReadBookVCContainer.h"

#include "app/RXADDCorners.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/View.h"

#include <QtGui/QPainterPath>

#include <algorithm>

ReadBookVCContainer::ReadBookVCContainer(platform::ViewController* rootViewController,
                                         QObject* parent)
    : platform::SidePanelController(rootViewController, parent) {}

unsigned ReadBookVCContainer::supportedInterfaceOrientations() const {
    if (!needAutoRotation_) {
        return MaskPortrait;
    }
    if (ReaderManager::isDirectionLocked()) {
        // The locked direction is returned as the mask itself, so its values must be orientation
        // mask bits.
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
    // A bar of 1024 by 24 gives 24, as does one of 24 by 1024; a hidden bar with an empty frame
    // gives the minimum of 20.
    const qreal top = std::max(std::min(bar.width(), bar.height()), kMinStatusBarHeight);
    const QRectF bounds = view()->bounds();
    const QRectF frame(0, top, bounds.width(), bounds.height() - top);
    platform::View* rootView = root->view();
    // Set only when it differs, so a repeated layout pass leaves the screen's frame alone.
    if (rootView->frame() != frame) {
        rootView->setFrame(frame);
    }
    placeCornerCovers();
}

void ReadBookVCContainer::placeCornerCovers() {
    platform::ViewController* root = rootViewController();
    if (!root || !root->isViewLoaded()) {
        return;
    }
    platform::View* rootView = root->view();
    const qreal radius = RXADDCorners::kCornerRadius;
    // Both covers are made together, so the first one stands for the pair.
    if (!cornerCovers_[0]) {
        // A square minus the quarter disc of the rounded corner, for either side.
        const QRectF square(0, 0, radius, radius);
        for (int side = 0; side < 2; ++side) {
            QPainterPath corner;
            corner.addRect(square);
            QPainterPath disc;
            // The disc's centre is the square's lower inner corner: (radius, radius) on the left,
            // (0, radius) on the right. What remains after the subtraction is the sliver at the
            // outer top corner.
            disc.addEllipse(QPointF(side == 0 ? radius : 0, radius), radius, radius);
            auto* cover = new platform::ShapeLayer(square);
            cover->setPath(corner.subtracted(disc));
            cover->setBackgroundColor(Qt::transparent);
            // The covers lie over the screen, so they must let touches through to it.
            cover->setUserInteractionEnabled(false);
            cornerCovers_[side] = cover;
        }
    }
    const QRectF frame = rootView->frame();
    const QColor background = view()->backgroundColor();
    // QRectF::right() is x plus width, with no one-off: a frame 768 wide at x 0 and a radius of 10
    // put the right cover at 758.
    const QPointF origins[2] = {frame.topLeft(), QPointF(frame.right() - radius, frame.top())};
    for (int side = 0; side < 2; ++side) {
        platform::ShapeLayer* cover = cornerCovers_[side];
        cover->setFillColor(background);
        cover->setFrame(QRectF(origins[side], QSizeF(radius, radius)));
        if (cover->superview() != view()) {
            view()->addSubview(cover);
        } else {
            // Views may have been added above since the last layout; the covers only work in front
            // of the screen.
            view()->bringSubviewToFront(cover);
        }
    }
}
