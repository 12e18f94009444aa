// The app's process-wide state, put back after every case of the programs that test the app.

#include "tests/support/TestIsolation.h"

#include "src/app/AppManager.h"

#include "platform/crypto/Keychain.h"

namespace {

const bool registered = testsupport::addProcessReset([] {
    AppManager::resetSharedManager();
    platform::Keychain::resetShared();
});

} // namespace
