/*
 * These tests drive an AppManager against a fake service object that records its calls and holds
 * the gateway's callback until the test answers it, so each test decides when and how the server
 * replies. The manager takes its starting state from the services and from the process-wide
 * UserDefaults while it is being constructed, so whatever a test needs there has to be in place
 * first. Results are checked in three places: the manager's getters, the stored keys, and what an
 * observer reads from the manager while a notification is being delivered. The last tests cover
 * the user agent strings and the default services working on the real account and cache.
 */
#include "src/app/AppManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/UserPinProvider.h"

#include "tests/support/TestEnvironment.h"

#include "platform/components/WebView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpDiskCache.h"
#include "platform/views/View.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace appmanagertest {

namespace {

// The enterprise model is opaque to the app manager: the services read its company id. The
// tests stand one in with an address that is never dereferenced.
std::shared_ptr<QVTeamInfoModel> teamModel() {
    // The returned pointer shares ownership of the int but points at it under the model's type.
    // Releasing the last copy frees the int and never runs a QVTeamInfoModel destructor. Each call
    // gives a different address, which is enough for comparing pointers and for the lookup in
    // companyIds.
    const auto owner = std::make_shared<int>(0);
    return std::shared_ptr<QVTeamInfoModel>(owner, reinterpret_cast<QVTeamInfoModel*>(owner.get()));
}

// Services whose answers the tests set and whose calls they read.
class FakeServices : public AppManagerServices {
public:
    QString currentUserPin() const override { return pin; }
    std::vector<std::shared_ptr<QVTeamInfoModel>> cachedTeamInfoModel() const override {
        return cached;
    }
    void saveTeamInfoModelToCached(
        const std::vector<std::shared_ptr<QVTeamInfoModel>>& models) override {
        // Every call adds one entry holding the whole list, so the number of saves and the content
        // of each can be checked separately.
        saved.push_back(models);
    }
    qint64 companyIdOf(const QVTeamInfoModel& model) const override {
        const auto found = companyIds.find(&model);
        return found == companyIds.end() ? 0 : found->second;
    }
    void reloadWelcomeScreen(platform::View& view) override { reloadedViews.push_back(&view); }
    void postGatewayFunction(const QString& functionId, const QVariantMap& parameters,
                             GatewayReply success) override {
        posted.append(functionId);
        EXPECT_TRUE(parameters.isEmpty());
        // Only the latest callback is kept: a second call before reply() would replace the first
        // one, which could then no longer be answered.
        pendingReply = std::move(success);
    }
    QString webViewUserAgent() const override {
        ++webViewReads;
        return QStringLiteral("Mozilla/5.0 (Offscreen)");
    }

    // Answers the last gateway call.
    void reply(const QVariantMap& answer) {
        // Calling an empty callback would throw, so a missing request ends here as a test failure.
        // The assertion leaves only this function; the calling test goes on. The callback is not
        // cleared after use.
        ASSERT_TRUE(pendingReply);
        pendingReply(answer);
    }

    // The pin becomes the last part of the per-user keys, so the default gives keys ending in
    // "+alice".
    QString pin = QStringLiteral("alice");
    std::vector<std::shared_ptr<QVTeamInfoModel>> cached;
    std::map<const QVTeamInfoModel*, qint64> companyIds;
    std::vector<std::vector<std::shared_ptr<QVTeamInfoModel>>> saved;
    std::vector<platform::View*> reloadedViews;
    QStringList posted;
    GatewayReply pendingReply;
    // Mutable because webViewUserAgent() is const in the interface and still has to count its
    // calls.
    mutable int webViewReads = 0;
};

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standard();
}

// Builds a gateway answer. A null key leaves the map with the code alone, which is how the cases
// without a status are made; reply(0, "show", 1) gives code 0 and show 1.
QVariantMap reply(int code, const char* key, const QVariant& value) {
    QVariantMap answer{{QStringLiteral("code"), code}};
    if (key) {
        answer.insert(QString::fromLatin1(key), value);
    }
    return answer;
}

// A server switch of the app manager: the gateway function, the stored key, the
// notification, and how to ask and read it.
struct ServerSwitch {
    const char* function;
    const char* key;
    const char* notification;
    void (AppManager::*ask)();
    bool (AppManager::*flag)() const;
    // Whether observers still read the old flag (announced before storing) or the new one.
    bool announcedBeforeStoring;
};

