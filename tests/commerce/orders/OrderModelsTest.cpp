// The order models read from replies (tables of entries), and the two order requests against
// the store server: the lists in reply order with the answered function, cancels that report
// nothing, a later request of the same list replacing the earlier, and an order's books.

#include "tests/commerce/orders/OrdersTestSupport.h"

#include "src/commerce/orders/OrderDetailModel.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/PersonOrderDAO.h"
#include "src/commerce/orders/PersonOrderDetailDAO.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Json.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace ordermodelstest {

using namespace orderstest;

namespace {

struct OrderCase {
    const char* json;
    qint64 orderId;
    qint64 orderMode;
    qint32 orderModelType;
    qint32 sentStatus;
};

class OrderModelReading : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderModelReading, FieldsAndGiftKind) {
    const OrderModel order(platform::Json::parse(QByteArray(GetParam().json)).value.toMap());
    EXPECT_EQ(order.orderId(), GetParam().orderId);
    EXPECT_EQ(order.orderMode(), GetParam().orderMode);
    EXPECT_EQ(order.orderModelType(), GetParam().orderModelType);
    EXPECT_EQ(order.sentStatus(), GetParam().sentStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OrderModelReading,
    ::testing::Values(
        // Eleven decimal digits as text read as the same number.
        OrderCase{R"({"orderId":"20160000042","orderMode":6,"sentStatus":3})", 20160000042, 6, 1,
                  3},
        OrderCase{R"({"orderId":20160000043,"orderMode":4})", 20160000043, 4, 0, 0},
        OrderCase{R"({"orderId":7,"orderMode":0})", 7, 0, 0, 0},
        // Missing and null values leave 0: a gift that may still be sent.
        OrderCase{R"({"orderId":8})", 8, 0, 0, 0},
        OrderCase{R"({"orderId":9,"orderMode":6,"sentStatus":null})", 9, 6, 1, 0}));

TEST(OrderModelReading, KeepsTextsPriceAndState) {
    const OrderModel order(platform::Json::parse(
                               R"({"orderTime":"2016-05-04 10:20:30","price":12.5,"orderStatus":16,
                                   "imgUrl":"https://x/c.png","readcard":null})")
                               .value.toMap());
    EXPECT_EQ(order.orderTime(), QStringLiteral("2016-05-04 10:20:30"));
    EXPECT_DOUBLE_EQ(order.price(), 12.5);
    EXPECT_EQ(order.orderStatus(), 16);
    EXPECT_EQ(order.imgUrl(), QStringLiteral("https://x/c.png"));
    EXPECT_TRUE(order.readcard().isEmpty());
}

struct AcceptCase {
    const char* replied;
    const char* shown;
};

class AcceptTimeReading : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptTimeReading, OnlyTheRepliesFormatShows) {
    const OrderDetailModel line(
        {{QStringLiteral("acceptTime"), QString::fromLatin1(GetParam().replied)}});
    EXPECT_EQ(line.acceptTime(), QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Replies, AcceptTimeReading,
                         ::testing::Values(AcceptCase{"2016-05-04T10:20:59", "2016-05-04 10:20"},
                                           AcceptCase{"2016-05-04 10:20:59", ""},
                                           AcceptCase{"2016-05-04T10:20", ""}, AcceptCase{"", ""}));

TEST(OrderDetailModelReading, TheLinesBook) {
    const OrderDetailModel line(
        platform::Json::parse(R"({"orderId":"20160000042","orderStatus":16.9,"price":3.5,
                                  "name":"书名","author":"作者","bookId":77,"bookType":2,
                                  "imgUrl":"https://x/c.png","largeSizeImgUrl":"https://x/l.png",
                                  "size":1.5,"acceptNickName":"领书人"})")
            .value.toMap());
    EXPECT_EQ(line.orderId(), 20160000042);
    EXPECT_EQ(line.orderStatus(), 16);
    EXPECT_EQ(line.acceptNickName(), utf8("领书人"));
    const BookModel& book = *line.bookModel();
    EXPECT_EQ(book.title(), utf8("书名"));
    EXPECT_EQ(book.author(), utf8("作者"));
    EXPECT_EQ(book.bookID(), 77);
    EXPECT_EQ(book.bookFormat(), 2);
    EXPECT_EQ(book.coverURL(), QStringLiteral("https://x/c.png"));
    EXPECT_EQ(book.largeCoverURL(), QStringLiteral("https://x/l.png"));
    EXPECT_DOUBLE_EQ(book.size(), 1.5);
    EXPECT_FLOAT_EQ(book.qvPrice(), 3.5f);
}

// ---- Against the store server, as a visitor: the orders are this device's ----

