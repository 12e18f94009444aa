// The order detail page's head and foot by kind of order: a gift nobody claimed gets the foot
// with its prompt, a claimed gift the claimer rows in a taller head and no foot, any other
// order neither.

#include "tests/commerce/orders/OrdersTestSupport.h"

#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderDetailFootView.h"
#include "src/commerce/orders/OrderDetailHeadView.h"
#include "src/commerce/orders/OrderDetailVC.h"
#include "src/commerce/orders/OrderModel.h"

#include <gtest/gtest.h>

namespace orderdetailvctest {

using namespace orderstest;

namespace {

struct DetailCase {
    qint64 mode;
    qint32 sent;
    bool foot;
    bool claimer;
};

class OrderDetailPageKinds : public ::testing::TestWithParam<DetailCase> {};

TEST_P(OrderDetailPageKinds, HeadAndFoot) {
    Device device("phone");
    OrderDetailVC page;
    page.setOrderModel(
        std::make_shared<OrderModel>(QVariantMap{{QStringLiteral("orderId"), 20160000042LL},
                                                 {QStringLiteral("orderMode"), GetParam().mode},
                                                 {QStringLiteral("sentStatus"), GetParam().sent}}));
    page.loadViewIfNeeded();
    ASSERT_NE(page.headView(), nullptr);
    ASSERT_NE(page.footView(), nullptr);
    EXPECT_EQ(!page.footView()->isHidden(), GetParam().foot);
    EXPECT_EQ(page.footView()->titleLabel()->text(), utf8("没人领吗？您还可以送给别人哦～"));
    EXPECT_EQ(page.headView()->receiveInfoView() != nullptr, GetParam().claimer);
    const double row = OrderCell::OrderCellHeight();
    EXPECT_DOUBLE_EQ(page.headView()->frame().height(),
                     GetParam().claimer ? row * 1.6 + 20 : row + 20);
    EXPECT_TRUE(page.headView()->orderInfoView()->tagImageView()->isHidden());
    EXPECT_EQ(page.title(), utf8("订单详情"));
}

// The page may make its head before the list has a width; the head's order row and claim lines
// then widen with the head, or they stay empty strips that draw nothing.
TEST(OrderDetailHead, RowsFollowTheHeadsWidth) {
    Device device("phone");
    OrderDetailHeadView head(QRectF(0, 0, 0, 200), true);
    head.setFrame(QRectF(0, 0, 375, 200));
    head.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(head.orderInfoView()->frame().width(), 375);
    ASSERT_NE(head.receiveInfoView(), nullptr);
    EXPECT_DOUBLE_EQ(head.receiveInfoView()->frame().width(), 375);
}

INSTANTIATE_TEST_SUITE_P(Orders, OrderDetailPageKinds,
                         ::testing::Values(DetailCase{0, 0, false, false},
                                           DetailCase{6, 0, true, false},
                                           DetailCase{6, 1, true, false},
                                           DetailCase{6, 2, false, true}));

} // namespace

} // namespace orderdetailvctest
