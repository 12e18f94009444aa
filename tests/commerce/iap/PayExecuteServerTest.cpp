// The order service's "checkPayExecute" on the store server: what it trusts of a receipt, and
// that it grants a purchase once, to one requester. The requests go through the app's own
// receipt check with bodies made here.

#include "tests/commerce/iap/IAPTestSupport.h"

#include "src/net/ServerAddresses.h"

#include "platform/core/Json.h"
#include "platform/net/CookieStore.h"

namespace payexecuteservertest {

namespace {

using namespace iaptest;
using testsupport::StoreKitLoopback;

// The verifier's reports, the last one kept.
struct Answer : VerifyIAPTransactionDelegate {
    // Both callbacks set this flag, so send can wait on it whichever way the check ends. The field
    // after it tells the two ends apart: true when the service's answer was accepted as one, false
    // for a failure with a text.
    bool came = false;
    bool finished = false;
    QVariantMap success;
    QVariantMap refused;
    QVariantMap paramError;
    QString error;

    // A map the verifier leaves out is stored as an empty one. Tests of this file therefore read
    // "nothing granted" from isEmpty() and cannot tell an absent map from an empty one.
    void verifyIAPTransactionFinished(VerifyIAPTransaction&,
                                      const QList<platform::store::TransactionPtr>&,
                                      const std::optional<QVariantMap>& ok,
                                      const std::optional<QVariantMap>& no,
                                      const std::optional<QVariantMap>& param) override {
        came = finished = true;
        success = ok.value_or(QVariantMap());
        refused = no.value_or(QVariantMap());
        paramError = param.value_or(QVariantMap());
    }
    void verifyIAPTransactionFailed(VerifyIAPTransaction&, const QString& text) override {
        came = true;
        finished = false;
        error = text;
    }
};

class PayExecuteServerTest : public IAPTest {
protected:
    // A receipt the provider signed for those values, Base64.
    QString receipt(const QString& transaction, const QString& product,
                    const QString& original = {}) const {
        // The receipt is signed for the account the store currently has, so every receipt of one
        // test belongs to the same store account, whoever is logged in to the app.
        testsupport::StoreServer::Fields fields{{QStringLiteral("transaction"), transaction},
                                                {QStringLiteral("product"), product},
                                                {QStringLiteral("account"), store_->account()}};
        // An ordinary purchase sends no "original" field at all. With it, the receipt is that of a
        // restore: its own id in "transaction", the first purchase's id in "original".
        if (!original.isEmpty()) {
            fields.append({QStringLiteral("original"), original});
        }
        const auto reply = server_.hook("POST", QStringLiteral("/storekit/receipt"), fields);
        EXPECT_TRUE(reply.ok());
        return reply.json.value(QStringLiteral("receipt")).toString();
    }

    static QVariantMap entry(const QString& transaction, const QString& receiptData,
                             const QString& product) {
        return {{QStringLiteral("transactionId"), transaction},
                {QStringLiteral("receipt-data"), receiptData},
                {QStringLiteral("product-id"), product}};
    }

    // Sends the entries as the app does and waits for the answer.
    Answer send(const QVariantList& entries) {
        // The verifier gets a pointer to this local, so the answer is declared first and outlives
        // the verifier when both go out of scope.
        Answer answer;
        VerifyIAPTransaction verifier;
        verifier.setDelegate(&answer);
        verifier.verifyTransactionWithParams(
            {{QStringLiteral("TheSkus"), entries}, {QStringLiteral("PlatFormId"), 4}});
        // The result of the wait is not used. After 15 seconds without a report the expectation
        // below records the failure and the answer goes back with finished still false.
        testsupport::waitUntil([&] { return answer.came; }, 15000);
        EXPECT_TRUE(answer.came);
        return answer;
    }

    int cardCount() const {
        // A failed call gives -1, not 0, so a test that expects no cards cannot pass just because
        // the list could not be read.
        const auto reply = gateway(QStringLiteral("myReadCard"), ServerAddresses::cardService());
        return reply ? int(reply->value(QStringLiteral("readCardList")).toList().size()) : -1;
    }
    // Counts the reader's book orders of today, with -1 for a failed call as in cardCount.
    int todaysBooks() const {
        const auto reply =
            gateway(QStringLiteral("todayBuyedEbookOrderList"), ServerAddresses::gateway());
        return reply ? int(reply->value(QStringLiteral("resultList")).toList().size()) : -1;
    }
};

TEST_F(PayExecuteServerTest, OnlyAReceiptOfTheEntrysOwnPurchaseIsAccepted) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    const QString card = QString::fromLatin1(StoreKitLoopback::kCardProduct);
    const QString good = receipt(QStringLiteral("T-100"), card);
    const QByteArray bytes = QByteArray::fromBase64(good.toLatin1());
    QByteArray altered = bytes;
    // One bit of the middle byte is flipped, for 200 bytes the one at index 100. The length stays
    // the same and the result is encoded again, so the text still decodes as Base64 and the
    // refusal must come from the content.
    altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 0x01);
    const QString alteredText = QString::fromLatin1(altered.toBase64());
    // The book is really on sale, so the receipt made for it below is a valid one, merely for a
    // product other than the entry claims.
    const qint64 book = addBook(QStringLiteral("别的商品"));
    struct Case {
        const char* name;
        QVariantMap entry;
    };
    // Each entry claims the card product, which is why the loop can look for the refusal under
    // that one key. In the last case the receipt says T-103 restores T-102, and the entry names
    // T-103 where the first purchase's id is wanted.
    const Case refusedCases[] = {
        {"altered", entry(QStringLiteral("T-100"), alteredText, card)},
        {"of another product",
         entry(QStringLiteral("T-101"),
               receipt(QStringLiteral("T-101"), StoreKitLoopback::bookProduct(book)), card)},
        {"of another transaction", entry(QStringLiteral("T-999"), good, card)},
        {"a restore named by its own id",
         entry(QStringLiteral("T-103"),
               receipt(QStringLiteral("T-103"), card, QStringLiteral("T-102")), card)},
    };
    for (const Case& c : refusedCases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send({c.entry});
        // A refused receipt is still an answer of the service: the verifier reports it as
        // finished, with the product in the refused map instead of the success map.
        ASSERT_TRUE(answer.finished) << answer.error.toStdString();
        EXPECT_TRUE(answer.success.isEmpty());
        ASSERT_TRUE(answer.refused.contains(card));
        EXPECT_TRUE(answer.refused.value(card)
                        .toMap()
                        .value(QStringLiteral("msg"))
                        .toString()
                        .startsWith(QStringLiteral("失败")));
    }
    // Four refusals have gone by, and none of them may have left a card behind.
    EXPECT_EQ(cardCount(), 0);