struct SwitchCase {
    const char* name;
    QVariantMap answer;
    int posts;
    bool flag;
    const char* stored; // nothing stored when null
};

// For each case: a manager whose switch is on and never stored, asked once, answered with the
// case's reply.
void checkSwitchReplies(const ServerSwitch& server, std::initializer_list<SwitchCase> cases) {
    const QString key = QString::fromLatin1(server.key);
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager reads the switch in its constructor, so a value left by the previous case
        // has to go before the manager is built. With no value stored it starts as on.
        defaults().removeObjectForKey(key);
        auto services = std::make_shared<FakeServices>();
        AppManager manager(services);
        // Construction itself stores "YES" for a missing switch. Removing the key again means that
        // whatever is found at the end was written by the reply, and that a case expecting nothing
        // stored can be told apart.
        defaults().removeObjectForKey(key);
        std::vector<bool> seen;
        // The observer reads the flag during delivery, which shows whether the manager changed it
        // before or after posting. The token is declared after manager and seen, so it leaves
        // scope before the objects its callback refers to.
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(server.notification), nullptr,
            [&](const platform::Notification&) { seen.push_back((manager.*server.flag)()); });
        (manager.*server.ask)();
        EXPECT_EQ(services->posted, QStringList{QString::fromLatin1(server.function)});
        services->reply(c.answer);
        EXPECT_EQ(int(seen.size()), c.posts);
        for (const bool read : seen) {
            // The old flag is true in each case, so an observer told before storing has to read
            // true. For the joint login "off" case it reads true although the flag ends false; for
            // the customer service "hide" case it already reads false.
            EXPECT_EQ(read, server.announcedBeforeStoring || c.flag);
        }
        EXPECT_EQ((manager.*server.flag)(), c.flag);
        const QVariant stored = defaults().objectForKey(key);
        // Looks at whether the key exists before looking at its text, because an absent value and
        // a stored "NO" are different results here.
        EXPECT_EQ(stored.isValid(), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(stored.toString(), QString::fromLatin1(c.stored));
        }
    }
}

} // namespace

TEST(AppManager, CreationReadsAndSeedsStoredState) {
    // All stored values are written before the manager exists. This switch is stored as the text
    // "NO", while the edition flag below is a bool.
    defaults().setString(QStringLiteral("NO"), QStringLiteral("QV_is_open_customer_service_key"));
    defaults().setBool(true, QStringLiteral("QV_current_team_vesion_key+alice"));
    auto services = std::make_shared<FakeServices>();
    const auto team = teamModel();
    // Two different models are cached and only the first has a company id. The manager has to take
    // the first, whose id 42 then appears in the key "QV__team_noLongerPrompt_key+42+alice".
    services->cached = {team, teamModel()};
    services->companyIds[team.get()] = 42;
    defaults().setBool(true, QStringLiteral("QV__team_noLongerPrompt_key+42+alice"));

    const AppManager manager(services);
    EXPECT_FALSE(manager.isAppStartFinish());
    EXPECT_EQ(manager.teamInfo(), team);
    EXPECT_TRUE(manager.currentIsTeamVesion());
    EXPECT_TRUE(manager.isTapNoLongerPrompt());
    // A switch never stored counts as on and is stored so.
    EXPECT_TRUE(manager.iSOpenJointLogin());
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("QV_is_open_joint_login_key")),
              QStringLiteral("YES"));
    EXPECT_FALSE(manager.iSOpenCustomerService());
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("QV_is_open_customer_service_key")),
              QStringLiteral("NO"));
    // The per-launch id is there from the start, for the first requests of the launch.
    EXPECT_EQ(manager.jsd().size(), 36);
    EXPECT_EQ(manager.myCache(), nullptr);
}

TEST(AppManager, EmptyCacheAndNobodyLoggedIn) {
    auto services = std::make_shared<FakeServices>();
    // With an empty pin the per-user key simply ends in its plus sign, and the edition flag is
    // still stored under it.
    services->pin.clear();
    AppManager manager(services);
    EXPECT_EQ(manager.teamInfo(), nullptr);
    EXPECT_FALSE(manager.currentIsTeamVesion());
    manager.setCurrentIsTeamVesion(true);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("QV_current_team_vesion_key+")));
    EXPECT_TRUE(manager.handleOpenURLContext().isEmpty());
    // The map is handed out by reference: an entry inserted through one call is seen by the next.
    manager.handleOpenURLContext().insert(QStringLiteral("url"), QStringLiteral("x"));
    EXPECT_EQ(manager.handleOpenURLContext().size(), 1);
}

