// The app manager's launch work against the local store server: attribution and the
// advertising-channel report when online, the automatic login and its re-triggers, the server
// switches as the server answers them, and the per-launch id of the first request.

#include "src/app/AppManager.h"

#include "src/data/UserPinProvider.h"
#include "src/net/QVSecurityManager.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AdvertisingIdentifier.h"
#include "platform/views/Application.h"

#include "tests/app/RootTestSupport.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

namespace appmanagerlaunchtest {

namespace {

using Status = platform::Reachability::Status;

// Runs the app manager's launch work with recording managers and a local store server, and checks
// both sides: the calls the managers received and the requests the server logged. Reachability is
// overridden by hand, and changing it is what sets off the later logins and download
// cancellations. The manager, the session key, the cookies and the reachability override are
// shared by the process, so the fixture ends each case by clearing what could reach the next one.
// Recorded calls accumulate until a case clears them.
class LoggedIn : public UserPinProvider {
public:
    // Both answers are fixed, so a user counts as logged in from the moment this provider is
    // installed, without a login having run.
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return true; }
};

// The web engine's agent is not what these cases look at; starting the engine is slow.
class QuickAgentServices : public AppManagerServices {
public:
    QString webViewUserAgent() const override { return QStringLiteral("Mozilla/5.0"); }
};

// While it lives, the server's address names a port where nothing listens, as when offline.
class Offline {
public:
    // The old address is saved in the initializer, before the body overwrites the variable.
    Offline()
        : previous_(qgetenv("ZOZURU_SERVER")) {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Closing the probe again leaves a number at
        // which nobody answers, so connections fail without a real server being involved.
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("ZOZURU_SERVER", "http://127.0.0.1:" + QByteArray::number(port));
        // The reported state has to agree with the dead address, because the manager takes a
        // different launch path when it believes it is online.
        platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    }
    // Restores the address only. Reachability stays at NotReachable, so a case brings the network
    // back itself and the manager sees a real change.
    ~Offline() { qputenv("ZOZURU_SERVER", previous_); }

private:
    QByteArray previous_;
};

class AppManagerLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before a case first asks for the shared manager, so that the manager works
        // with these services from its start.
        AppManager::installServices(std::make_shared<QuickAgentServices>());
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::Reachability::shared().setOverride(Status::ReachableViaWiFi);
    }

    void TearDown() override {
        // An empty value removes the override, where a status would set another one.
        platform::Reachability::shared().setOverride(std::nullopt);
        platform::CookieStore::shared().deleteAllCookies();
        // No session key outlives the case: a negotiation with nobody ends without one.
        server_.stop();
        bool ended = false;
        // The callback writes to a local, so the wait that follows also keeps that local alive
        // until the negotiation has ended, up to the guard.
        QVSecurityManager::sharedManager().waitForSessionKey([&](bool) { ended = true; });
        testsupport::waitUntil([&] { return ended; }, 20000);
    }

    // The server's log entries of one function.
    QVariantList requestsOf(const QString& functionId) const {
        // Keeps the log's order, so front() of the result is the earliest request of that
        // function.
        QVariantList found;
        for (const QVariant& entry : server_.requestLog()) {
            if (entry.toMap().value(QStringLiteral("functionId")).toString() == functionId) {
                found << entry;
            }
        }
        return found;
    }

    // Counts from the last time the calls were cleared. A call recorded before this wait satisfies
    // it at once.
    bool waitForCall(const QString& call, int count = 1) {
        return testsupport::waitUntil([&] { return shell_.managers->calls.count(call) >= count; },
                                      20000);
    }

    // Declared before shell_, so it is constructed first and destroyed last.
    testsupport::StoreServer server_;
    roottest::ShellFixture shell_;
};

