// The views folder's process-wide state, put back after every case.

#include "tests/support/TestIsolation.h"

#include "platform/views/Application.h"
#include "platform/views/ImagePickerController.h"

#include <memory>

namespace {

const bool registered = testsupport::addProcessReset([] {
    // A new application object: not launched, inactive, without a delegate; the windows
    // still open stay with it.
    platform::Application::install(std::make_unique<platform::Application>());
    platform::Application::shared().setDelegate(nullptr);
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::NotDetermined);
});

} // namespace
