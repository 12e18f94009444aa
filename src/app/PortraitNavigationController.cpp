/*
 * Hands the base class the given root and PopupNavigationBar as the class of bar to use.
 */
#include "app/PortraitNavigationController.h"

#include "ui/PopupNavigationBar.h"

PortraitNavigationController::PortraitNavigationController(platform::ViewController* root,
                                                           QObject* parent)
    : NavigationController(root, barOfClass<PopupNavigationBar>(), parent) {}
