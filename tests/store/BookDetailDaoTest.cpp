// The book detail request: what the detail reply sets on the book model (and what it keeps of
// an earlier reply), the parameters of both modes, the holding of the signed-in reader, an
// unknown book, and the recommendation list.

#include "src/store/BookDetailDao.h"
#include "src/data/BookModel.h"
#include "src/store/BookDetailDaoDelegate.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace bookdetaildaotest {

using storetest::text;

namespace {

// Calls the static reader on a bare model, so no server or sign-in is involved. The reply mixes
// types on purpose: paperBookId comes as text and is read as the number 99, while orderId comes as
// a number and is kept as the text "555".
TEST(BookDetailReading, TheFieldsOfTheDetail) {
    BookModel book;
    BookDetailDao::readDetail(
        book, {{QStringLiteral("bookId"), 12},
               {QStringLiteral("paperBookId"), QStringLiteral("99")},
               {QStringLiteral("author"), text("张三")},
               {QStringLiteral("bookName"), text("书")},
               {QStringLiteral("qvPrice"), 2.5},
               {QStringLiteral("promotion"), text("满10元减2元")},
               {QStringLiteral("isAlreadyBuy"), true},
               {QStringLiteral("orderId"), 555},
               {QStringLiteral("received"), true},
               {QStringLiteral("format"), QStringLiteral("epub")},
               {QStringLiteral("currentTime"), QStringLiteral("2024-05-06 07:08:09")},
               {QStringLiteral("userBorrowEndTime"), QString()},
               {QStringLiteral("appleId"), QStringLiteral("com.x.1")},
               {QStringLiteral("applePrice"), 6}});
    EXPECT_EQ(book.bookID(), 12);
    EXPECT_EQ(book.paperBookId(), 99);
    EXPECT_EQ(book.author(), text("张三"));
    EXPECT_EQ(book.title(), text("书"));
    EXPECT_FLOAT_EQ(book.qvPrice(), 2.5f);
    // Both amounts in the text get the new currency name, not just the first one.
    EXPECT_EQ(book.promotion(), text("满10Kora币减2Kora币"));
    EXPECT_EQ(book.orderID(), QStringLiteral("555"));
    // The purchase flag together with "received" makes the book a gift. The next test leaves
    // "received" out and gets a bought book instead.
    EXPECT_EQ(book.bookSource(), BookModel::SourceGift);
    EXPECT_EQ(book.bookFormat(), BookModel::FormatEPUB);
    EXPECT_EQ(book.currentTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-05-06 07:08:09"));
    // An empty time is read as an invalid date, so isValid() tells whether an end time was given.
    EXPECT_FALSE(book.storeBorrowEndTime().isValid());
    EXPECT_EQ(book.iapBookID(), QStringLiteral("com.x.1"));
    EXPECT_FLOAT_EQ(book.iapPrice(), 6.f);
    // Left out, the card flag reads as added.
    EXPECT_TRUE(book.isUserFluentReadAddToCard());
}

// Reads two replies into one model. The second one overwrites the purchase flag, but the order id,
// the source and the server time of the first stay, since the second reply gives no cause to set
// them.
TEST(BookDetailReading, ALaterReplyKeepsWhatItSetsOnlyUnderACondition) {
    BookModel book;
    BookDetailDao::readDetail(
        book, {{QStringLiteral("isAlreadyBuy"), true},
               {QStringLiteral("orderId"), 7},
               {QStringLiteral("currentTime"), QStringLiteral("2024-05-06 07:08:09")}});
    BookDetailDao::readDetail(book, {{QStringLiteral("isAlreadyBuy"), false},
                                     {QStringLiteral("format"), QStringLiteral("PDF")},
                                     {QStringLiteral("isUserFluentReadAddToCard"), true},
                                     {QStringLiteral("applePrice"), 3}});
    EXPECT_FALSE(book.isAlreadyBuy());
    EXPECT_EQ(book.orderID(), QStringLiteral("7"));
    // Still the source set by the first reply, although the book no longer counts as bought. Code
    // that reads the source has to look at isAlreadyBuy() as well.
    EXPECT_EQ(book.bookSource(), BookModel::SourceBought);
    EXPECT_TRUE(book.currentTime().isValid());
    // The upper-case "PDF" leaves the format not set, whereas the lower-case "epub" above is
    // recognised.
    EXPECT_EQ(book.bookFormat(), BookModel::FormatNotSet);
    // The model holds the opposite of the reply's value: true in the reply gives false here, and a
    // missing key gives true, as the first test shows.
    EXPECT_FALSE(book.isUserFluentReadAddToCard());
    // The price came without an appleId, so the 3 is not taken over.
    EXPECT_FLOAT_EQ(book.iapPrice(), 0.f);
}

// The price has to be a number: the text "6" reads as 0 even though an appleId is there. The
// promotion is dropped for this particular book id, while the first test keeps one for book 12.
TEST(BookDetailReading, APriceAsTextAndACardProductsPromotionAreDropped) {
    BookModel book;
    BookDetailDao::readDetail(book, {{QStringLiteral("bookId"), 30104683},
                                     {QStringLiteral("promotion"), text("特惠")},
                                     {QStringLiteral("appleId"), QStringLiteral("card")},
                                     {QStringLiteral("applePrice"), QStringLiteral("6")}});
    EXPECT_TRUE(book.promotion().isEmpty());
    EXPECT_EQ(book.iapBookID(), QStringLiteral("card"));
    EXPECT_FLOAT_EQ(book.iapPrice(), 0.f);
}

// Forwards the detail's reports to `reports` and keeps the recommendation lists.
struct DetailOwner : BookDetailDaoDelegate {
    storetest::Reports reports;
    // Holds one entry for each delivery, so its size counts the deliveries and an empty list still
    // leaves a trace.
    std::vector<QList<std::shared_ptr<BookModel>>> recommendations;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override {
        reports.didFinishDAO(dao, userInfo);
    }
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override {
        reports.didFailDAO(dao, userInfo);
    }
    // Recommendations arrive through this callback and not as a finished report, so tests that
    // want them must wait on `recommendations`; waiting on `reports` would time out.
    void didFinishRecommendBook(const QList<std::shared_ptr<BookModel>>& books) override {
        recommendations.push_back(books);
    }
};

// Joins one dao to one owner for the whole test, so a second fetch within a test works on the
// model the first one filled.
class BookDetailRequests : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        // The base class prepares the server first; the dao gets its delegate after that.
        StoreServerTest::SetUp();
        dao_.setDelegate(&owner_);
    }
    // Declared before the dao and therefore destroyed after it, so the dao does not outlive the
    // delegate it reports to.
    DetailOwner owner_;
    BookDetailDao dao_;
};

