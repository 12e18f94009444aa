#pragma once
// What the tests of the sharing hub and the post sharer share: the user-list tests' store
// server, reader and helpers, with the hub installed as the app installs it and a wait for its
// calls.

#include "tests/community/lists/ListsTestSupport.h"

#include "src/share/ZOZuruDelegate.h"

namespace hubtest {

using liststest::Device;
using liststest::hudText;
using liststest::Posts;
using liststest::settle;
using liststest::utf8;

class HubTest : public liststest::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        ZOZuruDelegate::installIntoApp();
    }

    // Waits until the hub's calls are answered.
    static bool hubAnswered() {
        return testsupport::waitUntil(
            [] { return ZOZuruDelegate::sharedInstance().callsInFlight() == 0; }, 15000);
    }
};

} // namespace hubtest