TEST(AppManager, EditionFlagIsStoredPerUserAndAnnounced) {
    auto services = std::make_shared<FakeServices>();
    AppManager manager(services);
    std::vector<bool> seen;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgteamVesionChange), nullptr,
        [&](const platform::Notification&) { seen.push_back(manager.currentIsTeamVesion()); });

    manager.setCurrentIsTeamVesion(true);
    // The observer already reads true, so the new flag is in place before the notification goes
    // out.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("QV_current_team_vesion_key+alice")));
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("QV_is_entered_team_version_key+alice")),
              QStringLiteral("YES"));
    // Posted on every call, also without a change.
    manager.setCurrentIsTeamVesion(true);
    manager.setCurrentIsTeamVesion(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("QV_current_team_vesion_key+alice")));

    // A new manager (a new launch) reads the stored flag; another user has their own.
    manager.setCurrentIsTeamVesion(true);
    // The temporary manager has only the stored flag to go by. The pin is asked from the services
    // during construction, so changing it to "bob" makes the next manager look under a key that
    // holds no true value.
    EXPECT_TRUE(AppManager(services).currentIsTeamVesion());
    services->pin = QStringLiteral("bob");
    EXPECT_FALSE(AppManager(services).currentIsTeamVesion());
}

TEST(AppManager, SwitchingOffNeverMarksTheEnterpriseAsEntered) {
    auto services = std::make_shared<FakeServices>();
    // No other test here uses this pin, so a stored entered mark could only come from the call
    // below. The check is for the key's existence, since a stored "NO" would be wrong as well.
    services->pin = QStringLiteral("carol");
    AppManager manager(services);
    manager.setCurrentIsTeamVesion(false);
    EXPECT_FALSE(
        defaults().objectForKey(QStringLiteral("QV_is_entered_team_version_key+carol")).isValid());
}

TEST(AppManager, NoLongerPromptIsStoredPerCompanyAndUser) {
    auto services = std::make_shared<FakeServices>();
    const auto team = teamModel();
    services->companyIds[team.get()] = 7;
    services->cached = {team};
    AppManager manager(services);
    manager.setCurrentIsTeamVesion(true);
    // Removed behind the manager's back while its own flag stays true. The key can therefore only
    // be back at the end if setting the prompt flag wrote it again.
    defaults().removeObjectForKey(QStringLiteral("QV_current_team_vesion_key+alice"));
    manager.setIsTapNoLongerPrompt(true);
    EXPECT_TRUE(manager.isTapNoLongerPrompt());
    // The key joins the company id of the current team and the pin, here 7 and alice, so the same
    // user in another company has a separate answer.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("QV__team_noLongerPrompt_key+7+alice")));
    // The edition flag is stored again with it.
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("QV_current_team_vesion_key+alice")));
}

TEST(AppManager, JointLoginSwitchReplies) {
    const ServerSwitch joint{"switchInfos",
                             "QV_is_open_joint_login_key",
                             QVMsgServerLoginTypeChange,
                             &AppManager::getISOpenJointLogin,
                             &AppManager::iSOpenJointLogin,
                             true};
    // Status 1 matches the starting state, so it is stored but not announced. Status 2 is
    // announced, yet neither stored nor allowed to change the flag. A status that is present but
    // null counts the same as a missing one.
    checkSwitchReplies(joint,
                       {
                           {"off", reply(0, "switchStatus", 0), 1, false, "NO"},
                           {"unchanged", reply(0, "switchStatus", 1), 0, true, "YES"},
                           {"unknown status", reply(0, "switchStatus", 2), 1, true, nullptr},
                           {"failed call", reply(1, "switchStatus", 0), 0, true, nullptr},
                           {"no status", reply(0, nullptr, {}), 0, true, nullptr},
                           {"null status", reply(0, "switchStatus", QVariant::fromValue(nullptr)),
                            0, true, nullptr},
                       });
}

