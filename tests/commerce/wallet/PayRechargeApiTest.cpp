// The store server's "/pay/recharge": the rule's own amount credited once per provider
// transaction; a repeat from the same wallet answered without crediting; and an altered
// receipt, a receipt of another product, a restored one, a transaction credited to another
// wallet, malformed Base64 and unknown rules refused without changing any balance.

#include "src/net/NetError.h"
#include "src/net/ZODOdevCommunityClient.h"

#include "platform/crypto/Base64.h"

#include "tests/commerce/wallet/WalletTestSupport.h"

namespace payrechargeapitest {

namespace {

using namespace wallettest;

// The outcome of one recharge call. The success callback writes "0" itself; a failure carries the
// error's number as text. An empty code means that neither callback ran before the wait ended.
struct Answer {
    QString code; // "0" on success
    QVariantMap reply;
};

class PayRechargeApiTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no case is tried without a server.
    void SetUp() override { ASSERT_TRUE(server_.isRunning()); }

    // A receipt the provider signed for that purchase, Base64.
    QString receipt(const QString& transaction, const QString& product,
                    const QString& original = {}) {
        // The account is the same in each receipt, so the cases differ only in transaction,
        // product and original.
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("transaction"), transaction},
            {QStringLiteral("product"), product},
            {QStringLiteral("account"), QStringLiteral("acct")}};
        // Without an original the field is left out, not sent empty. Only the restored case passes
        // one: transaction 900004 with original 900001.
        if (!original.isEmpty()) {
            fields.append({QStringLiteral("original"), original});
        }
        const auto reply = server_.store.hook("POST", QStringLiteral("/storekit/receipt"), fields);
        EXPECT_TRUE(reply.ok());
        return reply.json.value(QStringLiteral("receipt")).toString();
    }
    // POSTs "/pay/recharge" as this app does, for the device wallet `device`.
    Answer recharge(const QVariantMap& fields, const QString& device) {
        QVariantMap sent = fields;
        sent.insert(QStringLiteral("device_id"), device);
        // Serves as both result and done flag: it stays empty until one of the callbacks fills it.
        std::optional<Answer> answer;
        ZODOdevCommunityClient::defaultClient().POST(
            QStringLiteral("/pay/recharge"), sent,
            [&](const QVariant& reply) {
                answer = Answer{QStringLiteral("0"), reply.toMap()};
            },
            [&](const NetError& error, const QVariant& reply) {
                answer = Answer{QString::number(error.code), reply.toMap()};
            });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }, 15000));
        // After a timeout this gives an empty code, which matches no expected one, so the case
        // fails without reading an empty optional.
        return answer.value_or(Answer{});
    }
    // Asks the server through its test hook, so balances are checked apart from what the recharge
    // reply claims.
    QVariantMap wallet(const QString& device) {
        return server_.store
            .hook("GET", QStringLiteral("/pay/wallet"), {{QStringLiteral("device_id"), device}})
            .json;
    }

    WalletServer server_;
};

// Flips the lowest bit of the last byte and encodes again. The result is still well-formed Base64
// of the same length, so the case meets the receipt check (45) and not the malformed-data answer
// (1).
QString altered(const QString& base64) {
    QByteArray bytes = platform::Base64::decode(base64).value_or(QByteArray());
    // With no bytes, size() - 1 would index -1; input that cannot be decoded also ends up here as
    // empty.
    if (!bytes.isEmpty()) {
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
    }
    return platform::Base64::encode(bytes);
}

} // namespace

TEST_F(PayRechargeApiTest, CreditsTheRulesAmountOncePerTransactionAndRefusesTheRest) {
    const QString mine = QStringLiteral("wallet-device-a");
    const QString other = QStringLiteral("wallet-device-b");
    // Both receipts are kept in variables because several cases send the identical one again.
    const QString first = receipt(QStringLiteral("900001"), QStringLiteral("kora_30"));
    const QString sixes = receipt(QStringLiteral("900002"), QStringLiteral("kora_6"));
    struct Case {
        const char* what;
        QVariantMap fields;
        QString device;
        const char* code;
        // It is the running total, and it holds for `mine` even when the case is sent from
        // `other`.
        double balance; // of `mine` afterwards
    };
    // An invalid QVariant leaves rule_id out of the request altogether, which is how "no rule"
    // differs from the unknown rule 99.
    const auto fields = [](const QVariant& rule, const QString& data) {
        QVariantMap map{{QStringLiteral("receipt_data"), data}};
        if (rule.isValid()) {
            map.insert(QStringLiteral("rule_id"), rule);
        }
        return map;
    };
    // The order matters, since the cases share one server and its balances: 0 + 32 = 32, unchanged
    // through the refusals, then + 6 = 38. Receipts 900003 and 900004 are made while this table is
    // built, before the first recharge.
    const Case cases[] = {
        {"a first purchase: the rule's 32", fields(2, first), mine, "0", 32},
        {"the same again from the same wallet: answered, not credited", fields(2, first), mine, "0",
         32},
        {"the same from another wallet", fields(2, first), other, "47", 32},
        {"an altered receipt",
         fields(2, altered(receipt(QStringLiteral("900003"), QStringLiteral("kora_30")))), mine,
         "45", 32},
        {"a receipt of another product", fields(2, sixes), mine, "46", 32},
        {"a restored receipt",
         fields(2, receipt(QStringLiteral("900004"), QStringLiteral("kora_30"),
                           QStringLiteral("900001"))),
         mine, "45", 32},
        {"malformed Base64", fields(2, QStringLiteral("@@not base64@@")), mine, "1", 32},
        {"an unknown rule", fields(99, sixes), mine, "1", 32},
        {"no rule", fields(QVariant(), sixes), mine, "1", 32},
        {"no receipt", QVariantMap{{QStringLiteral("rule_id"), 1}}, mine, "1", 32},
        // The receipts refused above were not spent: the kora_6 one still credits its rule.
        {"the other product under its own rule", fields(1, sixes), mine, "0", 38},
    };
    for (const Case& c : cases) {
        const Answer answer = recharge(c.fields, c.device);
        EXPECT_EQ(answer.code, QString::fromLatin1(c.code)) << c.what;
        // A refusal's reply is not checked for a balance. The cases expecting "0" are all sent
        // from `mine`, so the expected total fits their replies.
        if (answer.code == u"0") {
            EXPECT_DOUBLE_EQ(answer.reply.value(QStringLiteral("balance")).toDouble(), c.balance)
                << c.what;
        }
        EXPECT_DOUBLE_EQ(wallet(mine).value(QStringLiteral("balance")).toDouble(), c.balance)
            << c.what;
        EXPECT_DOUBLE_EQ(wallet(other).value(QStringLiteral("balance")).toDouble(), 0) << c.what;
    }
    // Three cases answer "0" but the count is 2, because the repeated purchase is not recorded as
    // another recharge.
    EXPECT_EQ(wallet(mine).value(QStringLiteral("recharges")).toInt(), 2);
    EXPECT_EQ(wallet(other).value(QStringLiteral("recharges")).toInt(), 0);
}

} // namespace payrechargeapitest
