// The receipt check's side of "checkPayExecute" against the store server: which replies count
// as the service's answer, the failure texts, and that a second batch replaces the first. The
// replies the service itself gives are in the purchase tests; here the server's fault queue
// answers in its place.

#include "src/commerce/payment/VerifyIAPTransaction.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <vector>

namespace verifyiaptransactiontest {

namespace {

using platform::store::PaymentTransaction;
using platform::store::TransactionPtr;

// Latin-1 turns each byte into one character, so this is for ASCII names. Chinese text in this
// file goes through QStringLiteral.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Every outcome the verifier reported, with the batch it held during the call.
struct Outcomes : VerifyIAPTransactionDelegate {
    struct Outcome {
        bool finished = false;
        QList<TransactionPtr> transactions;
        // Read from the verifier inside the callback, so a test can prove that the batch is let go
        // after the report and not before it.
        QList<TransactionPtr> held;
        // The three maps stay optional here, because a map missing from the reply and an empty one
        // are different results for these tests.
        std::optional<QVariantMap> success;
        std::optional<QVariantMap> refused;
        std::optional<QVariantMap> paramError;
        QString error;
    };
    // Reports in the order they came. A test either clears the list before a new batch or goes on
    // counting and reads the next index.
    std::vector<Outcome> seen;

    void verifyIAPTransactionFinished(VerifyIAPTransaction& verifier,
                                      const QList<TransactionPtr>& transactions,
                                      const std::optional<QVariantMap>& success,
                                      const std::optional<QVariantMap>& refused,
                                      const std::optional<QVariantMap>& paramError) override {
        // The values are given by position and must follow the order of Outcome's fields. The last
        // one is the error, empty for a finished batch.
        seen.push_back({true,
                        transactions,
                        verifier.verifyingTransactions(),
                        success,
                        refused,
                        paramError,
                        {}});
    }
    void verifyIAPTransactionFailed(VerifyIAPTransaction& verifier, const QString& error) override {
        // A failure is reported without transactions, so the batch it concerns can be seen in held
        // alone.
        seen.push_back({false, {}, verifier.verifyingTransactions(), {}, {}, {}, error});
    }
    // Returns false when 15 seconds pass first. More reports than asked for also satisfy it, so a
    // test that wants exactly one checks the size itself afterwards.
    bool waitFor(std::size_t count) {
        return testsupport::waitUntil([&] { return seen.size() >= count; }, 15000);
    }
};

class VerifyIAPTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        verifier_.setDelegate(&outcomes_);
    }

    // The next reply of "checkPayExecute" is this JSON text.
    void answer(const QString& body, int times = 1) {
        // The queued text is sent in place of the service's own reply, for as many calls as times
        // says. A failed assertion leaves this helper but not the calling test, which runs on with
        // the failure recorded.
        ASSERT_TRUE(server_.queueFault({{key("function"), key(VerifyIAPTransaction::kFunctionId)},
                                        {key("kind"), key("body")},
                                        {key("body"), body},
                                        {key("times"), QString::number(times)}}));
    }

    // The bodies of the "checkPayExecute" calls the server saw.
    QList<QVariantMap> sentBodies() const {
        QList<QVariantMap> bodies;
        // The log holds other calls too, so it is filtered by function id. The bodies keep the
        // order in which the server logged them.
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(key("functionId")).toString() == key(VerifyIAPTransaction::kFunctionId)) {
                bodies.append(map.value(key("body")).toMap());
            }
        }
        return bodies;
    }

    // Each transaction is an object of its own, and shared pointers compare by address. Two
    // batches of the same size are therefore unequal, and an equal list means the very same
    // transactions.
    static QList<TransactionPtr> batchOf(int count) {
        QList<TransactionPtr> batch;
        for (int index = 0; index < count; ++index) {
            batch.append(std::make_shared<PaymentTransaction>());
        }
        return batch;
    }

    // Members are destroyed in reverse order: the verifier goes first, while the delegate it
    // points to and the server it talks to still exist.
    testsupport::StoreServer server_;
    Outcomes outcomes_;
    VerifyIAPTransaction verifier_;
};