TEST_F(AppManagerLaunch, OfflineLaunchLogsInOnceTheNetworkComes) {
    {
        // The block sets the length of the outage: at its end the server's real address is back,
        // while reachability still says offline.
        const Offline offline;
        AppManager& manager = AppManager::sharedManager();
        manager.runAppWithTarget(nullptr);
        EXPECT_TRUE(manager.isAutoLoginConfigured()) << "configured at once when offline";
        EXPECT_FALSE(shell_.managers->calls.contains(QStringLiteral("registerCPA")));
        EXPECT_FALSE(shell_.managers->calls.contains(QStringLiteral("registerCpaWithUnionId")));
        // The session key cannot be had: no login.
        ASSERT_TRUE(testsupport::waitUntil(
            [] { return !QVSecurityManager::sharedManager().isGettingSessionKey(); }, 20000));
        EXPECT_FALSE(shell_.managers->calls.contains(QStringLiteral("autoLoginSavedUser")));
    }
    // The launch did try for a key, but at the dead address, so the real server has seen nothing.
    EXPECT_TRUE(server_.requestLog().isEmpty());

    // The network comes: the session key is asked for, then the saved user logs in.
    shell_.managers->calls.clear();
    // The change of reachability alone has to start the login; the launch is not run a second
    // time.
    platform::Reachability::shared().setOverride(Status::ReachableViaWiFi);
    ASSERT_TRUE(waitForCall(QStringLiteral("autoLoginSavedUser")));
    EXPECT_FALSE(QVSecurityManager::sharedManager().sessionKey().isEmpty());
    // The change was towards Wi-Fi, so there is no reason to stop downloads.
    EXPECT_FALSE(shell_.managers->calls.contains(QStringLiteral("cancelAllDownloadTasks")));
}

TEST_F(AppManagerLaunch, OnlineLaunchRegistersTheInstallAndReportsTheChannel) {
    AppManager& manager = AppManager::sharedManager();
    manager.runAppWithTarget(nullptr);
    // The two registrations must be the first calls and in this order; what follows them is left
    // open.
    EXPECT_EQ(
        shell_.managers->calls.mid(0, 2),
        (QStringList{QStringLiteral("registerCPA"), QStringLiteral("registerCpaWithUnionId")}));
    EXPECT_EQ(shell_.managers->cpaRegistration,
              (std::vector<QString>{QVCPAScheme::shared().affiliateId(), QStringLiteral("iPhone"),
                                    QStringLiteral("apple"), ZODOdevUtils::uuid(), QString()}));
    // The automatic login waits for the attribution's end, whatever it was.
    EXPECT_FALSE(manager.isAutoLoginConfigured());
    // Ends the attribution by hand, and with false, to show that a failed one releases the login
    // just as well.
    shell_.managers->pendingCpa(false);
    EXPECT_TRUE(manager.isAutoLoginConfigured());
    ASSERT_TRUE(waitForCall(QStringLiteral("autoLoginSavedUser")));

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !requestsOf(QStringLiteral("mobileAdChannel")).isEmpty(); }, 20000));
    const QVariantMap report = requestsOf(QStringLiteral("mobileAdChannel")).front().toMap();
    // A parameter may travel in the body or in the form fields, so both are merged before the
    // lookup. The check then does not depend on how the request is encoded.
    QVariantMap sent = report.value(QStringLiteral("body")).toMap();
    sent.insert(report.value(QStringLiteral("fields")).toMap());
    const QString idfa = sent.value(QStringLiteral("idfa")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(idfa).hasMatch())
        << idfa.toStdString();
    // What is sent is the hash of the advertising identifier, not the identifier itself.
    EXPECT_EQ(idfa, ZODOdevUtils::MD5Encode(platform::AdvertisingIdentifier::uuidString()));
    EXPECT_EQ(report.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
}

