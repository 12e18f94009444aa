#pragma once
// The side panel container that holds a reading screen while it is presented: the screen is
// its root controller, the catalogue and notes panels its side panels. On a tablet the screen
// sits below the status bar with rounded top corners over a black background; on a phone it
// fills the container. The corners are rounded by two small covers in the background colour
// above the screen's top corners: a mask would redraw the whole screen off screen for every
// frame of a page turn. The status bar follows the screen's wishes, and the container turns
// with the device only when asked to (then as the reader's rotation lock says). Main thread.

#include "platform/components/SidePanelController.h"
#include "platform/views/ShapeLayer.h"

#include <QtCore/QPointer>

class ReadBookVCContainer : public platform::SidePanelController {
    Q_OBJECT

public:
    // The status bar height the tablet layout keeps at least.
    static constexpr qreal kMinStatusBarHeight = 20;
    // The phone's background grey, all three components.
    static constexpr int kPhoneBackgroundGrey = 252;

    explicit ReadBookVCContainer(platform::ViewController* rootViewController = nullptr,
                                 QObject* parent = nullptr);

    bool needAutoRotation() const { return needAutoRotation_; }
    void setNeedAutoRotation(bool needAutoRotation) { needAutoRotation_ = needAutoRotation; }

    bool shouldAutorotate() const override { return needAutoRotation_; }
    // Without auto rotation, portrait only; with it, the locked orientation of the reader's
    // rotation lock when locked, else every orientation but upside down.
    unsigned supportedInterfaceOrientations() const override;
    // The reading screen decides the status bar.
    platform::ViewController* childViewControllerForStatusBarStyle() const override;
    // The covers that round the screen's top-left and top-right corners (tablet only).
    platform::ShapeLayer* leftCornerCover() const { return cornerCovers_[0]; }
    platform::ShapeLayer* rightCornerCover() const { return cornerCovers_[1]; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // Covers in the background colour over the screen's top corners, made on first use and
    // placed on the screen's corners at each layout.
    void placeCornerCovers();

    bool needAutoRotation_ = false;
    QPointer<platform::ShapeLayer> cornerCovers_[2];
};
