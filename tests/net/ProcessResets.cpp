// The network folder's process-wide state, set up for every case.

#include "tests/support/TestIsolation.h"

#include "platform/net/HttpDiskCache.h"

namespace netprocessresets {

namespace {

// The shared HTTP cache keeps its files under the case's own app home.
const bool registered = testsupport::addCaseSetup([] { platform::HttpDiskCache::followAppHome(); });

} // namespace

} // namespace netprocessresets
