// The login kept in the keychain: item formats, what a save leaves alone, the view of the
// stored login and the first-run wipe.

#include "src/login-protocol/UQLoginKeychainStore.h"
#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginKeychainHelper.h"

#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"

#include "tests/login-protocol/LoginProtocolTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace uqloginkeychainstoretest {

namespace {

// Checks how a login is kept as separate text items in the keychain, how old its ticket is judged
// to be, and what saves, removals and a client's first start leave behind. Most tests begin with
// the same sample login, stamped with the test clock, then look at it through the raw items, the
// store's getters, the helper's view or a newly built client. Ticket age is moved only by
// advancing that clock, so the login has to be saved first.
const QString kService = QString::fromLatin1(UQLoginKeychainStore::kLoginService);

// Reads past the store's getters, so a test sees the stored text itself and not merely that
// writing and reading agree.
QString item(const char* account) {
    return QString::fromUtf8(
        platform::Keychain::shared().read(kService, QLatin1String(account)).data());
}

bool hasItem(const char* service, const char* account) {
    return platform::Keychain::shared().read(QLatin1String(service), QLatin1String(account)).isOk();
}

// Both intervals are in seconds, while the test clock advances in milliseconds. The ticket bytes
// FB FF are chosen for their encoding: plain Base64 would give "+/8=", which shows both replaced
// characters and the padding.
void saveLogin(qint32 expired = 3600, qint32 refresh = 600) {
    UQLoginKeychainStore::saveAccount(QStringLiteral("reader"), QStringLiteral("secret"),
                                      QStringLiteral("10001"), QByteArray("\xFB\xFF", 2),
                                      testsupport::testClock().now(), expired, refresh);
}

} // namespace

TEST(UQLoginKeychainStore, WritesTheSevenItemsInTheirFormats) {
    saveLogin();
    EXPECT_EQ(item("UQLoginAccount"), u"reader");
    EXPECT_EQ(item("UQLoginPasswd"), u"secret");
    EXPECT_EQ(item("UQLoginPIN"), u"10001");
    EXPECT_EQ(item("UQLoginA2"), u"-_8"); // URL-safe, no "="
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(item("UQLoginA2CreateTime"))
                    .hasMatch());
    EXPECT_EQ(item("UQLoginA2ExpiredTime"), u"3600");
    EXPECT_EQ(item("UQLoginA2RefreshTime"), u"600");

    EXPECT_EQ(UQLoginKeychainStore::getA2(), QByteArray("\xFB\xFF", 2));
    EXPECT_EQ(UQLoginKeychainStore::getA2ExpiredInterval(), 3600);
    // Compared in whole seconds because the stored creation time carries no fraction.
    EXPECT_EQ(UQLoginKeychainStore::getA2CreateTime()->toSecsSinceEpoch(),
              testsupport::testClock().now().toSecsSinceEpoch());
}

TEST(UQLoginKeychainStore, EmptyValuesKeepWhatIsStored) {
    saveLogin();
    // Only the ticket has a value here. Empty strings and zero intervals mean "not supplied" and
    // must not overwrite what the earlier save stored.
    UQLoginKeychainStore::saveAccount(QString(), QString(), QString(), QByteArray("\x01", 1),
                                      QDateTime(), 0, 0);
    EXPECT_EQ(UQLoginKeychainStore::getAccount(), u"reader");
    EXPECT_EQ(UQLoginKeychainStore::getPassword(), u"secret");
    EXPECT_EQ(UQLoginKeychainStore::getPIN(), u"10001");
    EXPECT_EQ(UQLoginKeychainStore::getA2(), QByteArray("\x01", 1));
    EXPECT_EQ(UQLoginKeychainStore::getA2ExpiredInterval(), 3600);
    EXPECT_EQ(UQLoginKeychainStore::getA2RefreshInterval(), 600);
}

