#pragma once
// What the store-product purchase tests share: a logged-out or logged-in app against a store
// server of the case's own whose provider the store layer pays through, a window where the
// manager's dialogs come up, the dialogs and notifications seen, and the server's answers read
// back through the gateway.

#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/VerifyIAPTransaction.h"
#include "src/data/IAPModel.h"
#include "src/data/RXDBManager.h"
#include "src/net/QVHttpRequest.h"
#include "src/ui/QVInfoDialog.h"
#include "src/ui/QVOptionalToastView.h"

#include "app/NKNavigationController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/support/ClockedWait.h"
#include "tests/support/StoreKitLoopback.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace iaptest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Counts the posts of a notification while it lives.
class PostCounter {
public:
    explicit PostCounter(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification&) { ++count; })) {}
    int count = 0;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// A case with its store server (the account tests' fixture: log in with logIn()), the store
// layer paying through the server's provider, and a window for the dialogs.
class IAPTest : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        accounttest::AccountServerTest::SetUp();
        store_ = std::make_unique<testsupport::StoreKitLoopback>(server_);
        window_ = std::make_unique<platform::Window>();
        window_->setRootViewController(new NKNavigationController(new platform::ViewController()));
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        settle();
    }
    void TearDown() override {
        // The manager and the queue go before the case's server and home.
        IAPManager::resetSharedInstance();
        store_.reset();
        window_.reset();
        settle();
        accounttest::AccountServerTest::TearDown();
    }

    static void settle(qint64 ms = 0) {
        testsupport::processEvents();
        if (ms > 0) {
            testsupport::testClock().advance(ms);
        }
        testsupport::processEvents();
    }

    // Waits, moving the test clock on while nothing is on its way, until `done`.
    static bool waitFor(const std::function<bool()>& done) {
        return testsupport::waitUntilWithClock(
            done, [] { testsupport::testClock().advance(IAPManager::kCollectMs); }, 20000);
    }

    // The result dialog on screen, the last one shown.
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window_->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }
    QString dialogTitle() const {
        const QVOptionalToastView* shown = dialog();
        return shown ? shown->title() : QString();
    }
    // Waits for a result dialog and answers its title.
    QString waitForResult() {
        waitFor([&] { return dialog() != nullptr; });
        return dialogTitle();
    }
    // Taps the result dialog's one button ("确定").
    void closeDialog() {
        QVOptionalToastView* shown = dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->cancelButton()->titleForState(platform::Button::StateNormal),
                  text(IAPManager::kOK));
        shown->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settle(1000);
        EXPECT_EQ(dialog(), nullptr);
    }

    static bool waitingShown() { return QVInfoDialog::sharedInstance().isShowing(); }
    static QString waitingText() { return QVInfoDialog::sharedInstance().infoLabel()->text(); }

    static std::vector<std::shared_ptr<IAPModel>> recorded() {
        return RXDBManager::sharedInstance().allBuyedIAPs();
    }

    // The payment queue's unfinished transactions.
    static QList<platform::store::TransactionPtr> unfinished() {
        return platform::store::PaymentQueue::defaultQueue().transactions();
    }

    // The bodies of the "checkPayExecute" calls the server saw.
    QList<QVariantMap> verifications() const {
        QList<QVariantMap> bodies;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QLatin1String(VerifyIAPTransaction::kFunctionId)) {
                bodies.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return bodies;
    }

    // The next answer of "checkPayExecute" is this JSON text.
    void answerVerification(const QString& body) {
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("function"), QString::fromLatin1(VerifyIAPTransaction::kFunctionId)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), body}}));
    }

    // A catalogue book sold by the provider (priced); its id.
    qint64 addBook(const QString& title) {
        const qint64 id = server_.addCatalogueBook(title, QStringLiteral("作者"));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("price"), QStringLiteral("6")}})
                        .ok());
        return id;
    }

    // A gateway function's reply for the app's session, or nothing when it failed.
    static std::optional<QVariantMap> gateway(const QString& function, const QString& base) {
        std::optional<QVariantMap> reply;
        bool done = false;
        const auto request = QVHttpRequest::create();
        request->startRequestWithFunctionId(
            function, QVariantMap(), base,
            [&](const QVariantMap& answer) {
                reply = answer;
                done = true;
            },
            [&](const QVariant&, const NetError&) { done = true; }, {});
        testsupport::waitUntil([&] { return done; }, 15000);
        return reply;
    }

    std::unique_ptr<testsupport::StoreKitLoopback> store_;
    std::unique_ptr<platform::Window> window_;
};

} // namespace iaptest
