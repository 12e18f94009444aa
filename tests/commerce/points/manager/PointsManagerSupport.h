#pragma once
// What the points manager's tests share: the store server with the seeded reader
// "plainuser", the app's account and the points and gift managers installed as the app
// installs them, a window for dialogs and the HUD, the HUD texts seen while waiting, the
// points calls the server answered, and the points test hooks.

#include "src/account/UserManager.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/PointsShellManagers.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace pointsmanagertest {

using accounttest::text;

inline constexpr char kReader[] = "plainuser";
inline constexpr char kReaderPassword[] = "plain-1234";
inline constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// The app-wide events of the points manager, by name, with their user information.
class PointsEvents {
public:
    PointsEvents() {
        for (const char* name : {AcountScoreManager::kAddSignViewNotification,
                                 QVMsgListNeedRefershScore, "QVMsgUserChangeZestCard",
                                 "ZOZuru did update timeline notification", "QVMsgUserNeedLogin"}) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                text(name), nullptr, [this](const platform::Notification& notification) {
                    names << notification.name;
                    infos << notification.userInfo;
                }));
        }
    }
    int count(const char* name) const { return names.count(text(name)); }
    void clear() {
        names.clear();
        infos.clear();
    }

    QStringList names;
    QList<QVariantMap> infos;

private:
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens_;
};

class PointsServerTest : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        useJointLogin(false);
        UserManager::installIntoApp();
        AccountServices::install(services_);
        ShellManagers::install(std::make_shared<PointsShellManagers>());
        window_ = std::make_unique<platform::Window>();
        window_->makeKeyAndVisible();
        platform::AnalyticsClient::eventsAndPages().clearRecords();
        AcountScoreManager::sharedInstance();
    }

    void TearDown() override {
        while (QVOptionalToastView* dialog = shownDialog()) {
            dialog->dismiss(false);
            dialog->removeFromSuperview();
            testsupport::processEvents();
        }
        AcountScoreManager::resetSharedInstance();
        ReaderManager::sharedManager().setIsReading(false);
        window_.reset();
        AccountServerTest::TearDown();
    }

    static AcountScoreManager& points() { return AcountScoreManager::sharedInstance(); }

    // Logs the reader in and waits for the login handler's requests to be answered.
    void logInReader() {
        const int unread = calls("getUnread");
        logIn(kReader, kReaderPassword);
        ASSERT_TRUE(
            waitFor([&] { return calls("getUnread") > unread && points().observeTimer(); }));
    }

    // Waits with the test clock moving on while no request is on its way; every HUD text shown
    // meanwhile is kept in `huds`.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
        return testsupport::waitUntilWithClock(
            [&] {
                noteHud();
                return done();
            },
            [this] {
                testsupport::testClock().advance(50);
                noteHud();
            },
            timeoutMs);
    }

    // Waits until the background queues and the HTTP client have stayed idle over a few looks
    // (a background step may still hand work to the main thread after it ends).
    void settleWork() {
        int quiet = 0;
        ASSERT_TRUE(waitFor([&] {
            testsupport::processEvents();
            const bool idle = platform::DispatchQueue::globalQueuesIdle() &&
                              platform::HttpClient::shared().runningCount() == 0 &&
                              platform::HttpClient::shared().queuedCount() == 0;
            quiet = idle ? quiet + 1 : 0;
            return quiet >= 5;
        }));
    }

    // Moves the test clock on by `ms`, with the events in between.
    void advance(qint64 ms) {
        testsupport::processEvents();
        platform::EventInjector::advance(ms);
        testsupport::processEvents();
    }

    // Takes the HUD away and forgets the texts seen.
    void dismissHud() {
        platform::ProgressHud::dismiss();
        advance(1000);
        huds.clear();
    }

    void noteHud() {
        if (platform::ProgressHud::isVisible()) {
            const QString status = platform::ProgressHud::sharedView()->status();
            if (!status.isEmpty() && (huds.isEmpty() || huds.last() != status)) {
                huds << status;
            }
        }
    }

    // How many requests of the function the server answered.
    int calls(const char* function) { return int(logged(text(function)).size()); }

    // The option dialog showing over the window, or nullptr.
    QVOptionalToastView* shownDialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::Window* window : platform::Application::shared().windows()) {
            for (platform::View* view : window->subviews()) {
                if (auto* dialog = qobject_cast<QVOptionalToastView*>(view)) {
                    found = dialog;
                }
            }
        }
        return found;
    }

    void tap(platform::Button* button) {
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
        testsupport::processEvents();
    }

    // The "积分" events recorded, by label.
    static QStringList scoreEvents() {
        QStringList labels;
        for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
            if (record.name == text("积分")) {
                labels << record.label;
            }
        }
        return labels;
    }

    // ---- Points hooks ----
    void setReader(const testsupport::StoreServer::Fields& fields) {
        auto all = fields;
        all.prepend({QStringLiteral("user_name"), text(kReader)});
        const auto reply = server_.hook("POST", QStringLiteral("/points/user"), all);
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    void setRewardTarget(const QVariantMap& target) {
        setReader({{QStringLiteral("reward_target"),
                    target.isEmpty()
                        ? QString()
                        : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(target))
                                                .toJson(QJsonDocument::Compact))}});
    }
    void setServerDay(const QString& day) {
        const auto reply =
            server_.hook("POST", QStringLiteral("/points/day"), {{QStringLiteral("day"), day}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    void addUnread(int kind, const char* desc) {
        const auto reply = server_.hook("POST", QStringLiteral("/points/unread"),
                                        {{QStringLiteral("user_name"), text(kReader)},
                                         {QStringLiteral("detailType"), QString::number(kind)},
                                         {QStringLiteral("fromDesc"), text(desc)}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    QVariantMap readerPoints() {
        return server_
            .hook("GET", QStringLiteral("/points/user"),
                  {{QStringLiteral("user_name"), text(kReader)}})
            .json;
    }
    void queueFault(const char* function, const char* kind,
                    const testsupport::StoreServer::Fields& extra = {}) {
        testsupport::StoreServer::Fields fields{{QStringLiteral("function"), text(function)},
                                                {QStringLiteral("kind"), text(kind)}};
        fields += extra;
        ASSERT_TRUE(server_.queueFault(fields));
    }

    QStringList huds;
    std::unique_ptr<platform::Window> window_;
};

} // namespace pointsmanagertest
