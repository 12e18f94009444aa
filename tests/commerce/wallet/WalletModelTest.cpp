// The top-up rule read from a rules entry, and the texts of a rule row: amounts and bonuses
// read and subtracted as doubles.

#include "src/commerce/payment/WalletRule.h"
#include "src/commerce/payment/WalletSimpleCell.h"

#include "platform/core/Json.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace walletmodeltest {

namespace {

// Goes through the app's own JSON parser, so numbers, texts and nulls reach WalletRule in the
// types a server reply would give them.
WalletRule ruleOf(const char* json) {
    return WalletRule(platform::Json::parseObject(QByteArray(json)).value);
}

} // namespace

TEST(WalletRuleTest, ReadsAnEntryAndDefaultsWhatIsMissing) {
    struct Case {
        const char* entry;
        qint64 id;
        double cost;
        double got;
        const char* product;
        // Tells a null description from one that was sent with text.
        bool nullDescription;
    };
    // The entries cover a full rule, numbers sent as text ("12" gives 12, "6.5" gives 6.5),
    // explicit nulls, an empty object, and amounts that need double precision: near 300000
    // neighbouring single-precision values are 0.03125 apart, too coarse for .99 or .07.
    const Case cases[] = {
        {R"({"id":3,"app_store_product_id":"kora_98","cost_amount":98,"got_amount":108,)"
         R"("description":"98元得108Kora币"})",
         3, 98, 108, "kora_98", false},
        {R"({"id":"12","cost_amount":"6.5","got_amount":6.5,"app_store_product_id":"p"})", 12, 6.5,
         6.5, "p", true},
        {R"({"id":null,"cost_amount":null,"description":null,"app_store_product_id":null})", 0, 0,
         0, "", true},
        {R"({})", 0, 0, 0, "", true},
        {R"({"id":4,"cost_amount":299999.99,"got_amount":300000.07})", 4, 299999.99, 300000.07, "",
         true},
    };
    for (const Case& c : cases) {
        const WalletRule rule = ruleOf(c.entry);
        EXPECT_EQ(rule.ruleID(), c.id) << c.entry;
        // The text form follows the number, so a missing id gives "0" and not an empty string.
        EXPECT_EQ(rule.ruleIDString(), QString::number(c.id)) << c.entry;
        EXPECT_DOUBLE_EQ(rule.costAmount(), c.cost) << c.entry;
        EXPECT_DOUBLE_EQ(rule.gotAmount(), c.got) << c.entry;
        // A null and an empty QString compare equal, so either passes where no product was sent.
        EXPECT_EQ(rule.iapProductID(), QString::fromLatin1(c.product)) << c.entry;
        EXPECT_EQ(rule.description().isNull(), c.nullDescription) << c.entry;
        const WalletRule copy = rule;
        EXPECT_EQ(copy.ruleID(), rule.ruleID());
        EXPECT_EQ(copy.iapProductID(), rule.iapProductID());
        EXPECT_EQ(copy.description(), rule.description());
    }
}

TEST(WalletSimpleCellTest, ShowsTheAmountTheBonusAndThePrice) {
    struct Case {
        const char* entry;
        const char* title;
        const char* price;
    };
    // The title shows the cost with two decimals, and the bonus is got minus cost: 108 - 98 gives
    // 10, 7 - 6 gives 1. With 6 and 6 the difference is 0 and the bracket is left out.
    const Case cases[] = {
        {R"({"cost_amount":6,"got_amount":6})", "6.00Kora币", "¥6.00"},
        {R"({"cost_amount":6,"got_amount":7})", "6.00Kora币（送1Kora币）", "¥6.00"},
        {R"({"cost_amount":98,"got_amount":108})", "98.00Kora币（送10Kora币）", "¥98.00"},
        // In single precision the amount would read 299999.98.
        {R"({"cost_amount":299999.99,"got_amount":300009.99})", "299999.99Kora币（送10Kora币）",
         "¥299999.99"},
    };
    // One cell serves every case, like a reused table row, so updateRule has to replace both texts
    // of the rule before.
    WalletSimpleCell cell;
    EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("walletCell"));
    for (const Case& c : cases) {
        cell.updateRule(ruleOf(c.entry));
        // The expected texts hold characters outside Latin-1, so they are read as UTF-8.
        EXPECT_EQ(cell.textLabel()->text(), QString::fromUtf8(c.title)) << c.entry;
        EXPECT_EQ(cell.detailTextLabel()->text(), QString::fromUtf8(c.price)) << c.entry;
    }
}

} // namespace walletmodeltest