TEST(UQLoginKeychainStore, RemovalsKeepAccountGuidAndTokens) {
    const QString guid = UQLoginKeychainStore::getGUID();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch());
    // A second call has to return the stored GUID, not generate another.
    EXPECT_EQ(UQLoginKeychainStore::getGUID(), guid);
    UQLoginKeychainStore::saveAccessToken(QStringLiteral("at"), 7200, QStringLiteral("rt"),
                                          QStringLiteral("open"), QStringLiteral("snsapi"));
    saveLogin();

    // Drops the password and ticket but leaves the account, so a user still exists afterwards.
    UQLoginKeychainStore::removeAllButAccount();
    const UQLoginKeychainHelper afterLogout;
    EXPECT_TRUE(afterLogout.existUser());
    EXPECT_FALSE(afterLogout.existA2());
    EXPECT_TRUE(UQLoginKeychainStore::getPassword().isEmpty());

    // Takes the account as well, yet the GUID and the access token stay; the token's items have
    // their own removal below.
    UQLoginKeychainStore::removeAll();
    EXPECT_FALSE(UQLoginKeychainHelper().existUser());
    EXPECT_EQ(UQLoginKeychainHelper::guid(), guid);
    EXPECT_EQ(UQLoginKeychainStore::getAccessToken(), u"at");
    EXPECT_EQ(UQLoginKeychainStore::getExpireTime(), 7200);

    UQLoginKeychainStore::removeAllWX();
    EXPECT_FALSE(hasItem(UQLoginKeychainStore::kWXQQService, "UQLoginWXQQOpenID"));
}

TEST(UQLoginKeychainHelper, TicketAgeAgainstTheIntervals) {
    saveLogin(100, 50);
    auto& clock = testsupport::testClock();
    const UQLoginKeychainHelper view;
    EXPECT_TRUE(view.existUser());
    EXPECT_TRUE(view.existA2());
    EXPECT_FALSE(view.a2NeedRefresh());
    // An interval counts as passed only when the age is greater than it. This edge needs the test
    // clock to start on a whole second, since a fraction cut from the stored creation time would
    // add to the age.
    clock.advance(50'000); // exactly the refresh interval: not yet
    EXPECT_FALSE(view.a2NeedRefresh());
    clock.advance(1);
    EXPECT_TRUE(view.a2NeedRefresh());
    EXPECT_FALSE(view.a2Expired());
    // Age is now 100,001 ms, just over the 100 s limit; without the extra 1 ms above the ticket
    // would still be valid.
    clock.advance(50'000);
    EXPECT_TRUE(view.a2Expired());

    const UQLoginTGTInfo ticket = view.getTGTInfo();
    EXPECT_EQ(ticket.pin(), u"10001");
    EXPECT_EQ(ticket.a2ExpiredInterval(), 100);
    EXPECT_EQ(ticket.a2RefreshInterval(), 50);
}

// Whether a ticket exists does not depend on its creation time, but its age does; with no time to
// measure from, it is treated as too old for both limits.
TEST(UQLoginKeychainHelper, ATicketWithoutCreationTimeCountsAsExpired) {
    saveLogin();
    UQLoginKeychainStore::removeA2CreateTime();
    const UQLoginKeychainHelper view;
    EXPECT_TRUE(view.existA2());
    EXPECT_TRUE(view.a2Expired());
    EXPECT_TRUE(view.a2NeedRefresh());
}

TEST(UQLoginClientService, FirstRunWipesAnEarlierLoginOnceAndKeepsTheGuid) {
    const QString guid = UQLoginKeychainStore::getGUID();
    saveLogin();
    {
        // Building the client performs the wipe and writes the first-run marker to the user
        // defaults. The block ends this client's life before the next one is built.
        const auto client = std::make_shared<UQLoginClientService>(UQLoginCustomInfo());
        EXPECT_TRUE(client->account().isEmpty());
        EXPECT_FALSE(client->keychainHelper()->existUser());
        EXPECT_TRUE(client->a2Info().a2().isEmpty());
        EXPECT_EQ(client->tlvInfo().guid(), guid);
        EXPECT_EQ(
            platform::UserDefaults::standard().stringForKey(QStringLiteral("UQLoginFirstRun")),
            u"UQLogin1strun");
    }
    // With the marker set, the second client must load this login instead of wiping it.
    saveLogin();
    const auto again = std::make_shared<UQLoginClientService>(
        UQLoginCustomInfo(), loginprotocol::pinnedRandom(QByteArray::fromHex("01020304")));
    // The sequence number starts from four random bytes, the first being the highest, so pinning
    // them fixes its value.
    EXPECT_EQ(again->tlvInfo().seq(), 0x01020304);
    EXPECT_EQ(again->account(), u"reader");
    EXPECT_EQ(again->a2Info().a2(), QByteArray("\xFB\xFF", 2));
    EXPECT_EQ(again->tlvInfo().password(), u"secret");
    EXPECT_EQ(again->tlvInfo().guid(), guid);
}

} // namespace uqloginkeychainstoretest
