// The in-app purchase provider: signed receipts that hold only as issued and only under the
// data folder's own key, payments charged once per payment id, and bodies it refuses.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace storeservertest {
namespace {

// Bodies start as maps and become JSON only here, so a case can alter a single field of a good
// body first.
QByteArray json(const QVariantMap& object) {
    return platform::Json::serialize(object).value;
}

// Purchases go through provider(), which posts JSON to the fixture's server as an app would.
// Receipts are read through hook() on a server passed in, so a test can put the same receipt
// before two servers with different keys.
class StoreProviderTest : public StoreServerTest {
protected:
    // The path is joined straight after "/storekit/", so it is given without a leading slash.
    static Answer provider(const char* path, const QVariantMap& body) {
        return post(QByteArray("/storekit/") + path, json(body), {}, "application/json");
    }
    // A purchase of `product` by `account` with the payment id `payment`.
    static Answer pay(const QString& account, const QString& product, const QString& payment) {
        // The quantity is fixed at 1, as two units are refused. Since a repeated payment id brings
        // back the earlier transaction, a test that wants a second purchase has to pass a new id.
        return provider("payments", {{QStringLiteral("account"), account},
                                     {QStringLiteral("product"), product},
                                     {QStringLiteral("quantity"), 1},
                                     {QStringLiteral("payment"), payment}});
    }
    // A refused payment has no transaction and gives an empty map, whose fields then read as
    // empty.
    static QVariantMap transactionOf(const Answer& answer) {
        return answer.json.value(QStringLiteral("transaction")).toMap();
    }
    // What the server reads of a Base64 receipt; empty when it does not hold.
    static QVariantMap verify(const testsupport::StoreServer& on, const QByteArray& base64) {
        const auto reply = on.hook("POST", QStringLiteral("/storekit/verify"),
                                   {{QStringLiteral("receipt"), QString::fromLatin1(base64)}});
        return reply.ok() ? reply.json : QVariantMap();
    }
    // Leaves the receipt in the Base64 form in which verify() takes it; a test that wants to alter
    // it decodes it first.
    static QByteArray receiptBase64(const Answer& answer) {
        return transactionOf(answer).value(QStringLiteral("receipt")).toString().toLatin1();
    }
};

TEST_F(StoreProviderTest, AReceiptHoldsOnlyAsTheProviderSignedIt) {
    const Answer paid =
        pay(QStringLiteral("acct-r"), QStringLiteral("kora_6"), QStringLiteral("r1"));
    ASSERT_EQ(paid.status, 200);
    const QByteArray base64 = receiptBase64(paid);
    const QByteArray receipt = QByteArray::fromBase64(base64);
    const QList<QByteArray> parts = receipt.split('.');
    // There are two layers: standard Base64 around the whole receipt, and inside it three parts
    // joined by dots. Part 1 is the payload and part 2 the signature, both of which the cases
    // below exchange or alter.
    ASSERT_EQ(parts.size(), 3);

    const QVariantMap read = verify(server(), base64);
    EXPECT_EQ(read.value(QStringLiteral("transaction")),
              transactionOf(paid).value(QStringLiteral("id")));
    // For a first purchase the original transaction is the transaction itself, so both fields
    // carry the same id.
    EXPECT_EQ(read.value(QStringLiteral("original")),
              transactionOf(paid).value(QStringLiteral("id")));
    EXPECT_EQ(read.value(QStringLiteral("product")).toString(), QStringLiteral("kora_6"));
    EXPECT_EQ(read.value(QStringLiteral("account")).toString(), QStringLiteral("acct-r"));
    EXPECT_EQ(read.value(QStringLiteral("at")).toLongLong(),
              transactionOf(paid).value(QStringLiteral("date")).toLongLong());

    // The payload with another product (a dearer rule) under the same signature.
    const auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    // The encoding needs both options, the decoding only the alphabet, as fromBase64 copes with
    // absent padding.
    QByteArray payload = QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding);
    // Nothing but the product's name changes. The payload is encoded again in the same form and
    // the other two parts stay, so the signature is what no longer fits.
    payload.replace("kora_6", "kora_98");
    const QByteArray otherProduct =
        parts.at(0) + '.' + payload.toBase64(base64Url) + '.' + parts.at(2);
    QByteArray flipped = receipt;
    // Takes the last character but one, because the last of unpadded Base64 can hold bits that are
    // dropped in decoding, and a change there might leave the same signature. An "A" becomes "B"
    // and anything else "A", so the character is sure to differ.
    flipped[flipped.size() - 2] = flipped.at(flipped.size() - 2) == 'A' ? 'B' : 'A';
    // Same account and product but a new payment id, which makes a second, genuine signature for a
    // different payload.
    const Answer other =
        pay(QStringLiteral("acct-r"), QStringLiteral("kora_6"), QStringLiteral("r2"));
    const QList<QByteArray> otherParts = QByteArray::fromBase64(receiptBase64(other)).split('.');
    const QByteArray swappedSignature = parts.at(0) + '.' + parts.at(1) + '.' + otherParts.at(2);
    // The "=" stands between the payload and its dot. A lenient decoder would read the same
    // payload, so this case shows that the receipt must be written exactly as issued.
    const QByteArray padded = parts.at(0) + '.' + parts.at(1) + "=." + parts.at(2);