    // The good one, then its restore named by the first purchase: granted once.
    Answer answer = send({entry(QStringLiteral("T-100"), good, card)});
    ASSERT_TRUE(answer.finished);
    EXPECT_EQ(answer.success.keys(), QStringList{card});
    // The receipt is T-104 with T-100 as its original, and the entry names T-100. The service
    // answers success again, but the count below stays at 1 because that purchase has been granted
    // already.
    answer = send({entry(QStringLiteral("T-100"),
                         receipt(QStringLiteral("T-104"), card, QStringLiteral("T-100")), card)});
    EXPECT_EQ(answer.success.keys(), QStringList{card});
    EXPECT_EQ(cardCount(), 1);
    // A product nobody sells, or a top-up's (whose id ends in a number too), grants nothing.
    const QString products[] = {QStringLiteral("zozuru_book_987654321"),
                                QString::fromLatin1(StoreKitLoopback::kTopUpProduct),
                                QStringLiteral("other_%1").arg(book)};
    for (const QString& product : products) {
        SCOPED_TRACE(product.toStdString());
        // The id is made from the product, as in "P-zozuru_book_987654321", so each round is a new
        // transaction. Receipt and entry agree on both values, which leaves the product as the one
        // reason to turn it down.
        const QString id = QStringLiteral("P-") + product;
        answer = send({entry(id, receipt(id, product), product)});
        EXPECT_TRUE(answer.success.isEmpty());
        EXPECT_TRUE(answer.paramError.contains(product));
    }
    // No book was granted by the trailing number, and the card count is still the 1 from the good
    // purchase above.
    EXPECT_EQ(todaysBooks(), 0);
    EXPECT_EQ(cardCount(), 1);
}

TEST_F(PayExecuteServerTest, APurchaseBelongsToTheFirstRequesterAlone) {
    const qint64 book = addBook(QStringLiteral("一次"));
    const QString product = StoreKitLoopback::bookProduct(book);
    const QVariantMap purchase =
        entry(QStringLiteral("B-1"), receipt(QStringLiteral("B-1"), product), product);
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    // The same entry is sent twice and succeeds twice, so an app that lost the first answer can
    // ask again. The list then shows one order, not two.
    EXPECT_EQ(send({purchase}).success.keys(), QStringList{product});
    EXPECT_EQ(send({purchase}).success.keys(), QStringList{product});
    EXPECT_EQ(todaysBooks(), 1);

    // Anybody else on the same store account (here this device as a visitor) is refused.
    platform::CookieStore::shared().deleteAllCookies();
    // With the cookies gone the request no longer carries the reader's login, while entry and
    // receipt are the very ones accepted before. The refusal comes as a finished answer, under the
    // product's id.
    const Answer other = send({purchase});
    EXPECT_TRUE(other.finished);
    EXPECT_TRUE(other.success.isEmpty());
    EXPECT_TRUE(other.refused.contains(product));
    // The login went with the cookies, so the reader has to log in again before the list of
    // today's orders can be read.
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    EXPECT_EQ(todaysBooks(), 1);
}

TEST_F(PayExecuteServerTest, ABodyOutOfShapeAnswersOneAndChangesNothing) {
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    const QString card = QString::fromLatin1(StoreKitLoopback::kCardProduct);
    const QString good = receipt(QStringLiteral("M-1"), card);
    struct Case {
        const char* name;
        QVariantList entries;
    };
    // The second case puts the good M-1 beside an entry that cannot be decoded. One bad entry
    // fails the whole body, and the good one beside it is not granted either.
    const Case cases[] = {
        {"no entries", {}},
        {"Base64 that does not decode",
         {entry(QStringLiteral("M-1"), good, card),
          entry(QStringLiteral("M-2"), QStringLiteral("@@@"), card)}},
        {"an entry without its receipt",
         {QVariantMap{{QStringLiteral("transactionId"), QStringLiteral("M-1")}}}},
        {"an entry that is no object", {QStringLiteral("M-1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.entries);
        EXPECT_FALSE(answer.finished);
        // For a failure the error text is the service's reply, so it can be parsed as JSON. The
        // code is compared as the text "1", not as a number.
        const QVariantMap reply = platform::Json::parseObject(answer.error.toUtf8()).value;
        EXPECT_EQ(reply.value(QStringLiteral("code")), QVariant(QStringLiteral("1")));
    }
    EXPECT_EQ(cardCount(), 0);
    // The code of an answer is the text "0".
    const Answer accepted = send({entry(QStringLiteral("M-1"), good, card)});
    EXPECT_TRUE(accepted.finished);
    EXPECT_EQ(cardCount(), 1);
}

} // namespace

} // namespace payexecuteservertest
