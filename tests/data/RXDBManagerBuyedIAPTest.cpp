// Verified store purchase records (table buyed_iap), one per book, for every account.

#include "tests/data/DataTestSupport.h"

#include "src/data/IAPModel.h"

#include <gtest/gtest.h>

namespace rxdbmanagerbuyediaptest {

using namespace datatest;

namespace {

// Stores purchase records and reads them back, checking that a book keeps a single buyed_iap row
// and that its values return unchanged. The tests build records with purchase(), hand them to
// addBuyedIAPWithIAPModel and read them through iapModelWithBookID or allBuyedIAPs. Row counts
// cover the whole table, so a test needs to start with it empty.
std::shared_ptr<IAPModel> purchase(const QString& bookID, const QString& transaction, double date) {
    auto model = std::make_shared<IAPModel>();
    model->bookID = bookID;
    model->transactionID = transaction;
    model->transactionDate = date;
    return model;
}

} // namespace

TEST(RXDBManagerBuyedIAP, ASecondRecordOfABookReplacesTheTransaction) {
    manager().addBuyedIAPWithIAPModel(purchase(QStringLiteral("30001"), QStringLiteral("t1"), 1e9));
    manager().addBuyedIAPWithIAPModel(
        purchase(QStringLiteral("30001"), QStringLiteral("t2"), 1.5e9));
    // The count tells replacing from adding: with two rows for 30001 the lookup below could still
    // return t2.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM buyed_iap")), 1);
    const auto stored = manager().iapModelWithBookID(QStringLiteral("30001"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bookID, QStringLiteral("30001"));
    EXPECT_EQ(stored->transactionID, QStringLiteral("t2"));
    EXPECT_DOUBLE_EQ(stored->transactionDate, 1.5e9);
}

TEST(RXDBManagerBuyedIAP, FractionalSecondsReadBackUnchanged) {
    // The value ending in .123456 has no exact binary form, so a detour through rounded text or
    // whole milliseconds would change it.
    const double dates[] = {1700000000.25, 1700000000.123456, 0.5};
    int n = 0;
    for (const double date : dates) {
        const QString id = QString::number(++n);
        manager().addBuyedIAPWithIAPModel(purchase(id, QStringLiteral("t"), date));
        const auto stored = manager().iapModelWithBookID(id);
        ASSERT_TRUE(stored);
        // Compared with exact equality, not a tolerance, because the stored double must come back
        // bit for bit.
        EXPECT_EQ(stored->transactionDate, date);
    }
}

TEST(RXDBManagerBuyedIAP, ListsEveryRecordAndAnswersNothingForUnknownBooks) {
    EXPECT_TRUE(manager().allBuyedIAPs().empty());
    EXPECT_FALSE(manager().iapModelWithBookID(QStringLiteral("1")));
    // A null model must be ignored without leaving a row; the size of 2 below proves it.
    manager().addBuyedIAPWithIAPModel(nullptr);
    manager().addBuyedIAPWithIAPModel(purchase(QStringLiteral("1"), QStringLiteral("a"), 10));
    manager().addBuyedIAPWithIAPModel(purchase(QStringLiteral("2"), QStringLiteral("b"), 20));
    const auto all = manager().allBuyedIAPs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->transactionID, QStringLiteral("a"));
    EXPECT_EQ(all[1]->transactionID, QStringLiteral("b"));
    EXPECT_FALSE(manager().iapModelWithBookID(QStringLiteral("3")));
}

} // namespace rxdbmanagerbuyediaptest