class OrderRequests : public storetest::StoreServerTest {
protected:
    QString place(const QList<qint64>& books, int daysAgo = 0) {
        QStringList ids;
        for (const qint64 id : books) {
            ids.append(QString::number(id));
        }
        const auto reply = server_.hook("POST", QStringLiteral("/orders/place"),
                                        {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                                         {QStringLiteral("book_ids"), ids.join(u',')},
                                         {QStringLiteral("days_ago"), QString::number(daysAgo)}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString();
    }
    static QStringList idsOf(const QVariantMap& userInfo) {
        QStringList ids;
        for (const QVariant& order : userInfo.value(QStringLiteral("orders")).toList()) {
            ids.append(QString::number(order.value<std::shared_ptr<OrderModel>>()->orderId()));
        }
        return ids;
    }
};

TEST_F(OrderRequests, BothListsInReplyOrderWithTheirFunction) {
    const qint64 book = addBook(utf8("列表书"), utf8("作者"));
    const QString first = place({book}, 1);
    const QString second = place({book}, 2);
    const QString third = place({book}, 3);
    const QString old = place({book}, 60);
    storetest::Reports reports;
    PersonOrderDAO dao;
    dao.setDelegate(&reports);
    dao.setInOneMonthOrderPageSize(20);
    dao.requestInOneMonthOrderDatas();
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_TRUE(reports.reports[0].success);
    EXPECT_EQ(idsOf(reports.reports[0].userInfo), (QStringList{first, second, third}));
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("foLianOneMonthOrderList"));

    dao.setOutOneMonthOrderPageSize(20);
    dao.requestOutOneMonthOrderDatas();
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(idsOf(reports.reports[1].userInfo), (QStringList{old}));
    EXPECT_EQ(reports.reports[1].userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("foLianBeforeOneMonthOrderList"));

    // A page past the end is an empty list, not a failure.
    dao.setOutOneMonthOrderCurrentPage(2);
    dao.requestOutOneMonthOrderDatas();
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_TRUE(reports.reports[2].success);
    EXPECT_TRUE(idsOf(reports.reports[2].userInfo).isEmpty());
}

TEST_F(OrderRequests, ACancelReportsNothingAndALaterRequestReplacesTheEarlier) {
    place({addBook(utf8("取消书"), utf8("作者"))});
    storetest::Reports reports;
    PersonOrderDAO dao;
    dao.setDelegate(&reports);
    dao.setOutOneMonthOrderPageSize(20);
    dao.requestOutOneMonthOrderDatas();
    dao.reloadData();
    dao.setInOneMonthOrderPageSize(20);
    dao.setInOneMonthOrderCurrentPage(5);
    dao.requestInOneMonthOrderDatas();
    dao.setInOneMonthOrderCurrentPage(1);
    dao.requestInOneMonthOrderDatas();
    ASSERT_TRUE(reports.waitFor(1));
    // Give a dropped reply time to arrive, were it not dropped.
    testsupport::waitUntil([] { return false; }, 500);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("foLianOneMonthOrderList"));
    EXPECT_EQ(idsOf(reports.reports[0].userInfo).size(), 1);
    EXPECT_FALSE(dao.loadingData());
}

TEST_F(OrderRequests, AFailureCarriesItsCodeAndFunction) {
    storetest::Reports reports;
    PersonOrderDAO dao;
    dao.setDelegate(&reports);
    // A page size of 0 is refused by the server with code 1.
    dao.requestInOneMonthOrderDatas();
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toLongLong(), 1);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("foLianOneMonthOrderList"));
}

TEST_F(OrderRequests, AnOrdersBooksAndAnUnknownOrder) {
    const qint64 first = addBook(utf8("第一"), utf8("甲"));
    const qint64 second = addBook(utf8("第二"), utf8("乙"));
    const QString orderId = place({first, second});
    storetest::Reports reports;
    PersonOrderDetailDAO dao;
    dao.setDelegate(&reports);
    dao.requestOrderDetailsWithOrderID(orderId.toLongLong());
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_TRUE(reports.reports[0].success);
    const QVariantList lines =
        reports.reports[0].userInfo.value(QStringLiteral("orderDetails")).toList();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value<std::shared_ptr<OrderDetailModel>>()->bookModel()->bookID(), first);
    EXPECT_EQ(lines[1].value<std::shared_ptr<OrderDetailModel>>()->bookModel()->title(),
              utf8("第二"));
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("foLianOrderDetailList"));

    dao.requestOrderDetailsWithOrderID(99999999998);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_FALSE(reports.reports[1].success);
    EXPECT_EQ(reports.reports[1].userInfo.value(QStringLiteral("code")).toLongLong(), 2);
}

} // namespace

} // namespace ordermodelstest
