// The order row (amount, state and send button by kind of order, the layouts per identifier)
// and the two item rows of orders (a purchase record's book, the order detail's book).

#include "tests/commerce/orders/OrdersTestSupport.h"

#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderDetailCell.h"
#include "src/commerce/orders/OrderDetailModel.h"
#include "src/commerce/orders/OrderInfoDetailCell.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/OrderSendBookBtnDelegate.h"
#include "src/commerce/orders/OrderStateBtn.h"
#include "src/ui/BookCoverButton.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"

#include <gtest/gtest.h>

namespace ordercellstest {

using namespace orderstest;

namespace {

std::shared_ptr<OrderModel> order(double price, qint64 mode, qint64 status, qint32 sent = 0) {
    auto made = std::make_shared<OrderModel>(QVariantMap{{QStringLiteral("orderId"), 20160000042LL},
                                                         {QStringLiteral("orderMode"), mode},
                                                         {QStringLiteral("orderStatus"), status},
                                                         {QStringLiteral("sentStatus"), sent},
                                                         {QStringLiteral("price"), price}});
    return made;
}

struct RowCase {
    double price;
    qint64 mode;
    qint64 status;
    qint32 sent;
    const char* amount;
    const char* state; // nullptr: the send button shows instead
};

class OrderCellRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(OrderCellRow, AmountAndStateByKind) {
    Device device("phone");
    OrderCell cell;
    const RowCase& row = GetParam();
    cell.setModel(order(row.price, row.mode, row.status, row.sent));
    EXPECT_EQ(cell.orderNum()->text(), QStringLiteral("20160000042"));
    EXPECT_EQ(cell.orderAmount()->text(), utf8(row.amount));
    platform::Button* state = cell.orderState()->stateBtn();
    platform::Button* send = cell.orderState()->sendBookBtn();
    if (row.state) {
        EXPECT_FALSE(state->isHidden());
        EXPECT_TRUE(send->isHidden());
        EXPECT_EQ(state->titleForState(platform::Control::StateNormal), utf8(row.state));
        EXPECT_EQ(state->titleForState(platform::Control::StateHighlighted), utf8(row.state));
    } else {
        EXPECT_TRUE(state->isHidden());
        EXPECT_FALSE(send->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderCellRow,
                         ::testing::Values(RowCase{12.5, 0, 16, 0, "¥12.50", "已完成"},
                                           RowCase{12.5, 4, 1, 0, "¥12.50", "未完成"},
                                           RowCase{12.5, 2, 16, 0, "12.50Kora币", "已完成"},
                                           RowCase{0, 0, 16, 0, "免费", "已完成"},
                                           RowCase{0, 2, 7, 0, "免费", ""},
                                           RowCase{3, 6, 16, 0, "3.00Kora币", nullptr},
                                           RowCase{3, 6, 16, 3, "3.00Kora币", nullptr},
                                           RowCase{3, 6, 16, 1, "3.00Kora币", "等待领取"},
                                           RowCase{3, 6, 16, 2, "3.00Kora币", "已领取"},
                                           RowCase{3, 6, 16, 9, "3.00Kora币", ""}));

struct Sender : OrderSendBookBtnDelegate {
    std::vector<std::shared_ptr<OrderModel>> sent;
    void OnDidClickSendBook(const std::shared_ptr<OrderModel>& order) override {
        sent.push_back(order);
    }
};

TEST(OrderCell, TheSendButtonHandsTheOrderToTheDelegate) {
    Device device("phone");
    OrderCell cell;
    const auto gift = order(3, 6, 16, 3);
    cell.setModel(gift);
    // Without a delegate a tap does nothing.
    cell.orderState()->sendBookBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    Sender sender;
    cell.setDelegate(&sender);
    cell.orderState()->sendBookBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent.front(), gift);
}

TEST(OrderCell, TheSameOrderTwiceChangesNothingAnEqualOneRedraws) {
    Device device("phone");
    OrderCell cell;
    const auto shown = order(12.5, 0, 16);
    cell.setModel(shown);
    cell.orderAmount()->setText(QStringLiteral("changed"));
    cell.setModel(shown);
    EXPECT_EQ(cell.orderAmount()->text(), QStringLiteral("changed"));
    cell.setModel(order(12.5, 0, 16));
    EXPECT_EQ(cell.orderAmount()->text(), utf8("¥12.50"));
}

struct LayoutCase {
    const char* device;
    const char* identifier;
    bool fromSlider;
    double captionX;
    double coverX; // -1: no cover
};

class OrderCellLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OrderCellLayout, CaptionsAndCoverByIdentifier) {
    Device device(GetParam().device);
    OrderCell cell(platform::TableViewCell::CellStyle::Default,
                   QString::fromLatin1(GetParam().identifier));
    cell.setIsFromSliderVC(GetParam().fromSlider);
    cell.setFrame(QRectF(0, 0, 375, OrderCell::OrderCellHeight()));
    cell.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell.orderNumLabel()->frame().left(), GetParam().captionX);
    EXPECT_DOUBLE_EQ(cell.orderNumLabel()->frame().top(), 24);
    EXPECT_DOUBLE_EQ(cell.orderAmountLabel()->frame().top(), 24 + 16 + 16);
    EXPECT_DOUBLE_EQ(cell.orderOfTimeLabel()->frame().top(), 24 + 16 + 16 + 14 + 12);
    EXPECT_DOUBLE_EQ(cell.orderNum()->frame().left(), GetParam().captionX + 82);
    if (GetParam().coverX < 0) {
        EXPECT_EQ(cell.orderCoverView(), nullptr);
    } else {
        ASSERT_NE(cell.orderCoverView(), nullptr);
        EXPECT_EQ(cell.orderCoverView()->frame(),
                  QRectF(GetParam().coverX, (122 - 81) / 2.0, 60, 81));
    }
    EXPECT_DOUBLE_EQ(cell.orderState()->frame().center().y(), 122 / 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, OrderCellLayout,
    ::testing::Values(LayoutCase{"phone", "OrderCellForNormalOrderCell", false, 16, -1},
                      LayoutCase{"phone", "orderCellKolKolCustomerService", false, 86, 16},
                      LayoutCase{"phone", "orderCellInOneMonthOrderForIpad", false, 16, -1},
                      LayoutCase{"tablet", "OrderCellForNormalOrderCell", false, 56, -1},
                      LayoutCase{"tablet", "OrderCellForNormalOrderCell", true, 24, -1},
                      LayoutCase{"tablet", "orderCellKolKolCustomerService", false, 126, 56},
                      LayoutCase{"tablet", "orderCellInOneMonthOrderForIpad", false, 24, -1}));

TEST(OrderDetailCell, AFreeBookThenAPricedOneInTheSameRow) {
    Device device("phone");
    OrderDetailCell cell;
    auto free = makeBook(11, "免费书");
    cell.setBookModel(free);
    EXPECT_EQ(cell.productPrices()->text(), utf8("免费"));
    EXPECT_TRUE(cell.priceUnit()->isHidden());
    EXPECT_EQ(cell.productName()->text(), utf8("免费书"));
    EXPECT_EQ(cell.productNum()->text(), QStringLiteral("11"));

    auto priced = makeBook(12, "付费书");
    priced->setPrice(6.5f);
    cell.setBookModel(priced);
    EXPECT_EQ(cell.productPrices()->text(), QStringLiteral("6.50"));
    EXPECT_FALSE(cell.priceUnit()->isHidden());
    EXPECT_EQ(cell.priceUnit()->text(), utf8("Kora币"));
}

TEST(OrderDetailCell, AnOrderLinesUnitFollowsTheOrderKind) {
    Device device("tablet");
    EXPECT_DOUBLE_EQ(OrderDetailCell::OrderDetailCellHeight(), 70);
    OrderDetailCell cell;
    const struct {
        qint64 mode;
        const char* unit;
    } cases[] = {{0, "人民币"}, {4, "人民币"}, {2, "Kora币"}, {6, "Kora币"}};
    for (const auto& row : cases) {
        auto line =
            std::make_shared<OrderDetailModel>(QVariantMap{{QStringLiteral("orderMode"), row.mode},
                                                           {QStringLiteral("price"), 2.25},
                                                           {QStringLiteral("bookId"), 30},
                                                           {QStringLiteral("name"), utf8("行")}});
        cell.setModel(line);
        EXPECT_EQ(cell.priceUnit()->text(), utf8(row.unit)) << row.mode;
        EXPECT_EQ(cell.productPrices()->text(), QStringLiteral("2.25"));
        EXPECT_EQ(cell.productNum()->text(), QStringLiteral("30"));
    }
}

TEST(OrderInfoDetailCell, ShowsTheBookAndItsHeightFollowsTheCover) {
    for (const char* name : {"phone", "tablet"}) {
        Device device(name);
        EXPECT_DOUBLE_EQ(OrderInfoDetailCell::cellHeight(),
                         QEBConstants::bookHeightInList() + 2 * 16);
        OrderInfoDetailCell cell(375, QStringLiteral("orderDetailCell"));
        cell.setBookModel(makeBook(5, "西游记", 12.5f));
        EXPECT_EQ(cell.titleLbl()->text(), utf8("西游记"));
        EXPECT_EQ(cell.priceLbl()->text(), utf8("12.50Kora币"));
        EXPECT_EQ(cell.coverImg()->frame().topLeft(), QPointF(16, 16));
        EXPECT_DOUBLE_EQ(cell.titleLbl()->frame().left(),
                         16 + 16 + QEBConstants::bookWidthInList());
    }
}

} // namespace

} // namespace ordercellstest
