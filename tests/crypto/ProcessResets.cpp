// The crypto folder's process-wide state, put back after every case.

#include "tests/support/TestIsolation.h"

#include "platform/crypto/Keychain.h"

namespace cryptoprocessresets {

namespace {

const bool registered = testsupport::addProcessReset([] { platform::Keychain::resetShared(); });

} // namespace

} // namespace cryptoprocessresets
