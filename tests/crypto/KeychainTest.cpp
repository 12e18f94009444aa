/*
 * Tests Keychain as a front for an exchangeable store and the rule by which makeDefaultBackend()
 * picks one. The choice depends on the environment: ZOZURU_KEYCHAIN set to "file" wins, otherwise
 * the Secret Service is used if one answers on the session bus, and the file store is the
 * fallback. Tests change these variables for the whole process, so the order of each change and
 * the call that follows it matters.
 */
#include "platform/crypto/Keychain.h"

#include "platform/core/Paths.h"
#include "platform/crypto/FileKeychainBackend.h"
#include "platform/crypto/SecretServiceKeychainBackend.h"

#include "tests/crypto/PrivateSessionBus.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace keychaintest {

using platform::Keychain;
using testsupport::PrivateSessionBus;

TEST(Keychain, SharedUsesTheFileStoreInTheAppHomeWhenForced) {
    // The shared keychain relies on this setting, so a wrong environment stops the test before it
    // can touch any other store.
    ASSERT_EQ(qEnvironmentVariable("ZOZURU_KEYCHAIN"), QStringLiteral("file"));
    Keychain& keychain = Keychain::shared();
    EXPECT_EQ(&keychain, &Keychain::shared());
    EXPECT_EQ(keychain.backend().name(), QStringLiteral("file"));
    EXPECT_EQ(Keychain::defaultFilePath(),
              platform::Paths::library() + QStringLiteral("/Keychains/keychain.db"));

    EXPECT_TRUE(keychain.read("UUIDDIC", "UUIDDIC").isNotFound());
    ASSERT_TRUE(keychain.add("UUIDDIC", "UUIDDIC", "identifier"));
    EXPECT_TRUE(QFileInfo::exists(Keychain::defaultFilePath()));
    EXPECT_EQ(keychain.read("UUIDDIC", "UUIDDIC").data(), QByteArray("identifier"));
    EXPECT_EQ(keychain.add("UUIDDIC", "UUIDDIC", "again").status(),
              platform::KeychainStatus::AlreadyExists);
    ASSERT_TRUE(keychain.update("UUIDDIC", "UUIDDIC", "replaced"));
    // Reads through a separate store on the default path, which shows that the update reached the
    // file and not just the shared object.
    EXPECT_EQ(platform::FileKeychainBackend(Keychain::defaultFilePath())
                  .read("UUIDDIC", "UUIDDIC")
                  .data(),
              QByteArray("replaced"));
    ASSERT_TRUE(keychain.remove("UUIDDIC", "UUIDDIC"));
    EXPECT_TRUE(keychain.read("UUIDDIC", "UUIDDIC").isNotFound());
}

TEST(Keychain, WorksOnTheStoreItIsGiven) {
    const QString path = platform::Paths::home() + QStringLiteral("/elsewhere/items.db");
    Keychain keychain(std::make_unique<platform::FileKeychainBackend>(path));
    ASSERT_TRUE(keychain.add("service", "account", "data"));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The default file must know nothing of the item, or the given store would not be the only one
    // written to.
    EXPECT_TRUE(platform::FileKeychainBackend(Keychain::defaultFilePath())
                    .read("service", "account")
                    .isNotFound());
}

TEST(Keychain, ChoosesTheFileStoreWithoutASessionBus) {
    // Both variables have to go: the first would force the file store by itself, the second could
    // lead to a session bus of the machine running the test.
    qunsetenv("ZOZURU_KEYCHAIN");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(Keychain::makeDefaultBackend()->name(), QStringLiteral("file"));
}

TEST(Keychain, ChoosesTheFileStoreWhenTheBusHasNoSecretService) {
    if (!PrivateSessionBus::haveBusDaemon()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start());
    // With the variable still set, "file" would be the answer whatever is on the bus, and the test
    // would prove nothing.
    qunsetenv("ZOZURU_KEYCHAIN");
    EXPECT_EQ(Keychain::makeDefaultBackend()->name(), QStringLiteral("file"));
}

TEST(Keychain, ChoosesTheSecretServiceWhenOneAnswersUnlessForcedToFile) {
    if (!platform::SecretServiceKeychainBackend::isBuiltIn() ||
        !PrivateSessionBus::haveBusDaemon() || !PrivateSessionBus::haveKeyringDaemon()) {
        GTEST_SKIP() << "needs libsecret, dbus-daemon and gnome-keyring-daemon";
    }
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start());
    ASSERT_TRUE(bus.startKeyring());
    // The daemon may need a moment after starting before it answers, so probe() is polled until it
    // succeeds.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return platform::SecretServiceKeychainBackend::probe(); }, 10000));
    // The service is known to answer by now, so "file" can only come from the forced setting.
    // Clearing the variable on the next line changes nothing else, which pins the different second
    // answer on it.
    EXPECT_EQ(Keychain::makeDefaultBackend()->name(), QStringLiteral("file"));
    qunsetenv("ZOZURU_KEYCHAIN");
    EXPECT_EQ(Keychain::makeDefaultBackend()->name(), QStringLiteral("secret-service"));
}

} // namespace keychaintest