TEST_F(AppManagerLaunch, TheFirstRequestOfARunCarriesTheLaunchId) {
    AppManager& manager = AppManager::sharedManager();
    manager.runAppWithTarget(nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server_.requestLog().isEmpty(); }, 20000));
    // The log is in order of arrival, so this is the first request of the run, whichever function
    // it called. The failure message below names that function.
    const QVariantMap first = server_.requestLog().front().toMap();
    QVariantMap sent = first.value(QStringLiteral("fields")).toMap();
    sent.insert(first.value(QStringLiteral("body")).toMap());
    const QString jsd = sent.value(QStringLiteral("jsd")).toString();
    EXPECT_EQ(jsd.size(), 36) << first.value(QStringLiteral("functionId")).toString().toStdString();
    // Comparing with the manager's own value shows that the launch did not replace the id after
    // the manager was made.
    EXPECT_EQ(jsd, manager.jsd()) << "launch step 6 keeps the id made with the manager";
}

TEST_F(AppManagerLaunch, ActionOfTheTargetRunsAndTheAgentIsSetOnALaterTurn) {
    // Lives for the whole case, so no server reply plays a part in what is checked.
    const Offline offline;
    // A timer's "start" stands in for the delegate's operation, found by its name.
    QTimer target;
    // An hour, which is 3600000 milliseconds, so that the timer does not fire during the case.
    target.setInterval(3600 * 1000);
    AppManager& manager = AppManager::sharedManager();
    // An unknown name must be passed over without effect, so the timer stays idle. The next call
    // uses a name that exists and starts it before returning.
    manager.runAppWithTarget(&target, QStringLiteral("noSuchOperation"));
    EXPECT_FALSE(target.isActive());
    manager.runAppWithTarget(&target, QStringLiteral("start"));
    EXPECT_TRUE(target.isActive());
    EXPECT_EQ(manager.target(), &target);
    EXPECT_EQ(manager.action(), QStringLiteral("start"));
    EXPECT_NE(manager.myCache(), nullptr);
    const QString agentKey = QStringLiteral("UserAgent");
    // Read twice around one turn of the event loop. The agent must still be unset when
    // runAppWithTarget() returns and set after the turn, so the work has been queued and not done
    // in place.
    EXPECT_FALSE(platform::UserDefaults::standard().stringForKey(agentKey).startsWith(u"ZORovo"));
    roottest::settle(0);
    EXPECT_TRUE(platform::UserDefaults::standard().stringForKey(agentKey).startsWith(u"ZORovo"));
}

TEST_F(AppManagerLaunch, LosingWiFiCancelsDownloadsUnlessTheAutomaticLoginJustStarted) {
    {
        // Launching offline ends without a session key, so the login awaited below comes from the
        // return of the network.
        const Offline offline;
        AppManager::sharedManager().runAppWithTarget(nullptr);
        testsupport::waitUntil(
            [] { return !QVSecurityManager::sharedManager().isGettingSessionKey(); }, 20000);
    }
    platform::Reachability::shared().setOverride(Status::ReachableViaWiFi);
    ASSERT_TRUE(waitForCall(QStringLiteral("autoLoginSavedUser")));

    // Nobody logged in, a key held: the login starts again and the downloads go on.
    shell_.managers->calls.clear();
    // Leaves Wi-Fi, which would cancel downloads for a logged-in user. Here the single recorded
    // call is the login. It is checked without waiting, because the change is handled during the
    // call.
    platform::Reachability::shared().setOverride(Status::ReachableViaWWAN);
    EXPECT_EQ(shell_.managers->calls, QStringList{QStringLiteral("autoLoginSavedUser")});

    // Logged in: leaving Wi-Fi cancels the downloads.
    UserPinProvider::install(std::make_shared<LoggedIn>());
    shell_.managers->calls.clear();
    // Back to Wi-Fi first, so that the next change is again a loss of it. For a logged-in user the
    // return itself calls no manager.
    platform::Reachability::shared().setOverride(Status::ReachableViaWiFi);
    EXPECT_TRUE(shell_.managers->calls.isEmpty());
    platform::Reachability::shared().setOverride(Status::ReachableViaWWAN);
    EXPECT_EQ(shell_.managers->calls, QStringList{QStringLiteral("cancelAllDownloadTasks")});
    // Becoming active re-checks too.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDidBecomeActiveNotification));
    // The calls were not cleared in between: one cancellation is from the change of network, the
    // second from becoming active.
    EXPECT_EQ(shell_.managers->calls.count(QStringLiteral("cancelAllDownloadTasks")), 2);
}

