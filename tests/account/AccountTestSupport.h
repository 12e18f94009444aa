#pragma once
// What the session tests share: the store server on loopback, the account services recording
// what a login asks of the subsystems not built yet, the login events in the order they came,
// and helpers that log the seeded accounts in on either road.

#include "src/account/AccountNotifications.h"
#include "src/account/AccountServices.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/app/QVConfigManager.h"
#include "src/login-protocol/UQLoginServiceBase.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/crypto/Keychain.h"
#include "platform/net/CookieStore.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace accounttest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Seeded accounts of the store server.
inline constexpr char kPlainUser[] = "plainuser";
inline constexpr char kPlainPassword[] = "plain-1234";
inline constexpr char kRiskyUser[] = "riskyuser";
inline constexpr char kRiskyPassword[] = "risky-1234";
inline constexpr char kPictureUser[] = "pictureuser";
inline constexpr char kPhoneUser[] = "phoneuser";
inline constexpr char kPhonePassword[] = "phone-1234";

// Records each call a login makes on the services, by name, in order; answers the profile
// request with `profile` when one is set.
class RecordingServices : public AccountServices {
public:
    QStringList calls;
    std::optional<QVariantMap> profile;
    std::optional<qint64> userID;
    std::vector<std::shared_ptr<BookModel>> downloads;

    void syncAnonymousCartItems() override { calls << QStringLiteral("syncAnonymousCartItems"); }
    void reloadAllCartItems() override { calls << QStringLiteral("reloadAllCartItems"); }
    void addDownloadTask(const std::shared_ptr<BookModel>& book) override {
        calls << QStringLiteral("addDownloadTask");
        downloads.push_back(book);
    }
    void requestRXUserID(UserIDAnswer learned) override {
        calls << QStringLiteral("requestRXUserID");
        if (userID) {
            learned(*userID);
        }
    }
    void requestRXUserPublic(const QString& userPin, ProfileAnswer loaded) override {
        calls << QStringLiteral("requestRXUserPublic:") + userPin;
        if (profile) {
            loaded(*profile);
        }
    }
    void requestbindThumbOrders() override { calls << QStringLiteral("requestbindThumbOrders"); }
    void syncZestCard(CardSyncAnswer, CardSyncAnswer) override {
        calls << QStringLiteral("syncZestCard");
    }
    void updateTimelineNotification() override {
        calls << QStringLiteral("updateTimelineNotification");
    }
};

// The login events, in the order they were posted.
struct LoginEvent {
    QString name;
    QVariantMap userInfo;
};

class LoginEvents {
public:
    LoginEvents() {
        for (const char* name :
             {QVMsgUserLoginSuccess, QVMsgUserLoginFailed, QVMsgUserLoginCallback,
              QVMsgUserChangeUserInfoLogined, QVMsgUserChangeUserisKreLineUser}) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                text(name), nullptr, [this](const platform::Notification& notification) {
                    events.push_back({notification.name, notification.userInfo});
                }));
        }
    }

    // The names of the events, in order.
    QStringList names() const {
        QStringList found;
        for (const LoginEvent& event : events) {
            found << event.name;
        }
        return found;
    }
    // The names of the login events alone (outcomes and callbacks), in order.
    QStringList loginNames() const {
        QStringList found;
        for (const LoginEvent& event : events) {
            if (event.name == text(QVMsgUserLoginSuccess) ||
                event.name == text(QVMsgUserLoginFailed) ||
                event.name == text(QVMsgUserLoginCallback)) {
                found << event.name;
            }
        }
        return found;
    }
    // The last outcome (success or failure), "" when none.
    QString lastOutcome() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == text(QVMsgUserLoginSuccess) || it->name == text(QVMsgUserLoginFailed)) {
                return it->name;
            }
        }
        return {};
    }
    // The first outcome (success or failure) from event `index` on, "" when none.
    QString firstOutcomeFrom(std::size_t index) const {
        for (std::size_t at = index; at < events.size(); ++at) {
            if (events[at].name == text(QVMsgUserLoginSuccess) ||
                events[at].name == text(QVMsgUserLoginFailed)) {
                return events[at].name;
            }
        }
        return {};
    }
    // The details of the last QVMsgUserLoginCallback; empty when none.
    QVariantMap lastCallback() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == text(QVMsgUserLoginCallback)) {
                return it->userInfo;
            }
        }
        return {};
    }
    int count(const char* name) const { return names().count(text(name)); }
    // Outcomes: successes and failures.
    int outcomes() const { return count(QVMsgUserLoginSuccess) + count(QVMsgUserLoginFailed); }

    std::vector<LoginEvent> events;

