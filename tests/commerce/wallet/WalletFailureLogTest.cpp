// The failure log and the rule map: an equal failure gives one record and one analytics event,
// a visitor's failures are labelled with the device id and sent to nobody, a purchase without
// a receipt is logged and kept, and known rules leave the rule map's file as it is.

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

#include "tests/commerce/wallet/WalletTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace walletfailurelogtest {

namespace {

using namespace wallettest;

const QString kRecharge = QStringLiteral("/pay/recharge");

// Picks the failure events out of everything the analytics client recorded, in the order they were
// recorded, so unrelated events do not disturb the counts.
QList<platform::AnalyticsClient::Record> failureEvents() {
    QList<platform::AnalyticsClient::Record> found;
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        if (record.name == QLatin1String(WalletKitFailureLog::kAnalyticsEvent)) {
            found.append(record);
        }
    }
    return found;
}

// The one place that builds the path, so the tests below look at the very file the observer
// writes.
QString ruleMapPath() {
    return QDir(platform::Paths::applicationSupportRoot())
        .filePath(QString::fromLatin1(WalletKitObserver::kRuleMapFile));
}

// Adds nothing to WalletCase; it gives these tests a suite name of their own.
class WalletFailureLogTest : public WalletCase {};

} // namespace

TEST_F(WalletFailureLogTest, AnEqualFailureIsLoggedOnceAndAVisitorsIsSentToNobody) {
    // Fixes the network state, because the record contains a text about it that is compared word
    // for word below.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    // Both the purchase's recharge and the retry get code 20, so the two failures are equal.
    ASSERT_TRUE(server_.store.queueFault({{QStringLiteral("path"), kRecharge},
                                          {QStringLiteral("kind"), QStringLiteral("code")},
                                          {QStringLiteral("code"), QStringLiteral("20")},
                                          {QStringLiteral("times"), QStringLiteral("2")}}));
    observer().buyRXCoin(sixRule());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.recharges().size() == 1; }, 20000));
    // The retry has to wait until the observer is done with the first recharge; the request count
    // alone says just that the server has seen it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observer().isRecharging(); }, 15000));
    observer().refreshTransactions();
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.recharges().size() == 2; }, 20000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !observer().isRecharging(); }, 15000));
    ASSERT_TRUE(drain());
    // A second record or a late report would turn up during this pause.
    settle(1000);

    const QVariantList log = WalletKitFailureLog::entries();
    // Two recharges failed with the same code for the same transaction, and one record remains.
    ASSERT_EQ(log.size(), 1);
    const QVariantMap record = log[0].toMap();
    // value(0) gives a null pointer for an empty list instead of reading past its end, and the
    // assertion below stops the test before it is used.
    const platform::store::TransactionPtr kept = WalletServer::unfinished().value(0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(record.value(QStringLiteral("rx-api")).toLongLong(), 20);
    EXPECT_EQ(record.value(QStringLiteral("transactionID")).toString(),
              kept->transactionIdentifier());
    EXPECT_EQ(record.value(QStringLiteral("productID")).toString(),
              QString::fromLatin1(kSixProduct));
    // The record holds the receipt's length, not its content.
    EXPECT_EQ(record.value(QStringLiteral("receipt")).toLongLong(),
              kept->transactionReceipt().size());
    EXPECT_EQ(record.value(QStringLiteral("transactionError")).toString(),
              QStringLiteral("no error"));
    // The date is turned to UTC first because the +0000 in the format is plain text and is not
    // computed from the date's own zone.
    EXPECT_EQ(
        record.value(QStringLiteral("transactionDate")).toString(),
        kept->transactionDate().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
    EXPECT_EQ(record.value(QStringLiteral("network")).toString(),
              QStringLiteral("qv_server is reachable. \nrx_server is reachable. \nvia Wi-Fi"));
    // Kept on disk as in memory.
    EXPECT_EQ(platform::PropertyList::readFile(WalletKitFailureLog::filePath()).toList(), log);

    const auto events = failureEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].label, ZODOdevUtils::uuid());
    // The event carries the same fields as the log record.
    EXPECT_EQ(events[0].attributes, record);
    // The failure of a logged-in user does produce a feedback report; with nobody logged in the
    // log and the event are the whole trace.
    EXPECT_TRUE(server_.store.feedback().isEmpty());
    // The override sits in a shared object, so it is taken off again for the tests that follow.
    platform::Reachability::shared().setOverride(std::nullopt);
}

TEST_F(WalletFailureLogTest, ThePreviousRunsLogKeepsEqualFailuresOut) {
    // A failure can be logged without a transaction; its transactionID is then the text "null".
    WalletKitLogFailedTransaction(nullptr, {{QStringLiteral("qv-api-error"), QStringLiteral("x")}});
    ASSERT_TRUE(drain());
    ASSERT_EQ(WalletKitFailureLog::entries().size(), 1);
    EXPECT_EQ(WalletKitFailureLog::entries()[0].toMap().value(QStringLiteral("transactionID")),
              QStringLiteral("null"));
    // Drops the log held in memory, as a restart of the app would. What the next calls compare
    // with has to come from the file, which is why the queue was drained before this.
    WalletKitFailureLog::resetShared();
    WalletKitLogFailedTransaction(nullptr, {{QStringLiteral("qv-api-error"), QStringLiteral("x")}});
    // Differs from the logged failure in one value, which is enough to make it a new one.
    WalletKitLogFailedTransaction(nullptr, {{QStringLiteral("qv-api-error"), QStringLiteral("y")}});
    ASSERT_TRUE(drain());
    // The first x is logged, the x after the reset is recognised, and y is new: two records and
    // two events from three calls.
    EXPECT_EQ(WalletKitFailureLog::entries().size(), 2);
    EXPECT_EQ(failureEvents().size(), 2);
}

