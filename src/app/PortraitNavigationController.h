#pragma once
// A navigation controller with the app's bar that stays in portrait: the tablet root wraps its
// tabs and the split container its detail pages in one.

#include "platform/views/NavigationController.h"

class PortraitNavigationController : public platform::NavigationController {
    Q_OBJECT

public:
    explicit PortraitNavigationController(platform::ViewController* root,
                                          QObject* parent = nullptr);

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return MaskPortrait; }
};
