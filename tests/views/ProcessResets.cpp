// The views folder's process-wide state, put back after every case.

#include "tests/support/TestIsolation.h"

#include "platform/views/Application.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/Screen.h"
#include "platform/views/StatusBar.h"

#include "platform/core/DeviceProfile.h"

#include <memory>

namespace viewsprocessresets {

namespace {

const bool registered = testsupport::addProcessReset([] {
    // A new application object: not launched, inactive, without a delegate; the windows
    // still open stay with it.
    platform::Application::install(std::make_unique<platform::Application>());
    platform::Application::shared().setDelegate(nullptr);
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::NotDetermined);
    // The screen back at full brightness, sized for the default device in portrait (a case
    // may have turned it or chosen another device).
    platform::DeviceProfile::resetCurrent();
    platform::Screen::mainScreen().setBrightness(1);
    platform::Screen::mainScreen().profileDidChange();
    // The drawn status bar takes the new application's state (shown, default style) at once.
    if (platform::StatusBar* bar = platform::Screen::mainScreen().statusBar()) {
        bar->followApplication(platform::Application::StatusBarAnimation::None);
    }
});

} // namespace

} // namespace viewsprocessresets
