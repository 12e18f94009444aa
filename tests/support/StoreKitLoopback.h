#pragma once
// The in-app purchase store (platform/sdk/store) pointed at the provider of a store server on
// loopback, for tests of the layer and of the app's purchases. While it lives the payment
// queue is fresh, pays through the server's "/storekit" routes over HTTPS (the server's test
// authority is trusted through ZOZURU_CA_CERT, which StoreServer sets), pays with its own
// store account, and every payment sheet is answered "购买" (or as answerSheets() says)
// without a person. It scripts the provider's next payments and reads what it charged
// through the server's test hooks. When it goes the queue is dropped (its file stays in the
// case's app home) and the layer's seams are put back.
//
// Header-only: the programs that use it link the store layer (the app links it).

#include "platform/sdk/store/PaymentQueue.h"
#include "platform/sdk/store/StoreAccount.h"
#include "tests/support/StoreServer.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

#include <memory>

namespace testsupport {

class StoreKitLoopback {
public:
    using SheetAnswer = platform::store::PaymentQueue::SheetAnswer;

    // Products the server's provider sells: a top-up rule's, a subscription card's, and a
    // catalogue book's by its id.
    static constexpr char kTopUpProduct[] = "kora_6";
    static constexpr char kCardProduct[] = "zozuru_card30_30104683";
    static QString bookProduct(qint64 bookId) {
        return QStringLiteral("zozuru_book_") + QString::number(bookId);
    }

    // The layer's provider base on the server's HTTPS root.
    static QUrl providerBase(const StoreServer& server) {
        QUrl url = server.httpsUrl();
        url.setPath(QStringLiteral("/storekit"));
        return url;
    }

    explicit StoreKitLoopback(const StoreServer& server,
                              const QString& account = QStringLiteral("store-account-1"))
        : server_(server)
        , sheets_(std::make_shared<int>(0)) {
        platform::store::PaymentQueue::reset();
        platform::store::PaymentQueue::setProviderBase(providerBase(server));
        platform::store::PaymentQueue::setCanMakePaymentsForTesting(true);
        platform::store::StoreAccount::setIdentifierForTesting(account);
        answerSheets(SheetAnswer::Buy);
    }

    ~StoreKitLoopback() {
        platform::store::PaymentQueue::reset();
        platform::store::PaymentQueue::setProviderBase(QUrl());
        platform::store::PaymentQueue::setSheetResponderForTesting(nullptr);
        platform::store::PaymentQueue::setCanMakePaymentsForTesting(true);
    }

    StoreKitLoopback(const StoreKitLoopback&) = delete;
    StoreKitLoopback& operator=(const StoreKitLoopback&) = delete;

    // Every sheet from now on is answered so.
    void answerSheets(SheetAnswer answer) {
        const std::shared_ptr<int> sheets = sheets_;
        platform::store::PaymentQueue::setSheetResponderForTesting(
            [sheets, answer](const platform::store::Payment&) {
                ++*sheets;
                return answer;
            });
    }
    // How many sheets were answered.
    int sheetsShown() const { return *sheets_; }

    QString account() const { return platform::store::StoreAccount::identifier(); }

    // What the provider's next payment does: "declined" (with `code` and `message`),
    // "deferred" (approved by approveDeferred()), "held" (no answer until the server's
    // releaseHeld()), "dropped" (charged, then the connection closed without an answer),
    // "no_receipt" (purchased, without a receipt). Scripts queue up, one per payment.
    bool scriptNextPayment(const QString& outcome, int code = 0,
                           const QString& message = {}) const {
        StoreServer::Fields fields{{QStringLiteral("outcome"), outcome}};
        if (outcome == u"declined") {
            fields.append({QStringLiteral("code"), QString::number(code)});
        }
        if (!message.isEmpty()) {
            fields.append({QStringLiteral("message"), message});
        }
        return server_.hook("POST", QStringLiteral("/storekit/next-payment"), fields).ok();
    }
    // Charges the account's deferred payments; answers how many, or -1.
    int approveDeferred() const {
        const auto reply = server_.hook("POST", QStringLiteral("/storekit/approve"),
                                        {{QStringLiteral("account"), account()}});
        return reply.ok() ? reply.json.value(QStringLiteral("approved")).toInt() : -1;
    }
    // A purchase the account made before (delivered when `finished`); its transaction id, or
    // empty.
    QString addEarlierPurchase(const QString& product, bool finished) const {
        const auto reply = server_.hook(
            "POST", QStringLiteral("/storekit/purchase"),
            {{QStringLiteral("account"), account()},
             {QStringLiteral("product"), product},
             {QStringLiteral("finished"), finished ? QStringLiteral("1") : QStringLiteral("0")}});
        return reply.ok() ? reply.json.value(QStringLiteral("transaction")).toString() : QString();
    }
    // The account's purchases on the provider (maps with "transaction", "product", "payment",
    // "price", "state", "finished"), oldest first.
    QVariantList purchases() const {
        return server_
            .hook("GET", QStringLiteral("/storekit/purchases"),
                  {{QStringLiteral("account"), account()}})
            .json.value(QStringLiteral("purchases"))
            .toList();
    }
    // What the account paid in all, as decimal text ("6.00").
    QString charged() const {
        return server_
            .hook("GET", QStringLiteral("/storekit/purchases"),
                  {{QStringLiteral("account"), account()}})
            .json.value(QStringLiteral("charged"))
            .toString();
    }

private:
    const StoreServer& server_;
    std::shared_ptr<int> sheets_;
};

} // namespace testsupport
