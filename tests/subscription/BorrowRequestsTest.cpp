// Borrowing from the store and the lending switch against the store server: a loan of the
// book's days that the borrowed list shows, a reader named by another session refused with
// nothing lent, the replies the store-borrowing call reads or leaves out, and the switch's
// read and write on their two channels.

#include "src/library/PersonBorrowedDao.h"
#include "src/net/QVHttpRequest.h"
#include "src/subscription/BorrowBookDao.h"
#include "src/subscription/BorrowInfoModel.h"
#include "src/subscription/BuyBorrowStatusDao.h"

#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "tests/store/StoreTestSupport.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace borrowrequeststest {

namespace {

struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// Stands between a channel and its owner, counting the replies it passes on.
struct ChannelSpy : QVHttpRequestDelegate {
    explicit ChannelSpy(QVHttpRequestDelegate& owner)
        : owner(owner) {}
    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override {
        ++replies;
        owner.httpRequest(request, responseData);
    }
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override {
        ++replies;
        owner.httpRequest(request, responseData, errorMsg);
    }
    QVHttpRequestDelegate& owner;
    int replies = 0;
};

class BorrowRequests : public storetest::StoreServerTest {
protected:
    void TearDown() override {
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // The session is `session`'s; the app believes the reader is `pin`.
    void readAs(const QString& session, const QString& pin) {
        signIn(session);
        UserPinProvider::install(std::make_shared<Reader>(pin));
    }
    // A catalogue book the store lends for `days` (0: it does not lend it).
    qint64 lendableBook(const QString& title, int days) {
        const qint64 id = addBook(title, storetest::text("作者"));
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/detail"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("borrow_days"), QString::number(days)}})
                        .ok());
        return id;
    }
    // The ids of the signed-in reader's store loans, as the borrowed list shows them.
    QList<qint64> borrowedList() {
        PersonBorrowedDao list;
        storetest::Reports reports;
        list.setDelegate(&reports);
        list.fetchDataWithUserBorrowType(PersonBorrowedDao::BorrowFromStore);
        EXPECT_TRUE(reports.waitFor(1));
        QList<qint64> ids;
        for (const auto& book : list.books()) {
            ids << book->bookID();
        }
        return ids;
    }
    // Queues a fault of `kind` for the function; `field` is the body or the HTTP status.
    void queue(const char* function, const char* kind, const QString& field, int times = 1) {
        const QString name = QString::fromLatin1(kind) == u"status" ? QStringLiteral("status")
                                                                    : QStringLiteral("body");
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(function)},
                                        {QStringLiteral("kind"), QString::fromLatin1(kind)},
                                        {name, field},
                                        {QStringLiteral("times"), QString::number(times)}}));
    }
    void setSwitch(const QString& user, bool offered, bool lending) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/lend-switch"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("offered"), QString::number(int(offered))},
                               {QStringLiteral("lending"), QString::number(int(lending))}})
                        .ok());
    }
};

} // namespace

TEST(BorrowInfoModel, StartsEmpty) {
    BorrowInfoModel model;
    EXPECT_EQ(model.userCount(), 0);
    EXPECT_EQ(model.needScore(), 0);
    EXPECT_TRUE(model.buyBorrowUserPin().isNull());
    EXPECT_TRUE(model.currentDate().isNull());
    EXPECT_FALSE(model.canBorrow());
    EXPECT_EQ(model.borrowResultType(), 0);
    EXPECT_FALSE(model.borrowError().has_value());
}

TEST_F(BorrowRequests, AStoreLoanOfTheBooksDaysReachesTheBorrowedList) {
    const QString reader = QStringLiteral("plainuser");
    readAs(reader, reader);
    const qint64 book = lendableBook(storetest::text("借来读"), 14);
    const int before = int(borrowedList().size());

    BorrowBookDao dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);
    dao.requestBorrowBookWithBookID(0);
    dao.requestBorrowBookWithBookID(-3);
    EXPECT_FALSE(dao.loadingData());
    EXPECT_TRUE(sent(BorrowBookDao::kFunctionId).isEmpty()) << "an id of 0 or less sends nothing";

    const QDateTime asked = QDateTime::currentDateTime();
    dao.requestBorrowBookWithBookID(book);
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(dao.loadingData());
    ASSERT_TRUE(reports.reports[0].success);
    const QVariantMap info = reports.reports[0].userInfo;
    EXPECT_EQ(info.value(QStringLiteral("isAlreadyBorrow")).toLongLong(), 1);
    const QDateTime end = info.value(QStringLiteral("userBorrowEndTime")).toDateTime();
    EXPECT_LE(std::abs(asked.addDays(14).secsTo(end)), 5);
    EXPECT_EQ(info.size(), 2);
    const QVariantMap body = sent(BorrowBookDao::kFunctionId).value(0);
    EXPECT_EQ(body.value(QStringLiteral("ebookId")).toLongLong(), book);
    EXPECT_EQ(body.value(QStringLiteral("pin")).toString(), reader);

    const QList<qint64> list = borrowedList();
    EXPECT_EQ(list.size(), before + 1);
    EXPECT_TRUE(list.contains(book));

    // Borrowing it again answers the running loan; nothing new is lent.
    dao.requestBorrowBookWithBookID(book);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_TRUE(reports.reports[1].success);
    EXPECT_EQ(reports.reports[1].userInfo.value(QStringLiteral("userBorrowEndTime")), end);
    EXPECT_EQ(borrowedList().size(), before + 1);
}

