// The record row: its layout by device, a wallet movement (purchase descriptions by number of
// books, signed amounts and colours) and a points record (spent, earned, zero), and the points
// record model read from reply entries.

#include "tests/commerce/orders/OrdersTestSupport.h"

#include "src/commerce/orders/AccountCell.h"
#include "src/commerce/orders/AccountInfo.h"
#include "src/commerce/orders/AccountScoreRecordModel.h"

#include "platform/core/Json.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace historytest {
namespace {

using orderstest::Device;
using orderstest::utf8;

// Checks what a record row displays by turning literal JSON reply entries into AccountInfo or
// AccountScoreRecordModel objects, handing them to a cell and reading its labels back. No server
// or window takes part. The cell tests keep a Device alive while their cells exist, because the
// layout depends on it. The points record model is also read on its own, without a cell. A literal
// that is not a JSON object becomes an empty map here, so a slip in one shows up as wrong values
// and not as a parse failure.
QVariantMap entry(const char* json) {
    return platform::Json::parse(QByteArray(json)).value.toMap();
}

TEST(AccountCellLayout, ByDevice) {
    struct Case {
        const char* device;
        qreal margin;
    };
    for (const Case& c : {Case{"phone", 16}, Case{"tablet", 32}}) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        AccountCell cell(400, QStringLiteral("walletCell"));
        EXPECT_EQ(cell.reuseIdentifier(), QStringLiteral("walletCell"));
        // The text column ends 5 units before the amount column. On the phone it starts at 16 and
        // is 400 - 32 - 69 = 299 wide, so it ends at 315, and the amounts start at 400 - 16 - 64 =
        // 320. On the tablet the two edges are 299 and 304.
        EXPECT_EQ(cell.descriptionLable()->frame(),
                  QRectF(c.margin, 10, 400 - 2 * c.margin - 69, 22));
        EXPECT_EQ(cell.timeLable()->frame(), QRectF(c.margin, 32, 400 - 2 * c.margin - 69, 22));
        const qreal priceX = 400 - c.margin - 64;
        EXPECT_EQ(cell.priceLable()->frame(), QRectF(priceX, 10, 64, 22));
        EXPECT_EQ(cell.currencyLable()->frame(), QRectF(priceX, 32, 64, 22));
        EXPECT_EQ(cell.priceLable()->textAlignment(), platform::TextAlignment::Right);
        EXPECT_EQ(cell.currencyLable()->textAlignment(), platform::TextAlignment::Right);
    }
}