// Follows one request from end to end: the loading flag, the report, the model and the parameters
// sent.
TEST_F(BookDetailRequests, TheDetailOfABoughtBookWithItsPaperEdition) {
    const qint64 id = addBook(text("书"), text("张三"));
    setPaperBook(id, 777);
    // The three flags are bought, may read with the card, and added to the card, in that order.
    setHolding(QStringLiteral("reader"), id, true, false, false);
    signIn(QStringLiteral("reader"));
    // Clears the log after the sign-in and the set-up, since exactly one detail call is expected
    // further down.
    ASSERT_TRUE(server_.clearRequestLog());
    dao_.fetchBookDetailWithBookID(QString::number(id));
    // Holds right after the call because the reply cannot be handled until the wait below runs the
    // event loop.
    EXPECT_TRUE(dao_.loadingData());
    ASSERT_TRUE(owner_.reports.waitFor(1));
    EXPECT_TRUE(owner_.reports.reports.front().success);
    EXPECT_FALSE(dao_.loadingData());
    EXPECT_EQ(dao_.book()->bookID(), id);
    EXPECT_EQ(dao_.book()->paperBookId(), 777);
    EXPECT_TRUE(dao_.book()->isAlreadyBuy());
    EXPECT_EQ(dao_.book()->title(), text("书"));
    // The report carries the reply itself under the server's key names, alongside the model that
    // was filled from it.
    EXPECT_EQ(owner_.reports.reports.front().userInfo.value(QStringLiteral("bookName")).toString(),
              text("书"));
    const QList<QVariantMap> calls = sent(BookDetailDao::kDetailFunctionId);
    ASSERT_EQ(calls.size(), 1);
    // Compares the whole map, so an additional parameter fails the test too. The id travels as
    // text.
    EXPECT_EQ(calls.front(), (QVariantMap{{QStringLiteral("bookId"), QString::number(id)}}));
}