TEST_F(BorrowRequests, AnotherReadersPinIsRefusedAndLendsNothing) {
    readAs(QStringLiteral("plainuser"), QStringLiteral("boughtreader"));
    const qint64 book = lendableBook(storetest::text("代借"), 14);
    BorrowBookDao dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);
    dao.requestBorrowBookWithBookID(book);
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(), u"4");
    EXPECT_FALSE(reports.reports[0].userInfo.value(QStringLiteral("message")).toString().isEmpty());
    EXPECT_FALSE(borrowedList().contains(book));
    signIn(QStringLiteral("boughtreader"));
    EXPECT_FALSE(borrowedList().contains(book)) << "nothing was lent to the named reader either";
}

TEST_F(BorrowRequests, RefusalsAndRepliesTheBorrowReads) {
    const QString reader = QStringLiteral("plainuser");
    readAs(reader, reader);
    const qint64 notLent = lendableBook(storetest::text("不外借"), 0);
    const qint64 lent = lendableBook(storetest::text("可外借"), 7);
    BorrowBookDao dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);

    struct Case {
        qint64 book;
        const char* code;
    };
    const Case refusals[] = {{notLent, "27"}, {8'000'000'000'000, "80"}};
    for (const Case& c : refusals) {
        reports.reports.clear();
        dao.requestBorrowBookWithBookID(c.book);
        ASSERT_TRUE(reports.waitFor(1));
        ASSERT_FALSE(reports.reports[0].success);
        EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(),
                  QString::fromLatin1(c.code));
        EXPECT_FALSE(
            reports.reports[0].userInfo.value(QStringLiteral("message")).toString().isEmpty());
    }

    // A success without an end time, or with one that does not read as a date, reports the
    // state alone.
    for (const char* reply :
         {R"({"code":"0","state":1})", R"({"code":"0","state":0,"userBorrowEndTime":"soon"})"}) {
        reports.reports.clear();
        queue(BorrowBookDao::kFunctionId, "body", QString::fromLatin1(reply));
        dao.requestBorrowBookWithBookID(lent);
        ASSERT_TRUE(reports.waitFor(1));
        ASSERT_TRUE(reports.reports[0].success);
        EXPECT_EQ(reports.reports[0].userInfo.keys(),
                  QStringList{QStringLiteral("isAlreadyBorrow")})
            << reply;
    }

    // A server error reaches the owner with the reply's code and message.
    reports.reports.clear();
    queue(BorrowBookDao::kFunctionId, "status", QStringLiteral("500"), 3);
    dao.requestBorrowBookWithBookID(lent);
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(), u"-1");
    EXPECT_TRUE(reports.reports[0].userInfo.contains(QStringLiteral("message")));
    EXPECT_FALSE(borrowedList().contains(lent)) << "the faults answered in place of the server";
}

TEST_F(BorrowRequests, TheLendingSwitchIsReadAndWrittenOnTwoChannels) {
    const QString reader = QStringLiteral("plainuser");
    readAs(reader, reader);
    setSwitch(reader, true, true);
    BuyBorrowStatusDao dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);

    // Two quick reads: only the second is answered.
    dao.getBuyBorrowStateRequest();
    dao.getBuyBorrowStateRequest();
    ASSERT_TRUE(reports.waitFor(1));
    const QVariantMap expected{{QStringLiteral("functionId"), QStringLiteral("buyBorrowStatus")},
                               {QStringLiteral("code"), QStringLiteral("0")},
                               {QStringLiteral("status"), true},
                               {QStringLiteral("lendStatus"), QStringLiteral("1")}};
    EXPECT_TRUE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")),
              expected.value(QStringLiteral("functionId")));
    for (const QString& key : expected.keys()) {
        EXPECT_EQ(reports.reports[0].userInfo.value(key).toString(), expected.value(key).toString())
            << key.toStdString();
    }

    // A read and a write at once both answer; the write turns lending off ("0" asks for off).
    reports.reports.clear();
    dao.getBuyBorrowStateRequest();
    dao.updateBuyBorrowStateRequest(QStringLiteral("0"));
    ASSERT_TRUE(reports.waitFor(2));
    QStringList functions;
    for (const auto& report : reports.reports) {
        functions << report.userInfo.value(QStringLiteral("functionId")).toString();
        EXPECT_TRUE(report.success);
    }
    functions.sort();
    EXPECT_EQ(functions,
              (QStringList{QStringLiteral("buyBorrowStatus"), QStringLiteral("updateLendStatus")}));

    // The same write again changes nothing: 23 with the current state.
    reports.reports.clear();
    dao.updateBuyBorrowStateRequest(QStringLiteral("0"));
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              u"updateLendStatus");
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(), u"23");
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("lendStatus")).toString(), u"0");

    // Withheld from the reader: 24.
    setSwitch(reader, false, false);
    reports.reports.clear();
    dao.updateBuyBorrowStateRequest(QStringLiteral("0"));
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(), u"24");

    // A read answered without a code is dropped: the channel hears the reply, the owner
    // nothing.
    reports.reports.clear();
    ChannelSpy spy(dao);
    dao.getRequest()->setDelegate(&spy);
    queue(BuyBorrowStatusDao::kGetFunctionId, "body", QStringLiteral(R"({"status":true})"));
    dao.getBuyBorrowStateRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return spy.replies == 1; }, 15000));
    EXPECT_TRUE(reports.reports.empty());
    dao.getRequest()->setDelegate(&dao);

    // A failed read whose reply is no JSON object reports the function with the layer's code.
    reports.reports.clear();
    queue(BuyBorrowStatusDao::kGetFunctionId, "nonjson", QString(), 3);
    dao.getBuyBorrowStateRequest();
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("functionId")).toString(),
              u"buyBorrowStatus");
    EXPECT_NE(reports.reports[0].userInfo.value(QStringLiteral("code")).toString(), u"0");
}

} // namespace borrowrequeststest