TEST_F(AppManagerLaunch, JointLoginSwitchAsTheServerAnswersIt) {
    struct Case {
        const char* name;
        int value;             // the server's switch; -1: a scripted reply instead
        const char* fault;     // the scripted reply's kind
        const char* faultBody; // for "body"
        // The three results are checked apart because they do not move together. For 0 the change
        // is announced, the flag falls and "NO" is stored; for 2 it is announced while flag and
        // stored text stay as they were.
        bool posted;
        bool flag;
        const char* stored;
    };
    const Case cases[] = {
        {"0 switches it off", 0, nullptr, nullptr, true, false, "NO"},
        {"1 keeps it on", 1, nullptr, nullptr, false, true, "YES"},
        {"2 announces but stores nothing", 2, nullptr, nullptr, true, true, "YES"},
        {"a reply without switchStatus", -1, "body", "{\"code\":\"0\"}", false, true, "YES"},
        {"an error code", -1, "code", nullptr, false, true, "YES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new manager and no stored value, and the key must be gone before the
        // manager is made. In the rows with a failing reply the expected "YES" therefore cannot
        // come from an earlier row.
        AppManager::resetSharedManager();
        platform::UserDefaults::standard().removeObjectForKey(
            QStringLiteral("QV_is_open_joint_login_key"));
        AppManager& manager = AppManager::sharedManager();
        // A row with a value of 0 or more sets the server's real switch. The others script one
        // reply: a given body, or an error code when the kind is not "body".
        if (c.value >= 0) {
            ASSERT_TRUE(server_.setSwitch(QStringLiteral("joint_login"), c.value));
        } else if (QByteArray(c.fault) == "body") {
            ASSERT_TRUE(
                server_.queueFault({{QStringLiteral("function"), QStringLiteral("switchInfos")},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), QString::fromLatin1(c.faultBody)}}));
        } else {
            ASSERT_TRUE(
                server_.queueFault({{QStringLiteral("function"), QStringLiteral("switchInfos")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("52")}}));
        }
        // Drops the requests of earlier rows, so the wait below ends on this row's own.
        server_.clearRequestLog();
        int posts = 0;
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVMsgServerLoginTypeChange), nullptr,
            [&](const platform::Notification&) { ++posts; });
        manager.getISOpenJointLogin();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !requestsOf(QStringLiteral("switchInfos")).isEmpty(); }, 20000));
        // The log shows that the request arrived, not that its reply has been handled. Some rows
        // expect no event, so there is nothing to wait for and a fixed time is pumped instead.
        testsupport::waitUntil([] { return false; }, 300);
        EXPECT_EQ(posts, c.posted ? 1 : 0);
        EXPECT_EQ(manager.iSOpenJointLogin(), c.flag);
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(
                      QStringLiteral("QV_is_open_joint_login_key")),
                  QString::fromLatin1(c.stored));
    }
}

TEST_F(AppManagerLaunch, CustomerServiceEventEvenWhenUnchanged) {
    AppManager& manager = AppManager::sharedManager();
    // The switch must be on at the start. It is still on at the end, so the event counted in
    // between was posted without a change of value.
    ASSERT_TRUE(manager.iSOpenCustomerService());
    int posts = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgCustomerServiceTypeChange), nullptr,
        [&](const platform::Notification&) { ++posts; });
    manager.getISOpenCustomerService();
    ASSERT_TRUE(testsupport::waitUntil([&] { return posts == 1; }, 20000));
    EXPECT_TRUE(manager.iSOpenCustomerService());
}

} // namespace

} // namespace appmanagerlaunchtest
