// Push registration under the user's switch, the device token made and kept on this machine,
// the badge, and the tags and alias (with the history reloaded) at every edition change.

#include "src/app/AppManager.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

#include "tests/app/LaunchTestSupport.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/push/PushClient.h"
#include "platform/views/Application.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace pushregistrationtest {

namespace {

using platform::PushClient;

// Checks registration, tags and history by changing their inputs and reading back what was kept.
// The inputs are the switch in the user defaults, the installed pin provider, the team info and
// the edition. The results sit in the shared push client, the application object and files under
// the app home. These are process-wide, so tests reset or overwrite what they depend on, and they
// set the user and team before the edition change that makes the manager read them. Token and tag
// results are read after advance(0), which runs the queued work.
const QString kSwitchKey = QString::fromLatin1(RemoteNotificationsManager::kPushSwitchKey);

QVariant storedSwitch() {
    // An invalid variant means the key is absent, which the tests must tell apart from a stored
    // OFF.
    return platform::UserDefaults::standard().objectForKey(kSwitchKey);
}

QByteArray tokenFile() {
    QFile file(platform::Paths::library() + QStringLiteral("/PushClient/deviceToken"));
    // Reads the disk without going through the client; a missing file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the login: whoever is installed is the current user, and an empty pin means nobody
// is logged in.
class FixedPin : public UserPinProvider {
public:
    explicit FixedPin(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

using PushRegistrationTest = launchtest::LaunchTest;

TEST_F(PushRegistrationTest, FirstLaunchRegistersAndTheTokenStoresOn) {
    // The test is about a switch never set, so a value left in the defaults would make the rest
    // meaningless.
    ASSERT_FALSE(storedSwitch().isValid());
    launch();
    PushClient& client = PushClient::shared();
    EXPECT_EQ(client.notificationTypes(), RemoteNotificationsManager::kNotificationTypes);
    EXPECT_TRUE(client.isSetUp());
    EXPECT_EQ(client.appKey(), QStringLiteral("5c07a878fbbb5338c19efce1"));
    EXPECT_EQ(client.channel(), QStringLiteral("APP Store"));
    EXPECT_TRUE(client.isProduction());
    EXPECT_FALSE(storedSwitch().isValid()) << "the token comes on a later turn";

    // Delivers the token, and its arrival is what writes ON into the empty switch.
    advance(0);
    EXPECT_EQ(storedSwitch().toString(), QStringLiteral("ON"));
    const QByteArray token = client.registeredDeviceToken();
    EXPECT_EQ(token.size(), PushClient::kDeviceTokenLength);
    EXPECT_EQ(tokenFile(), token) << "the token is kept in the app home";
    EXPECT_TRUE(platform::Application::shared().isRegisteredForRemoteNotifications());
    // The mask keeps just the read bits of group and others. An empty result means that neither
    // can read the token.
    EXPECT_EQ(
        QFile::permissions(platform::Paths::library() + QStringLiteral("/PushClient/deviceToken")) &
            (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());

    // The next start of the app answers with the same token.
    PushClient::reset();
    // The reset dropped the client held in memory, so an equal token shows that the stored one was
    // used again.
    EXPECT_EQ(PushClient::deviceToken(), token);
}

TEST_F(PushRegistrationTest, TheSwitchDecidesAtEveryCall) {
    // Registering and unregistering are separate outcomes. The match is exact: lower-case "on"
    // does not register, but as it is not OFF either, it leaves an existing registration alone.
    const struct {
        const char* name;
        QVariant stored;
        bool registers;
        bool staysRegistered;
    } cases[] = {
        {"absent", QVariant(), true, true},
        {"ON", QStringLiteral("ON"), true, true},
        {"OFF unregisters", QStringLiteral("OFF"), false, false},
        {"anything else only stops", QStringLiteral("on"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PushClient::reset();
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(kSwitchKey);
        if (c.stored.isValid()) {
            defaults.setObject(c.stored, kSwitchKey);
        }
        platform::Application& application = platform::Application::shared();
        // Starts from a registered application, since otherwise an unregister could not be
        // noticed.
        application.didRegisterForRemoteNotifications(QByteArray(32, 'x'));
        // The second pass shows that the switch is read again each time. In the absent row it
        // meets the ON stored by the first.
        for (int launchCount = 0; launchCount < 2; ++launchCount) {
            RemoteNotificationsManager::sharedInstance().registerPushRemoteNotificationWithOptions(
                {});
            advance(0);
            EXPECT_EQ(PushClient::shared().isSetUp(), c.registers);
            EXPECT_EQ(application.isRegisteredForRemoteNotifications(), c.staysRegistered);
            if (!c.staysRegistered) {
                // The OFF row has just unregistered, so it is registered again to give the second
                // pass something to undo.
                application.didRegisterForRemoteNotifications(QByteArray(32, 'x'));
            }
        }
        // Only an absent switch gets filled in; a stored value stays as the user left it.
        EXPECT_EQ(storedSwitch(), c.stored.isValid() ? c.stored : QVariant(QStringLiteral("ON")));
    }
}

TEST_F(PushRegistrationTest, ComingToTheForegroundClearsTheBadge) {
    launch();
    platform::Application& application = platform::Application::shared();
    application.setApplicationIconBadgeNumber(5);
    // Entering the foreground is a transition, so the application has to leave it first.
    application.enterBackground();
    application.enterForeground();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    // Both calls fall just outside the range 0 to kMaxBadge and are refused with false.
    EXPECT_FALSE(PushClient::shared().setBadge(-1));
    EXPECT_FALSE(PushClient::shared().setBadge(PushClient::kMaxBadge + 1));
}

TEST_F(PushRegistrationTest, TagsFollowTheEditionAndTheUser) {
    // The tag tob needs both a company user and the enterprise edition. The second and third rows
    // each remove one of the two and fall back to person.
    const struct {
        const char* name;
        const char* pin;
        bool company;
        bool enterprise;
        const char* tag;
    } cases[] = {
        {"company user in the enterprise edition", "reader", true, true, "tob"},
        {"company user back in the personal edition", "reader", true, false, "person"},
        {"a user of no company", "reader", false, true, "person"},
        {"nobody logged in", "", false, false, "person"},
    };
    // Called for its effect: the manager must exist before the edition changes it is to react to.
    RemoteNotificationsManager::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pin = QString::fromLatin1(c.pin);
        UserPinProvider::install(std::make_shared<FixedPin>(pin));
        auto team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(c.company);
        AppManager::sharedManager().setTeamInfo(team);
        // Comes last because the edition change triggers the update, which has to find this row's
        // user and team in place.
        AppManager::sharedManager().setCurrentIsTeamVesion(c.enterprise);
        advance(0);
        // The pin is used twice, as a tag beside the edition's and as the alias.
        EXPECT_EQ(PushClient::storedTags(), (QSet<QString>{QString::fromLatin1(c.tag), pin}));
        EXPECT_EQ(PushClient::storedAlias(), pin);
    }
}

TEST_F(PushRegistrationTest, AnEditionChangeReloadsTheHistoryOfTheUserNowLoggedIn) {
    UserPinProvider::install(std::make_shared<FixedPin>(QStringLiteral("first")));
    // Saved for whichever user is installed at that moment, so the installs around the two saves
    // decide the owner. The lists differ in length, one entry against two, to show which was
    // loaded.
    RXDBManager::sharedInstance().saveRemoteCachesNotificationWith(
        {QVariantMap{{QStringLiteral("isRead"), false}}});
    UserPinProvider::install(std::make_shared<FixedPin>(QStringLiteral("second")));
    RXDBManager::sharedInstance().saveRemoteCachesNotificationWith(
        {QVariantMap{{QStringLiteral("isRead"), true}},
         QVariantMap{{QStringLiteral("isRead"), false}}});
    UserPinProvider::install(std::make_shared<FixedPin>(QStringLiteral("first")));
    // Created while the first user is back, so it starts with that user's single entry.
    RemoteNotificationsManager& push = RemoteNotificationsManager::sharedInstance();
    EXPECT_EQ(push.remoteArray().size(), 1);

    UserPinProvider::install(std::make_shared<FixedPin>(QStringLiteral("second")));
    // The manager is kept, not rebuilt: the edition change makes it replace the first user's list
    // with the second's.
    AppManager::sharedManager().setCurrentIsTeamVesion(false);
    EXPECT_EQ(push.remoteArray().size(), 2);
    // The second user's list holds one read and one unread entry, so the count must be worked out
    // again with the reload.
    EXPECT_EQ(push.notReadRemoteCount(), 1);
}

TEST(PushClient, APayloadWithoutAMessageIdGetsAFreshOne) {
    const QString key = QString::fromLatin1(PushClient::kMessageIdKey);
    const QVariantMap first = PushClient::withMessageId({{QStringLiteral("lx"), 1}});
    // The same input twice must give different ids, or two separate messages could pass for one.
    const QVariantMap second = PushClient::withMessageId({{QStringLiteral("lx"), 1}});
    EXPECT_GT(first.value(key).toLongLong(), 0);
    EXPECT_NE(first.value(key), second.value(key));
    EXPECT_EQ(PushClient::withMessageId({{key, 77}}).value(key).toLongLong(), 77)
        << "a given id stays";
}

} // namespace

} // namespace pushregistrationtest