TEST(AccountCellWallet, Movements) {
    Device device("phone");
    struct Case {
        const char* json;
        const char* description;
        const char* price;
        bool green;
    };
    // An entry with order_id is a purchase and shows recharged_amount with a minus, even for zero.
    // A single title gets title marks; in the lists of two and three, all but the last do, and
    // text before 购买 is dropped. A top-up adds its bonus: 299999.99 + 0.08 = 300000.07, which
    // 32-bit floats, 0.03125 apart at that size, cannot hold.
    const Case cases[] = {
        {R"({"order_id":1,"desc":"购买春望","recharged_amount":3})", "购买《春望》", "-3.00",
         false},
        {R"({"order_id":1,"desc":"购买春望,登高","recharged_amount":3})", "购买《春望》,登高",
         "-3.00", false},
        {R"({"order_id":1,"desc":"再购买春望,静夜思,登高","recharged_amount":6.75})",
         "购买《春望》,《静夜思》,登高", "-6.75", false},
        {R"({"order_id":1,"desc":null,"recharged_amount":0})", "购买《》", "-0.00", false},
        {R"({"desc":"充值6Kora币","amount":6,"returned_amount":0})", "充值6Kora币", "+6.00", true},
        {R"({"desc":"充值","amount":299999.99,"returned_amount":0.08})", "充值", "+300000.07",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new cell for each case, because an update may leave the old amount standing, as the
        // next test shows.
        AccountCell cell(375, QStringLiteral("walletCell"));
        cell.updateAccount(AccountInfo(entry(c.json)));
        EXPECT_EQ(cell.descriptionLable()->text(), utf8(c.description));
        EXPECT_EQ(cell.priceLable()->text(), utf8(c.price));
        EXPECT_EQ(cell.priceLable()->textColor(),
                  c.green ? AccountCell::earnedGreen() : QEBConstants::themeMainColor());
        EXPECT_EQ(cell.currencyLable()->text(), utf8("Kora币"));
    }
}

// A movement of another kind keeps its description as it is and the amount shown before.
TEST(AccountCellWallet, OtherKindKeepsThePrice) {
    Device device("phone");
    AccountCell cell(375, QStringLiteral("walletCell"));
    // Puts +1.00 in the price label, the amount that the second update must leave alone.
    cell.updateAccount(AccountInfo(entry(R"({"desc":"充值","amount":1})")));
    AccountInfo other;
    other.setConsumptionType(2);
    // Worded like a purchase, so the missing title marks show that the kind decides, not the text.
    other.setDesc(utf8("购买春望"));
    cell.updateAccount(other);
    EXPECT_EQ(cell.descriptionLable()->text(), utf8("购买春望"));
    EXPECT_EQ(cell.priceLable()->text(), QStringLiteral("+1.00"));
}

TEST(AccountCellPoints, Records) {
    Device device("tablet");
    struct Case {
        const char* json;
        const char* description;
        const char* price;
        bool green;
        const char* time;
    };
    // Points are whole numbers without decimals, and zero counts as earned: +0 in green. The date
    // loses its time of day but is not reformatted, so 2016-5-4 stays unpadded.
    const Case cases[] = {
        {R"({"store":-200,"giftName":"书签","storeTypeStr":"兑换","created":"2016-05-04 10:00:00"})",
         "兑换书签", "-200", false, "2016-05-04"},
        {R"({"store":15,"giftName":"书签","storeTypeStr":"每日签到","created":"2016-5-4"})",
         "每日签到", "+15", true, "2016-5-4"},
        {R"({"store":0,"storeTypeStr":"阅读","created":null})", "阅读", "+0", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AccountCell cell(680, QStringLiteral("accountScoreRecordCellWhite"));
        cell.updateAccountScoreRecord(AccountScoreRecordModel(entry(c.json)));
        EXPECT_EQ(cell.descriptionLable()->text(), utf8(c.description));
        EXPECT_EQ(cell.priceLable()->text(), utf8(c.price));
        EXPECT_EQ(cell.priceLable()->textColor(),
                  c.green ? AccountCell::earnedGreen() : QEBConstants::themeMainColor());
        EXPECT_EQ(cell.timeLable()->text(), utf8(c.time));
        EXPECT_EQ(cell.currencyLable()->text(), utf8("积分"));
    }
}

TEST(AccountScoreRecordModelEntries, Fields) {
    // Numbers sent as text must be read like plain ones, sign included.
    const AccountScoreRecordModel spent(
        entry(R"({"store":"-30","storeType":"4","giftName":"书签","created":"2016-05-04 10:00"})"));
    EXPECT_EQ(spent.store(), -30);
    EXPECT_EQ(spent.storeType(), 4);
    EXPECT_EQ(spent.giftName(), utf8("书签"));
    EXPECT_EQ(spent.createdTime(), QStringLiteral("2016-05-04"));
    // The gift is read only for spent points; a missing date stays null.
    const AccountScoreRecordModel earned(entry(R"({"store":5,"giftName":"书签"})"));
    EXPECT_TRUE(earned.giftName().isEmpty());
    EXPECT_TRUE(earned.createdTime().isNull());
    // A date text shorter than a full date is kept whole.
    EXPECT_EQ(AccountScoreRecordModel(entry(R"({"created":"2016"})")).createdTime(),
              QStringLiteral("2016"));
}

} // namespace
} // namespace historytest