TEST_F(BookDetailRequests, SpecialPriceModeSendsTheTypeToo) {
    const qint64 id = addBook(text("书"), text("张三"));
    ASSERT_TRUE(server_.clearRequestLog());
    // Has to be set before the fetch, whose parameters depend on it.
    dao_.setFromSpecialPrice(true);
    dao_.fetchBookDetailWithBookID(QString::number(id));
    ASSERT_TRUE(owner_.reports.waitFor(1));
    const QList<QVariantMap> calls = sent(BookDetailDao::kDetailFunctionId);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front(),
              (QVariantMap{{QStringLiteral("bookId"), QString::number(id)},
                           {QStringLiteral("type"), QStringLiteral("specialPrice")}}));
}

// Reads the same book twice with one dao, first not added and then added, so the second reply has
// to change the flag in a model that is already filled.
TEST_F(BookDetailRequests, ACardReaderHasTheBookOnTheCardOnlyOnceAdded) {
    const qint64 id = addBook(text("书"), text("张三"));
    signIn(QStringLiteral("reader"));
    for (const bool added : {false, true}) {
        setHolding(QStringLiteral("reader"), id, false, true, added);
        // The reports of both rounds collect in one owner, so each round waits for one more than
        // it found.
        const std::size_t before = owner_.reports.reports.size();
        dao_.fetchBookDetailWithBookID(QString::number(id));
        ASSERT_TRUE(owner_.reports.waitFor(before + 1));
        EXPECT_TRUE(dao_.book()->isUserCanFluentRead());
        EXPECT_FALSE(dao_.book()->isAlreadyBuy());
        EXPECT_EQ(dao_.book()->isUserFluentReadAddToCard(), added);
    }
}

// Loads a known book first, so that there is a model to keep when the second request fails.
TEST_F(BookDetailRequests, AnUnknownBookFailsWithItsCodeAndKeepsTheModel) {
    const qint64 id = addBook(text("书"), text("张三"));
    dao_.fetchBookDetailWithBookID(QString::number(id));
    ASSERT_TRUE(owner_.reports.waitFor(1));
    // An id that this test has not added to the server.
    dao_.fetchBookDetailWithBookID(QStringLiteral("987654"));
    ASSERT_TRUE(owner_.reports.waitFor(2));
    EXPECT_FALSE(owner_.reports.reports.back().success);
    EXPECT_EQ(owner_.reports.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(),
              BookDetailDao::kUnknownBookCode);
    EXPECT_FALSE(dao_.loadingData());
    // The model still describes the book loaded before. After a failure it can therefore belong to
    // another id than the one last asked for.
    EXPECT_EQ(dao_.book()->bookID(), id);
}

// The recommended books are set in the reverse of the order they were added in, so a list sorted
// by id would not pass.
TEST_F(BookDetailRequests, TheRecommendationsInReplyOrderAlsoWhenEmpty) {
    const qint64 id = addBook(text("书"), text("张三"));
    const qint64 first = addBook(text("甲"), text("作者甲"));
    const qint64 second = addBook(text("乙"), text("作者乙"));
    setRecommends(id, {second, first});
    dao_.fetchBookDetailRecommendListWithBookID(QString::number(id));
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner_.recommendations.size() == 1; }, 15000));
    const auto books = owner_.recommendations.front();
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0]->bookID(), second);
    EXPECT_EQ(books[0]->title(), text("乙"));
    EXPECT_EQ(books[0]->author(), text("作者乙"));
    EXPECT_FALSE(books[0]->coverURL().isEmpty());
    EXPECT_EQ(books[1]->bookID(), first);
    EXPECT_EQ(dao_.recommendBooks().size(), 2);
    // A recommendation request that succeeds sends no ordinary finished report.
    EXPECT_TRUE(owner_.reports.reports.empty());

    setRecommends(id, {});
    // A book for which no recommendations were set, used to get an empty reply.
    const qint64 lone = addBook(text("孤"), text("某"), text("无邻"));
    dao_.fetchBookDetailRecommendListWithBookID(QString::number(lone));
    // The callback has to come for an empty list as well; otherwise an owner waiting for the
    // answer would not learn that the request is over.
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner_.recommendations.size() == 2; }, 15000));
    EXPECT_TRUE(owner_.recommendations.back().isEmpty());
}

} // namespace

} // namespace bookdetaildaotest
