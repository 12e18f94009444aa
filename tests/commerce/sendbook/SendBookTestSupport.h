#pragma once
// What the send-a-book tests share: a store server of the program's own with priced books,
// wallets and gift orders, a reader signed in on it (the session cookie and the app's pin),
// and the HUD's last text.

#include "src/data/UserPinProvider.h"

#include "platform/components/ProgressHud.h"

#include "tests/commerce/payment/PaymentTestSupport.h"
#include "tests/support/StoreServer.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace sendbooktest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The app's idea of who is logged in.
struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin_(std::move(pin)) {}
    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return !pin_.isEmpty(); }

private:
    QString pin_;
};

class SendBookServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.store.startError().toStdString();
    }
    void TearDown() override {
        UserPinProvider::install(nullptr);
        platform::ProgressHud::dismiss();
    }

    // `user` is logged in from now on: the app says so and the calls carry the session.
    void logIn(const QString& user) {
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(std::make_shared<Reader>(user));
        const QByteArray session = server_.store.signIn(user);
        ASSERT_FALSE(session.isEmpty());
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(session);
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server_.store.httpsUrl());
    }
    void logOut() {
        platform::CookieStore::shared().deleteAllCookies();
        UserPinProvider::install(std::make_shared<Reader>(QString()));
    }
    // An order of the books by `user` (paid unless `paid` is false; a gift with `gift`);
    // its id.
    qint64 placeOrder(const QString& user, qint64 bookId, bool gift, bool paid = true) {
        const auto reply = server_.store.hook(
            "POST", QStringLiteral("/orders/place"),
            {{QStringLiteral("user_name"), user},
             {QStringLiteral("book_ids"), QString::number(bookId)},
             {QStringLiteral("paid"), paid ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("order_mode"), gift ? QStringLiteral("6") : QStringLiteral("0")}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString().toLongLong();
    }
    // Moves a gift order along: sent state, and its claimer for state 2.
    void setGiftState(qint64 orderId, int sentStatus, const QString& claimer = {}) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("order_id"), QString::number(orderId)},
            {QStringLiteral("sent_status"), QString::number(sentStatus)}};
        if (!claimer.isEmpty()) {
            fields.append({QStringLiteral("claimer"), claimer});
        }
        EXPECT_TRUE(server_.store.hook("POST", QStringLiteral("/orders/gift-state"), fields).ok());
    }
    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    paymenttest::PaymentServer server_;
};

} // namespace sendbooktest