TEST_F(VerifyIAPTransactionTest, OnlyTheTextZeroIsTheServicesAnswer) {
    // The text before the padding, {"code":0,"pad":", has 17 characters and the closing quote and
    // brace are 2, so 17 + 121 + 2 makes exactly 140. The last case puts one more x in front and
    // reaches 141, which costs it the closing brace.
    const QString padding(121, QLatin1Char('x'));
    struct Case {
        const char* name;
        QString reply;
        bool finished;
        QString error; // for a failure
    };
    // The numeric 0 fails even with a success map beside it: the code has to be the text "0". For
    // a failure the error is the reply's own text, cut after 140 characters.
    const Case cases[] = {
        {"maps",
         QStringLiteral(R"({"code":"0","successMap":{"a_1":{}},"checkErrorMap":)"
                        R"({"a_2":{"msg":"不行"}},"paramErrorMap":{"a_3":{}}})"),
         true,
         {}},
        {"no maps", QStringLiteral(R"({"code":"0"})"), true, {}},
        {"the number 0", QStringLiteral(R"({"code":0,"successMap":{"a_1":{}}})"), false,
         QStringLiteral(R"({"code":0,"successMap":{"a_1":{}}})")},
        {"an empty code", QStringLiteral(R"({"code":""})"), false,
         QStringLiteral(R"({"code":""})")},
        {"140 characters stay whole", QStringLiteral(R"({"code":0,"pad":")") + padding + u"\"}",
         false, QStringLiteral(R"({"code":0,"pad":")") + padding + u"\"}"},
        {"141 are cut to 140", QStringLiteral(R"({"code":0,"pad":"x)") + padding + u"\"}", false,
         QString(QStringLiteral(R"({"code":0,"pad":"x)") + padding + u"\"}").left(140)},
    };
    // Index 4 is the case meant to sit right on the limit. If its text or the padding is edited,
    // this stops the test before it checks the wrong length.
    ASSERT_EQ(cases[4].error.size(), 140);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's report has to go, or waitFor(1) would return at once and the checks
        // would read the old outcome.
        outcomes_.seen.clear();
        answer(c.reply);
        const QList<TransactionPtr> batch = batchOf(2);
        verifier_.startVerifyTransactionWithTransactions(batch);
        // The batch is the verifier's as soon as the start call returns, before any reply has been
        // handled.
        EXPECT_EQ(verifier_.verifyingTransactions(), batch);
        ASSERT_TRUE(outcomes_.waitFor(1));
        const Outcomes::Outcome& outcome = outcomes_.seen[0];
        EXPECT_EQ(outcome.finished, c.finished);
        // The batch is the verifier's during the call and released after it.
        EXPECT_EQ(outcome.held, batch);
        EXPECT_TRUE(verifier_.verifyingTransactions().isEmpty());
        if (c.finished) {
            EXPECT_EQ(outcome.transactions, batch);
        } else {
            EXPECT_EQ(outcome.error, c.error);
        }
    }
    // The maps of the first reply, each absent in the second.
    answer(QStringLiteral(R"({"code":"0","successMap":{"a_1":{"n":1}},"checkErrorMap":)"
                          R"({"a_2":{"msg":"不行"}},"paramErrorMap":{"a_3":{}}})"));
    outcomes_.seen.clear();
    verifier_.startVerifyTransactionWithTransactions(batchOf(1));
    ASSERT_TRUE(outcomes_.waitFor(1));
    // The maps are dereferenced below, which is undefined for an empty optional, so their presence
    // is asserted and not merely expected.
    ASSERT_TRUE(outcomes_.seen[0].success && outcomes_.seen[0].refused &&
                outcomes_.seen[0].paramError);
    EXPECT_EQ(outcomes_.seen[0].success->keys(), QStringList{QStringLiteral("a_1")});
    EXPECT_EQ(outcomes_.seen[0].refused->value(QStringLiteral("a_2")).toMap().value(key("msg")),
              QStringLiteral("不行"));
    EXPECT_EQ(outcomes_.seen[0].paramError->keys(), QStringList{QStringLiteral("a_3")});
    answer(QStringLiteral(R"({"code":"0"})"));
    outcomes_.seen.clear();
    verifier_.startVerifyTransactionWithTransactions(batchOf(1));
    ASSERT_TRUE(outcomes_.waitFor(1));
    // A reply with the code alone must leave all three maps absent. One that is present but empty
    // would make this fail.
    EXPECT_FALSE(outcomes_.seen[0].success || outcomes_.seen[0].refused ||
                 outcomes_.seen[0].paramError);
}