    // A receipt the provider of another data folder signed: a folder of its own, seeded anew,
    // so the provider makes another key.
    QTemporaryDir strangerData;
    ASSERT_TRUE(strangerData.isValid());
    testsupport::StoreServer::Options own;
    own.dataFolder = strangerData.path();
    own.setEnvironment = false;
    // Declared after its folder and so destroyed before it: the server is gone when the folder is
    // removed.
    testsupport::StoreServer stranger(own);
    ASSERT_TRUE(stranger.isRunning());
    // Asks for the same transaction, product and account as in the genuine receipt, so that the
    // key is what sets the two apart.
    const auto foreign = stranger.hook(
        "POST", QStringLiteral("/storekit/receipt"),
        {{QStringLiteral("transaction"), read.value(QStringLiteral("transaction")).toString()},
         {QStringLiteral("product"), QStringLiteral("kora_6")},
         {QStringLiteral("account"), QStringLiteral("acct-r")}});
    ASSERT_TRUE(foreign.ok());

    struct Case {
        const char* name;
        QByteArray base64;
    };
    // Each entry is encoded in the outer Base64 again except for "not Base64", so most of the
    // cases get past that layer and must fail on what is inside.
    const std::vector<Case> refused{
        {"another product under the same signature", otherProduct.toBase64()},
        {"one signature byte changed", flipped.toBase64()},
        {"another receipt's signature", swappedSignature.toBase64()},
        {"the payload written with padding", padded.toBase64()},
        {"the bytes cut short", receipt.left(receipt.size() - 10).toBase64()},
        {"signed by another provider",
         foreign.json.value(QStringLiteral("receipt")).toString().toLatin1()},
        {"not Base64", "not*base64!"},
        {"Base64 of something else", QByteArray("{\"tid\":\"1\"}").toBase64()},
        {"empty", {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // verify() gives an empty map when the server refuses, so emptiness is the refusal.
        EXPECT_TRUE(verify(server(), c.base64).isEmpty());
    }
    // The stranger's own receipt holds with the stranger.
    EXPECT_FALSE(
        verify(stranger, foreign.json.value(QStringLiteral("receipt")).toString().toLatin1())
            .isEmpty());
}

TEST_F(StoreProviderTest, TheKeyIsMadeOnceOwnerOnlyAndOutlivesARestart) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    testsupport::StoreServer::Options options;
    options.dataFolder = data.path();
    options.setEnvironment = false;
    // Stands outside the block because the receipt has to outlive the server that signed it.
    QByteArray issued;
    {
        // The block ends this server before the next one starts on the same folder. The second can
        // then know the key only from the disk.
        testsupport::StoreServer first(options);
        ASSERT_TRUE(first.isRunning()) << first.startError().toStdString();
        const auto reply = first.hook("POST", QStringLiteral("/storekit/receipt"),
                                      {{QStringLiteral("transaction"), QStringLiteral("77")},
                                       {QStringLiteral("product"), QStringLiteral("kora_30")},
                                       {QStringLiteral("account"), QStringLiteral("acct-k")}});
        ASSERT_TRUE(reply.ok());
        issued = reply.json.value(QStringLiteral("receipt")).toString().toLatin1();
        // Stopped by hand so that a failed stop shows up as a failure of the test.
        EXPECT_TRUE(first.stop());
    }
    const QString keyPath = data.filePath(QStringLiteral("provider-ed25519-key.pem"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // testFlags wants both owner bits set, while the next check fails if even one of the six group
    // and other bits is. A file with mode 0600 passes both.
    EXPECT_TRUE(
        QFile::permissions(keyPath).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(QFile::permissions(keyPath) & others);
    testsupport::StoreServer again(options);
    ASSERT_TRUE(again.isRunning());
    // A server that had made a new key would treat this receipt as a stranger's and refuse it, as
    // in the test above.
    const QVariantMap read = verify(again, issued);
    EXPECT_EQ(read.value(QStringLiteral("transaction")).toString(), QStringLiteral("77"));
    EXPECT_EQ(read.value(QStringLiteral("original")).toString(), QStringLiteral("77"));
    EXPECT_EQ(read.value(QStringLiteral("product")).toString(), QStringLiteral("kora_30"));
}

TEST_F(StoreProviderTest, APaymentIdIsChargedOnceAndOnlyItsAccountFinishesIt) {
    const QString account = QStringLiteral("acct-once");
    // The account, the product and the payment id "p" are the same in both calls, as when an app
    // repeats a payment whose answer it did not receive.
    const Answer first =
        pay(account, QStringLiteral("zozuru_card90_30104683"), QStringLiteral("p"));
    const Answer again =
        pay(account, QStringLiteral("zozuru_card90_30104683"), QStringLiteral("p"));
    ASSERT_EQ(first.json.value(QStringLiteral("state")).toString(), QStringLiteral("purchased"));
    // The repeat is answered with the first transaction; it is neither an error nor a new
    // purchase.
    EXPECT_EQ(transactionOf(again).value(QStringLiteral("id")),
              transactionOf(first).value(QStringLiteral("id")));
    const auto purchases = server().hook("GET", QStringLiteral("/storekit/purchases"),
                                         {{QStringLiteral("account"), account}});
    // The total charged to the account, as text. Charged twice, it would be 90.00.
    EXPECT_EQ(purchases.json.value(QStringLiteral("charged")).toString(), QStringLiteral("45.00"));

    const QString id = transactionOf(first).value(QStringLiteral("id")).toString();
    // The transaction id is right and only the account is wrong, so the refusal is due to the
    // account.
    const Answer foreign = provider("finish", {{QStringLiteral("account"), QStringLiteral("x")},
                                               {QStringLiteral("transaction"), id}});
    EXPECT_FALSE(foreign.json.value(QStringLiteral("finished")).toBool());
    const Answer listed = provider("undelivered", {{QStringLiteral("account"), account}});
    // Still waiting for delivery, so the stranger's attempt changed nothing.
    ASSERT_EQ(listed.json.value(QStringLiteral("transactions")).toList().size(), 1);
    EXPECT_TRUE(provider("finish", {{QStringLiteral("account"), account},
                                    {QStringLiteral("transaction"), id}})
                    .json.value(QStringLiteral("finished"))
                    .toBool());
    // The same request as before now answers false: a transaction can be finished once, and an app
    // that repeats the call learns that there was nothing left to do.
    EXPECT_FALSE(provider("finish", {{QStringLiteral("account"), account},
                                     {QStringLiteral("transaction"), id}})
                     .json.value(QStringLiteral("finished"))
                     .toBool());
    // Finishing is what takes a transaction off this list; until then it is offered again on each
    // request.
    EXPECT_TRUE(provider("undelivered", {{QStringLiteral("account"), account}})
                    .json.value(QStringLiteral("transactions"))
                    .toList()
                    .isEmpty());
}

TEST_F(StoreProviderTest, BodiesItCannotReadAreRefusedAndChargeNothing) {
    // A body that lacks nothing. The cases alter one field each, so every refusal has one cause,
    // and the payment id "b1" is used for no purchase elsewhere in these tests.
    const QVariantMap good{{QStringLiteral("account"), QStringLiteral("acct-bad")},
                           {QStringLiteral("product"), QStringLiteral("kora_6")},
                           {QStringLiteral("quantity"), 1},
                           {QStringLiteral("payment"), QStringLiteral("b1")}};
    struct Case {
        const char* name;
        QByteArray body;
    };
    // The first is a form body sent under the JSON content type. The account 7 shows that the type
    // of a field counts and not just its presence.
    const std::vector<Case> cases{
        {"not JSON", "account=acct-bad&product=kora_6"},
        {"no account", json(withValue(good, "account", QVariant()))},
        {"an account that is no text", json(withValue(good, "account", 7))},
        {"two units", json(withValue(good, "quantity", 2))},
        {"no payment id", json(withValue(good, "payment", QVariant()))},
        {"no product", json(withValue(good, "product", QVariant()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = post("/storekit/payments", c.body, {}, "application/json");
        // The provider refuses with HTTP status 400 and a text in "error", so an app can tell a
        // refusal without reading a code from the body.
        EXPECT_EQ(answer.status, 400);
        EXPECT_FALSE(answer.json.value(QStringLiteral("error")).toString().isEmpty());
    }
    // Asks for the account that most of the cases name, so a purchase recorded in spite of the
    // refusal would be listed here.
    const auto purchases = server().hook("GET", QStringLiteral("/storekit/purchases"),
                                         {{QStringLiteral("account"), QStringLiteral("acct-bad")}});
    EXPECT_TRUE(purchases.json.value(QStringLiteral("purchases")).toList().isEmpty());
    // A single text in "products" is refused with the same 400 as an unreadable payment.
    EXPECT_EQ(provider("products", {{QStringLiteral("products"), QStringLiteral("kora_6")}}).status,
              400);
}

} // namespace
} // namespace storeservertest