TEST(AppManager, CustomerServiceSwitchReplies) {
    // Unlike joint login, the new value is stored before the announcement, so the last field is
    // false and observers must read the flag each case ends with.
    const ServerSwitch service{"checkKolkol",
                               "QV_is_open_customer_service_key",
                               QVMsgCustomerServiceTypeChange,
                               &AppManager::getISOpenCustomerService,
                               &AppManager::iSOpenCustomerService,
                               false};
    // Announced after every answer that carries "show", changed or not.
    checkSwitchReplies(service, {
                                    {"hide", reply(0, "show", 0), 1, false, "NO"},
                                    {"show again", reply(0, "show", 1), 1, true, "YES"},
                                    {"unknown", reply(0, "show", 3), 1, true, nullptr},
                                    {"failed call", reply(500, "show", 0), 0, true, nullptr},
                                    {"no show", reply(0, nullptr, {}), 0, true, nullptr},
                                });
}

TEST(AppManager, LateRepliesAfterTheManagerIsGoneAreDropped) {
    auto services = std::make_shared<FakeServices>();
    {
        // The manager is destroyed at the end of this block while the services still hold its
        // callback. Running that callback afterwards must neither touch the destroyed object nor
        // store anything: status 0 would otherwise leave "NO".
        AppManager manager(services);
        manager.getISOpenJointLogin();
    }
    services->reply(reply(0, "switchStatus", 0));
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("QV_is_open_joint_login_key")),
              QStringLiteral("YES"));
}

TEST(AppManager, TeamInfoIsCachedAndTheWelcomeCardReloaded) {
    auto services = std::make_shared<FakeServices>();
    AppManager manager(services);
    const auto team = teamModel();
    manager.setTeamInfo(team);
    EXPECT_EQ(manager.teamInfo(), team);
    ASSERT_EQ(services->saved.size(), 1u);
    EXPECT_EQ(services->saved[0], std::vector<std::shared_ptr<QVTeamInfoModel>>{team});
    // The card is made once, for the first reload, and reloaded again with the next change.
    platform::View* card = manager.welcomeScreenView();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(services->reloadedViews, std::vector<platform::View*>{card});
    // Clearing the team adds no save, so the cached list keeps the earlier team, but the card is
    // still reloaded so that it follows the change.
    manager.setTeamInfo(nullptr);
    EXPECT_EQ(services->saved.size(), 1u);
    EXPECT_EQ(services->reloadedViews, (std::vector<platform::View*>{card, card}));
}

TEST(AppManager, WelcomeCardIsMadeOnceWithTheScreenBoundsAndKeptWhileSet) {
    AppManager manager(std::make_shared<FakeServices>());
    // The tablet profile is in force before the card is asked for, and the bounds check below
    // reads the same profile.
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    // A QPointer becomes null when its object is deleted, so the test can follow the card's
    // lifetime without touching freed memory.
    QPointer<platform::View> made = manager.welcomeScreenView();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->bounds(), platform::DeviceProfile::current().screenBounds());
    EXPECT_EQ(manager.welcomeScreenView(), made);

    // Out of a superview it stays the manager's.
    {
        platform::View window;
        window.addSubview(made);
        made->removeFromSuperview();
    }
    testsupport::processEvents();
    // Objects released with deleteLater are destroyed only when their deferred delete event is
    // handled. Sending those events here makes a wrongly scheduled deletion show up before the
    // next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(made);
    EXPECT_EQ(manager.welcomeScreenView(), made);

    // Replaced, the lone previous card goes; the new one is answered from then on.
    auto replacement = std::make_unique<platform::View>(QRectF(0, 0, 10, 10));
    // The address is taken before the move, since the unique_ptr is empty afterwards.
    platform::View* const set = replacement.get();
    manager.setWelcomeScreenView(std::move(replacement));
    EXPECT_EQ(manager.welcomeScreenView(), set);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made);
}

TEST(AppManager, PerLaunchIdentifierAndDownloadCache) {
    AppManager manager(std::make_shared<FakeServices>());
    manager.createLaunchIdentifier();
    const QString first = manager.jsd();
    // Five groups of upper-case hexadecimal digits, 8-4-4-4-12, joined by hyphens: 36 characters,
    // the length checked for a newly made manager above.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(first)
                    .hasMatch());
    manager.createLaunchIdentifier();
    EXPECT_NE(manager.jsd(), first);

    manager.setupMyCache();
    ASSERT_NE(manager.myCache(), nullptr);
    EXPECT_EQ(
        QDir(manager.myCache()->cacheDirectory()).absolutePath(),
        QDir(platform::Paths::caches() + QStringLiteral("/myCache/PermanentStore")).absolutePath());
}

