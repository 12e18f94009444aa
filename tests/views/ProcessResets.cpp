// The views folder's process-wide state, put back after every case.

#include "tests/support/TestIsolation.h"

#include "platform/views/ImagePickerController.h"

namespace {

const bool registered = testsupport::addProcessReset([] {
    platform::ImagePickerController::setAuthorizationStatus(
        platform::ImagePickerController::AuthorizationStatus::NotDetermined);
});

} // namespace