TEST_F(WalletFailureLogTest, APurchaseWithoutReceiptIsLoggedAndKept) {
    // The script applies to the next payment, so it has to be set before the purchase starts.
    ASSERT_TRUE(server_.storeKit.scriptNextPayment(QStringLiteral("no_receipt")));
    observer().buyRXCoin(sixRule());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            drain();
            return WalletKitFailureLog::entries().size() == 1;
        },
        20000));
    const QVariantMap record = WalletKitFailureLog::entries()[0].toMap();
    EXPECT_EQ(record.value(QStringLiteral("receipt")).toLongLong(), 0);
    // No receipt means no recharge was sent, so there is no reply code to record, and the receipt
    // length is 0.
    EXPECT_FALSE(record.contains(QStringLiteral("rx-api")));
    EXPECT_TRUE(server_.recharges().isEmpty());
    // The transaction stays unfinished, so the purchase can still be taken up later.
    EXPECT_EQ(WalletServer::unfinished().size(), 1);
    EXPECT_FALSE(platform::ProgressHud::isVisible());
}

TEST_F(WalletFailureLogTest, KnownRulesLeaveTheRuleMapFileAsItIs) {
    // Made on first use with an empty map: it fetches the rules once and writes them.
    observer();
    // The file's existence is the sign that the first fetch was answered and written; drain is
    // called in each poll to let the write finish.
    ASSERT_TRUE(testsupport::waitUntil(
        [] {
            drain();
            return QFileInfo::exists(ruleMapPath());
        },
        15000));
    // The map goes from product id to rule id, and the rule id is kept as text.
    const QVariantMap seeded{{QStringLiteral("kora_6"), QStringLiteral("1")},
                             {QStringLiteral("kora_30"), QStringLiteral("2")},
                             {QStringLiteral("kora_98"), QStringLiteral("3")}};
    EXPECT_EQ(platform::PropertyList::readFile(ruleMapPath()).toMap(), seeded);

    // A time far enough back that any write, which sets the present time, is clearly visible.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    const auto stamp = [&] {
        // ReadWrite opens the file without emptying it, and setFileTime needs it open. A failed
        // assertion leaves the lambda, not the test.
        QFile file(ruleMapPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const auto untouched = [&] {
        // Compared in whole seconds, as a file system may store times less finely than QDateTime
        // holds them.
        return QFileInfo(ruleMapPath()).lastModified().toSecsSinceEpoch() == old.toSecsSinceEpoch();
    };
    stamp();
    // The first rule is in the map already with the same id, 2. The second has no product id, so
    // there is no key to file it under.
    const QVariantList knownRules{
        QVariantMap{{QStringLiteral("id"), 2},
                    {QStringLiteral("app_store_product_id"), QStringLiteral("kora_30")}},
        QVariantMap{{QStringLiteral("id"), 4}}};
    struct Case {
        const char* what;
        QVariantMap reply;
    };
    for (const Case& c :
         {Case{"known rules", {{QStringLiteral("rules"), knownRules}}},
          Case{"empty rules", {{QStringLiteral("rules"), QVariantList()}}},
          Case{"no rules", {{QStringLiteral("balance"), 3}}},
          Case{"rules not a list", {{QStringLiteral("rules"), QStringLiteral("x")}}}}) {
        observer().handleRXPayRules(c.reply);
        // A write would be queued work, so it must have had its chance before the file's time is
        // read.
        ASSERT_TRUE(drain());
        EXPECT_TRUE(untouched()) << c.what;
    }
    // An empty or missing list does not clear the map: the three seeded entries are still there.
    EXPECT_EQ(observer().rxPayRuleIDsInfo().size(), 3);

    // A new rule and a changed one: merged, the file written whole.
    observer().handleRXPayRules(
        {{QStringLiteral("rules"),
          QVariantList{
              QVariantMap{{QStringLiteral("id"), 7},
                          {QStringLiteral("app_store_product_id"), QStringLiteral("kora_6")}},
              QVariantMap{{QStringLiteral("id"), 8},
                          {QStringLiteral("app_store_product_id"), QStringLiteral("kora_1")}}}}});
    ASSERT_TRUE(drain());
    EXPECT_FALSE(untouched());
    // kora_6 changes from 1 to 7 and kora_1 is added with 8, while kora_30 and kora_98 stay
    // although the reply does not list them: four entries in the end.
    QVariantMap merged = seeded;
    merged.insert(QStringLiteral("kora_6"), QStringLiteral("7"));
    merged.insert(QStringLiteral("kora_1"), QStringLiteral("8"));
    EXPECT_EQ(platform::PropertyList::readFile(ruleMapPath()).toMap(), merged);
}

} // namespace walletfailurelogtest