private:
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
};

class AccountServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::CookieStore::shared().deleteAllCookies();
        services_ = std::make_shared<RecordingServices>();
        AccountServices::install(services_);
    }

    void TearDown() override {
        // Exchanges of the login client wait for the main thread: let them end here.
        EXPECT_TRUE(testsupport::waitUntil(
            [] { return UQLoginServiceBase::exchangesInFlight() == 0; }, 20000));
        platform::CookieStore::shared().deleteAllCookies();
    }

    static UserManager& manager() { return UserManager::sharedUserManager(); }

    // Chooses the road of new logins on both sides: the server's switch and the app's.
    void useJointLogin(bool on) {
        ASSERT_TRUE(server_.setSwitch(QStringLiteral("joint_login"), on ? 1 : 0));
        AppManager::sharedManager().setISOpenJointLogin(on);
    }

    static QVUserModel account(const char* name, const char* password) {
        QVUserModel user;
        user.setUserName(text(name));
        user.setPassword(text(password));
        return user;
    }

    // Waits until `count` outcomes have been posted.
    bool waitForOutcomes(int count = 1) {
        return testsupport::waitUntil([&] { return events_.outcomes() >= count; }, 15000);
    }

    // Logs `name` in on the road the switch chooses now and waits for the outcome of this
    // attempt: the first success or failure posted after it started, whatever other events
    // (the profile's QVMsgUserChangeUserInfoLogined, a late outcome) come around it.
    void logIn(const char* name, const char* password) {
        const std::size_t before = events_.events.size();
        if (AppManager::sharedManager().iSOpenJointLogin()) {
            manager().jointLoginWithUser(account(name, password));
        } else {
            manager().loginWithUser(account(name, password));
        }
        QString outcome;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                outcome = events_.firstOutcomeFrom(before);
                return !outcome.isEmpty();
            },
            15000));
        ASSERT_EQ(outcome, text(QVMsgUserLoginSuccess)) << events_.names().join(u',').toStdString();
    }

    // The gateway functions, login-service commands ("2/6") and other paths the server
    // answered, oldest first.
    QStringList requests() {
        QStringList found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            const QString function = map.value(QStringLiteral("functionId")).toString();
            const QString command = map.value(QStringLiteral("command")).toString();
            found << (!function.isEmpty()  ? function
                      : !command.isEmpty() ? command
                                           : map.value(QStringLiteral("path")).toString());
        }
        return found;
    }

    // The logged requests of gateway function `function`, but for those refused for want of
    // a session key (the client negotiates one and sends them again).
    QList<QVariantMap> logged(const QString& function) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() == function &&
                map.value(QStringLiteral("code")).toString() != u"8") {
                found.append(map);
            }
        }
        return found;
    }

    static QString savedPassword(const char* name) {
        const platform::KeychainResult item =
            platform::Keychain::shared().read(text(UserManager::kKeychainService), text(name));
        return item ? QString::fromUtf8(item.data()) : QString();
    }

    static void savePassword(const char* name, const char* password) {
        platform::Keychain::shared().add(text(UserManager::kKeychainService), text(name),
                                         QByteArray(password));
    }

    static std::optional<QNetworkCookie> loginCookie(const char* name) {
        return UserManager::getCookieByCookiesForURL(UserManager::loginCookieURL(), text(name));
    }

    testsupport::StoreServer server_;
    std::shared_ptr<RecordingServices> services_;
    LoginEvents events_;
};

} // namespace accounttest
