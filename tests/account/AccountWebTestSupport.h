#pragma once
// What the tests of the account's web screens share: the store server's root, a key window
// with a navigation to push screens on, waits on the real web engine, the login service's
// request log and QString printing.

#include "src/account/AccountNotifications.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace accountweb {

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
inline constexpr int kLoadWaitMs = 30000;

// The server's HTTPS root without a trailing "/".
inline QString rootOf(const testsupport::StoreServer& server) {
    QString root = server.httpsUrl().toString();
    while (root.endsWith(u'/')) {
        root.chop(1);
    }
    return root;
}

// The login-service commands ("2/12", ...) the server has been sent, in order (not reports).
inline QStringList loginCommands(const testsupport::StoreServer& server) {
    QStringList commands;
    for (const QVariant& entry : server.requestLog()) {
        const QVariantMap call = entry.toMap();
        if (call.value(QStringLiteral("path")).toString() == u"/applogin_v2") {
            commands << call.value(QStringLiteral("command")).toString();
        }
    }
    return commands;
}

// Logs the account in through the login service; true once the session manager says so.
inline bool jointLogin(const QString& name, const QString& password) {
    QVUserModel user;
    user.setUserName(name);
    user.setPassword(password);
    UserManager::sharedUserManager().jointLoginWithUser(user);
    return testsupport::waitUntil([] { return UserManager::sharedUserManager().isLoggedIn(); },
                                  kLoadWaitMs);
}

// What the login service answered a login of the seeded risky account: the callback's code
// (-1 when none came) and the address of the verification page it names ("" when none).
struct RiskyLogin {
    int code = -1;
    QString pageAddress;
};

inline RiskyLogin riskyLogin(const QVUserModel& risky) {
    RiskyLogin answer;
    QVariantMap response;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginCallback), nullptr, [&](const platform::Notification& n) {
            if (answer.code < 0) {
                answer.code = n.userInfo.value(QStringLiteral("code")).toInt();
                response = n.userInfo.value(QStringLiteral("response")).toMap();
            }
        });
    UserManager::sharedUserManager().jointLoginWithUser(risky);
    if (testsupport::waitUntil([&] { return answer.code >= 0; }, kLoadWaitMs)) {
        answer.pageAddress = JointCheckUserViewController::pageAddress(
            response.value(QStringLiteral("jumpUrl")).toString(), UserManager::kLoginServiceAppID,
            response.value(QStringLiteral("jumpToken")).toString(),
            JointCheckUserViewController::PageKind::Risk);
    }
    return answer;
}

// Pumps for a short, bounded while to show that something does NOT happen.
inline void settle(int ms = 300) {
    testsupport::waitUntil([] { return false; }, ms);
}

// A key window whose root navigation starts with a plain screen; screens are pushed on it.
struct Stage {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    // The window takes its root.
    platform::NavigationController* navigation =
        new platform::NavigationController(new platform::ViewController());

    Stage() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    void push(platform::ViewController* screen) {
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    platform::ViewController* top() const { return navigation->topViewController(); }
};

} // namespace accountweb