TEST_F(VerifyIAPTransactionTest, AnotherCodeOrNoReplyFailsTheBatch) {
    // A refused call carries the reply's text; a connection dropped three times has no reply.
    answer(QStringLiteral(R"({"code":"5","message":"拒绝","successMap":{"a_1":{}}})"));
    // The reply has a success map, yet its code is not "0": the batch fails and the map reaches
    // the delegate as part of the error text only.
    verifier_.startVerifyTransactionWithTransactions(batchOf(1));
    ASSERT_TRUE(outcomes_.waitFor(1));
    EXPECT_FALSE(outcomes_.seen[0].finished);
    EXPECT_EQ(outcomes_.seen[0].error,
              QStringLiteral(R"({"code":"5","message":"拒绝","successMap":{"a_1":{}}})"));

    ASSERT_TRUE(server_.queueFault({{key("function"), key(VerifyIAPTransaction::kFunctionId)},
                                    {key("kind"), key("drop")},
                                    // Every attempt, the transport's own retries included.
                                    {key("times"), QStringLiteral("10")}}));
    verifier_.startVerifyTransactionWithTransactions(batchOf(1));
    // The list was not cleared after the first batch, so the second report is awaited as a count
    // of 2 and read at index 1.
    ASSERT_TRUE(outcomes_.waitFor(2));
    EXPECT_FALSE(outcomes_.seen[1].finished);
    // Without a reply there is no text to pass on, and the verifier reports the fixed word "error"
    // instead.
    EXPECT_EQ(outcomes_.seen[1].error, QStringLiteral("error"));
    EXPECT_EQ(outcomes_.seen[1].held.size(), 1);
}

TEST_F(VerifyIAPTransactionTest, ASecondBatchReplacesTheFirst) {
    // The order of the queue matters: the hold is meant for the first batch's call and the reply
    // queued after it for the second's.
    ASSERT_TRUE(server_.queueFault(
        {{key("function"), key(VerifyIAPTransaction::kFunctionId)}, {key("kind"), key("hold")}}));
    answer(QStringLiteral(R"({"code":"0","successMap":{"a_1":{}}})"));
    const QList<TransactionPtr> first = batchOf(1);
    const QList<TransactionPtr> second = batchOf(2);
    verifier_.startVerifyTransactionWithTransactions(first);
    // The second batch must not start before the server really holds the first call. Otherwise the
    // second call could reach the server first and take the hold itself.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return server_.hook("GET", QStringLiteral("/held")).json.value(key("held")).toInt() > 0;
        },
        15000));
    verifier_.startVerifyTransactionWithTransactions(second);
    ASSERT_TRUE(outcomes_.waitFor(1));
    // The first call is let go only after the second batch has reported. Its late reply then has
    // 300 ms to arrive, and the count below must still be 1.
    server_.releaseHeld();
    // The condition is never true, so this simply lets time pass while events are handled. Its
    // false result is expected.
    testsupport::waitUntil([] { return false; }, 300);
    ASSERT_EQ(outcomes_.seen.size(), 1u);
    EXPECT_TRUE(outcomes_.seen[0].finished);
    EXPECT_EQ(outcomes_.seen[0].transactions, second);
    EXPECT_EQ(outcomes_.seen[0].held, second);

    // Cancelled, a batch reports nothing.
    answer(QStringLiteral(R"({"code":"0"})"));
    verifier_.startVerifyTransactionWithTransactions(first);
    // Cancelled right after the start, before the reply can be handled. After another 300 ms the
    // count is still the 1 from the second batch.
    verifier_.cancelVerify();
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(outcomes_.seen.size(), 1u);
}

TEST_F(VerifyIAPTransactionTest, TheBodyNamesThePlatformAndOneEntryPerTransaction) {
    // Transactions without an id send empty entries; the service answers "1" to those.
    verifier_.startVerifyTransactionWithTransactions(batchOf(2));
    ASSERT_TRUE(outcomes_.waitFor(1));
    EXPECT_FALSE(outcomes_.seen[0].finished);
    const QList<QVariantMap> bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0].value(key("PlatFormId")).toInt(), 4);
    // Two transactions give two empty maps. An entry is kept even when it has nothing to say, so
    // the list is as long as the batch.
    EXPECT_EQ(bodies[0].value(key("TheSkus")).toList(),
              (QVariantList{QVariantMap(), QVariantMap()}));
    // Only the code is looked for, as the rest of the reply's wording is the service's own affair.
    EXPECT_TRUE(outcomes_.seen[0].error.contains(QStringLiteral(R"("code":"1")")))
        << outcomes_.seen[0].error.toStdString();
}

} // namespace

} // namespace verifyiaptransactiontest
