#include "platform/crypto/SecretServiceKeychainBackend.h"

#include "tests/crypto/PrivateSessionBus.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#if ZOZURU_TEST_HAVE_GIO
#include <gio/gio.h>

#include <memory>

namespace secretservicekeychainbackendtest {
#endif

using platform::KeychainStatus;
using platform::SecretServiceKeychainBackend;
using testsupport::PrivateSessionBus;

TEST(SecretServiceKeychainBackend, ProbeFailsWithoutASessionBus) {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(SecretServiceKeychainBackend::probe());
}

TEST(SecretServiceKeychainBackend, ProbeFailsWhenNothingOnTheBusKeepsSecrets) {
    if (!PrivateSessionBus::haveBusDaemon()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start());
    EXPECT_FALSE(SecretServiceKeychainBackend::probe());
}

TEST(SecretServiceKeychainBackend, KeepsItemsInARunningSecretService) {
    if (!SecretServiceKeychainBackend::isBuiltIn() || !PrivateSessionBus::haveBusDaemon() ||
        !PrivateSessionBus::haveKeyringDaemon()) {
        GTEST_SKIP() << "needs libsecret, dbus-daemon and gnome-keyring-daemon";
    }
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.startKeyring());
    ASSERT_TRUE(
        testsupport::waitUntil([] { return SecretServiceKeychainBackend::probe(); }, 10000));

    SecretServiceKeychainBackend store;
    const QByteArray binary("\x00\xff\x01 binary", 10);
    EXPECT_TRUE(store.read("zozuru.test", "account").isNotFound());
    EXPECT_TRUE(store.update("zozuru.test", "account", "x").isNotFound());
    EXPECT_TRUE(store.remove("zozuru.test", "account").isNotFound());
    ASSERT_TRUE(store.add("zozuru.test", "account", binary));
    EXPECT_EQ(store.add("zozuru.test", "account", "other").status(), KeychainStatus::AlreadyExists);
    EXPECT_EQ(store.read("zozuru.test", "account").data(), binary);
    ASSERT_TRUE(store.add("zozuru.test", "second", "two"));
    ASSERT_TRUE(store.update("zozuru.test", "account", "changed"));
    EXPECT_EQ(store.read("zozuru.test", "account").data(), QByteArray("changed"));
    EXPECT_EQ(store.read("zozuru.test", "second").data(), QByteArray("two"));
    ASSERT_TRUE(store.remove("zozuru.test", "account"));
    EXPECT_TRUE(store.read("zozuru.test", "account").isNotFound());
    EXPECT_EQ(store.read("zozuru.test", "second").data(), QByteArray("two"));
}

#if ZOZURU_TEST_HAVE_GIO
// A session bus may go away (a session ends, another begins) while something in the process
// (libsecret's service object) still holds GLib's shared connection to it: the probe answers
// for the bus the environment names now.
TEST(SecretServiceKeychainBackend, ProbeAnswersForTheBusOfNowWhileTheOldConnectionIsHeld) {
    if (!SecretServiceKeychainBackend::isBuiltIn() || !PrivateSessionBus::haveBusDaemon() ||
        !PrivateSessionBus::haveKeyringDaemon()) {
        GTEST_SKIP() << "needs libsecret, dbus-daemon and gnome-keyring-daemon";
    }
    GDBusConnection* held = nullptr;
    {
        PrivateSessionBus earlier;
        ASSERT_TRUE(earlier.start());
        held = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        ASSERT_NE(held, nullptr);
        g_dbus_connection_set_exit_on_close(held, FALSE);
    }
    const std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> keep(held, g_object_unref);
    PrivateSessionBus now;
    ASSERT_TRUE(now.start());
    ASSERT_TRUE(now.startKeyring());
    EXPECT_TRUE(
        testsupport::waitUntil([] { return SecretServiceKeychainBackend::probe(); }, 10000));
}
#endif

} // namespace secretservicekeychainbackendtest