TEST(AppManager, UserAgents) {
    QTemporaryDir bundle;
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    const QString info = bundle.filePath(QStringLiteral("Info.plist"));
    // The locale name is taken from the running system, so the expected text holds on machines
    // with different language settings.
    const QString tail = QStringLiteral(" (iPhone; iOS 12.0; ") + QLocale::system().name() + u')';
    // The build number is added as "rv:" only when it is present and differs from the short
    // version: 3.2 with 321 gives "3.2 rv:321", while 3.2 with 3.2 stays "3.2". Without a short
    // version the text starts from 0.1.0.
    const struct {
        const char* shortVersion;
        const char* build;
        const char* version;
    } cases[] = {
        {"3.2", "3.2", "3.2"},
        {"3.2", "321", "3.2 rv:321"},
        {"3.2", nullptr, "3.2"},
        {nullptr, "321", "0.1.0 rv:321"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        QVariantMap values;
        if (c.shortVersion) {
            values.insert(QStringLiteral("CFBundleShortVersionString"),
                          QString::fromLatin1(c.shortVersion));
        }
        if (c.build) {
            values.insert(QStringLiteral("CFBundleVersion"), QString::fromLatin1(c.build));
        }
        // The same file is rewritten for every case, so the agent has to be put together from the
        // current file at each call.
        ASSERT_TRUE(platform::PropertyList::writeFile(values, info));
        EXPECT_EQ(AppManager::zorovoUserAgent(),
                  QStringLiteral("ZORovo ") + QString::fromLatin1(c.version) + tail);
    }
}

TEST(AppManager, RegisteredUserAgents) {
    auto services = std::make_shared<FakeServices>();
    // The user agent functions are static and have no manager to take services from, so the fake
    // is installed for the whole process.
    AppManager::installServices(services);
    const QString app = AppManager::zorovoUserAgent();

    AppManager::setUserAgentToZORovo();
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("UserAgent")), app);
    // The web view's own agent was read before the change, once for the process.
    EXPECT_EQ(services->webViewReads, 1);
    AppManager::setUserAgentToOrigin();
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("UserAgent")),
              QStringLiteral("Mozilla/5.0 (Offscreen) ") + app);
    EXPECT_EQ(services->webViewReads, 1);
    // Registered, never stored.
    EXPECT_FALSE(platform::UserDefaults(defaults().filePath())
                     .dictionaryRepresentation()
                     .contains(QStringLiteral("UserAgent")));

    // Sets the agent of the shared HTTP client and also brings the registered web view agent back
    // from the combined text to the app's own.
    AppManager::sharedManager().setupRequestClientAgent();
    EXPECT_EQ(platform::HttpClient::shared().userAgent(), app);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("UserAgent")), app);
}

TEST(AppManager, OriginUserAgentIsTheWebEnginesOwn) {
    AppManager::installServices(std::make_shared<AppManagerServices>());
    const QString origin = AppManager::originUserAgent();
    EXPECT_EQ(origin, platform::WebView::defaultUserAgent());
    EXPECT_TRUE(origin.startsWith(QStringLiteral("Mozilla/5.0 "))) << qPrintable(origin);
}

namespace {

class PinOf : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("dora"); }
};

TEST(AppManagerServices, DefaultsReadTheAccountAndTheDatabasesCache) {
    AppManagerServices services;
    // Checked first, because the pin is empty only as long as no provider has been installed.
    EXPECT_EQ(services.currentUserPin(), QString());
    UserPinProvider::install(std::make_shared<PinOf>());
    EXPECT_EQ(services.currentUserPin(), QStringLiteral("dora"));

    EXPECT_TRUE(services.cachedTeamInfoModel().empty());
    QVTeamInfoModel::registerForArchiving();
    auto team = std::make_shared<QVTeamInfoModel>();
    team->setCompanyId(41);
    services.saveTeamInfoModelToCached({team});
    const auto cached = services.cachedTeamInfoModel();
    ASSERT_EQ(cached.size(), 1u);
    // Compared by company id and not by pointer, so the check holds whether or not the cache hands
    // back the same object.
    EXPECT_EQ(services.companyIdOf(*cached.front()), 41);

    // The manager made over the defaults takes that cache's first element.
    AppManager manager(nullptr);
    ASSERT_NE(manager.teamInfo(), nullptr);
    EXPECT_EQ(manager.teamInfo()->companyId(), 41);
}

} // namespace

} // namespace appmanagertest
