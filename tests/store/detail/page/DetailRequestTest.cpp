// The detail request against the store server's answer for a reader: a gift, a store loan, a
// book's texts and borrowing terms, its trial file, its special price (only in special-price
// mode), an App Store product, a withdrawn book (80), and the recent readers' request.

#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/store/BookDetailDao.h"
#include "src/store/BookDetailDaoDelegate.h"

#include "platform/net/HttpClient.h"

#include "tests/store/detail/page/DetailPageSupport.h"

#include <gtest/gtest.h>

namespace detailrequesttest {

namespace {

using detailpage::text;

// Splits what the request object reports: detail results go to the shared recorder, reader lists
// to a vector of their own. That lets a test show that a readers' answer was not reported as a
// detail.
struct DetailOwner : BookDetailDaoDelegate {
    storetest::Reports reports;
    // One entry for each readers' answer, so its size also counts the answers.
    std::vector<QList<std::shared_ptr<RXUser>>> users;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override {
        reports.didFinishDAO(dao, userInfo);
    }
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override {
        reports.didFailDAO(dao, userInfo);
    }
    void didFinishRecommendBook(const QList<std::shared_ptr<BookModel>>&) override {}
    void didFinishUserList(const QList<std::shared_ptr<RXUser>>& list) override {
        users.push_back(list);
    }
};

class DetailRequest : public detailpage::DetailPageTest {
protected:
    void SetUp() override {
        DetailPageTest::SetUp();
        // Set after the base set-up and before any request, so no answer goes unheard.
        dao_.setDelegate(&owner_);
    }
    // Asks for the detail and waits for the answer; whether it succeeded.
    bool fetch(qint64 id) {
        // Several fetches may run in one test and the reports pile up, so each call waits for one
        // report more than there were before.
        const std::size_t before = owner_.reports.reports.size();
        dao_.fetchBookDetailWithBookID(QString::number(id));
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(owner_.reports.waitFor(before + 1));
        return owner_.reports.reports.back().success;
    }
    // Valid only once a fetch has succeeded, since the book is dereferenced unchecked. Call it
    // again after each fetch instead of keeping the reference, as a new answer may bring another
    // object.
    const BookModel& book() { return *dao_.book(); }

    // Declared before the request object, so it is destroyed after it and the delegate outlives
    // its user.
    DetailOwner owner_;
    BookDetailDao dao_;
};

TEST_F(DetailRequest, AGiftIsABoughtBookReceived) {
    const qint64 id = addBook(text("礼物"), text("某"));
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/bought/gift"),
                          {{QStringLiteral("user_name"), QStringLiteral("reader")},
                           {QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("sent_nick_name"), text("朋友")}})
                    .ok());
    ASSERT_TRUE(fetch(id));
    // The gift is already stored at this point. The same book is answered as not bought because
    // the request carries no signed-in reader.
    EXPECT_FALSE(book().isAlreadyBuy()) << "nobody is signed in";
    logIn(QStringLiteral("reader"));
    ASSERT_TRUE(fetch(id));
    EXPECT_TRUE(book().isAlreadyBuy());
    EXPECT_EQ(book().bookSource(), BookModel::SourceGift);
    // A gift has no order of its own here; the book id stands in the order's place.
    EXPECT_EQ(book().orderID(), QString::number(id));
}

TEST_F(DetailRequest, AStoreLoanWithItsTimes) {
    const qint64 id = addBook(text("借阅"), text("某"));
    // The 14 days are the offer on the book. The loan made further down has its own end, so the
    // two numbers need not agree.
    setDetails(id, {{QStringLiteral("borrow_days"), QStringLiteral("14")}});
    logIn(QStringLiteral("reader"));
    ASSERT_TRUE(fetch(id));
    EXPECT_TRUE(book().isStoreBorrow());
    EXPECT_EQ(book().canStoreBorrowDays(), 14);
    // Offer and loan are separate flags: the book can be borrowed, but this reader has not done so
    // yet.
    EXPECT_FALSE(book().isAlreadyStoreBorrow());
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/borrow/store"),
                          {{QStringLiteral("user_name"), QStringLiteral("reader")},
                           {QStringLiteral("book_ids"), QString::number(id)},
                           {QStringLiteral("ends_in"), QStringLiteral("86400")}})
                    .ok());
    ASSERT_TRUE(fetch(id));
    EXPECT_TRUE(book().isAlreadyStoreBorrow());
    ASSERT_TRUE(book().storeBorrowEndTime().isValid());
    // The time left is measured from the time in the answer itself, not from the local clock. The
    // loan ends 86400 seconds, one day, after the hook call, and five seconds are allowed for the
    // steps between.
    const qint64 left = book().currentTime().secsTo(book().storeBorrowEndTime());
    EXPECT_NEAR(double(left), 86400.0, 5.0);
    EXPECT_LT(book().storeBorrowStartTime(), book().currentTime());
}

TEST_F(DetailRequest, TheBooksTextsAndEveryFlag) {
    const qint64 id = addBook(text("全貌"), text("某"));
    setPrice(id, QStringLiteral("5.6"));
    setDetails(id, {{QStringLiteral("catalog"), text("第一章")},
                    {QStringLiteral("author_info"), text("某人生平")},
                    {QStringLiteral("ad_words"), text("推荐")},
                    {QStringLiteral("publish_time"), QStringLiteral("2020-01-01")},
                    {QStringLiteral("edition"), QStringLiteral("2")}});
    ASSERT_TRUE(fetch(id));
    const QVariantMap detail = owner_.reports.reports.back().userInfo;
    // Only the presence of the keys is checked in the raw answer, so an empty value passes. The
    // values that this test sets are compared on the model below.
    for (const char* key : {"bookId",
                            "isEBook",
                            "ebookId",
                            "paperBookId",
                            "author",
                            "bookName",
                            "size",
                            "star",
                            "logo",
                            "largeLogo",
                            "info",
                            "price",
                            "qvPrice",
                            "orgQvPrice",
                            "catalog",
                            "authorInfo",
                            "promotion",
                            "publisher",
                            "publishTime",
                            "isbn",
                            "edition",
                            "isFree",
                            "isCanBuy",
                            "isAlreadyBuy",
                            "isFluentRead",
                            "isUserCanFluentRead",
                            "isUserFluentReadAddToCard",
                            "isTryRead",
                            "tryDownLoadUrl",
                            "canBorrowDays",
                            "isBorrow",
                            "canBuyBorrowDays",
                            "isBuyBorrow",
                            "isAlreadyBorrow",
                            "isAlreadyUserBuyBorrow",
                            "currentTime",
                            "format",
                            "adWords"}) {
        EXPECT_TRUE(detail.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(book().catalog(), text("第一章"));
    EXPECT_EQ(book().authorInfo(), text("某人生平"));
    EXPECT_EQ(book().adWords(), text("推荐"));
    EXPECT_EQ(book().publishTime(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(book().edition(), QStringLiteral("2"));
    EXPECT_FLOAT_EQ(book().qvPrice(), 5.6f);
    EXPECT_TRUE(book().isCanBuy());
    // No borrowing days were set for this book, so it is not offered for a loan, unlike the one in
    // the loan test.
    EXPECT_FALSE(book().isStoreBorrow());
    EXPECT_EQ(book().bookFormat(), BookModel::FormatEPUB);
}

TEST_F(DetailRequest, ASeededBookHasATrialFileThatDownloads) {
    const qint64 seeded = 1;
    ASSERT_TRUE(fetch(seeded));
    ASSERT_TRUE(book().isTryRead());
    ASSERT_FALSE(book().tryDownLoadUrl().isEmpty());
    // Fetches the file for real and blocks until the reply is there, so the address must work and
    // not merely be present.
    const auto reply = platform::HttpClient::shared().sendAndWait(
        platform::HttpRequest(QUrl(book().tryDownLoadUrl()), platform::HttpMethod::Get));
    EXPECT_EQ(reply.statusCode, 200);
    // An EPUB is a ZIP container, and ZIP files begin with the letters "PK".
    EXPECT_TRUE(reply.body.startsWith("PK")) << "an EPUB";
    // A book without an excerpt has no trial.
    ASSERT_TRUE(fetch(addBook(text("无试读"), text("某"))));
    EXPECT_FALSE(book().isTryRead());
    EXPECT_TRUE(book().tryDownLoadUrl().isEmpty());
}

TEST_F(DetailRequest, TheSpecialPriceOnlyInSpecialPriceMode) {
    const qint64 id = addBook(text("特价"), text("某"));
    setPrice(id, QStringLiteral("8"));
    // The special price is given in hundredths: 199 is read back as 1.99, while the normal price
    // of "8" is in whole units.
    setDetails(id, {{QStringLiteral("special_price"), QStringLiteral("199")}});
    ASSERT_TRUE(fetch(id));
    EXPECT_FLOAT_EQ(book().qvPrice(), 8.f);
    // The mode is kept by the request object and affects the next fetch. The first fetch ignored
    // the special price although the server already had it.
    dao_.setFromSpecialPrice(true);
    ASSERT_TRUE(fetch(id));
    EXPECT_FLOAT_EQ(book().qvPrice(), 1.99f);
}

TEST_F(DetailRequest, AnAppStoreProductCarriesItsIdAndPrice) {
    const qint64 id = addBook(text("商店"), text("某"));
    // This price is in hundredths too, so 600 becomes 6.
    setDetails(id, {{QStringLiteral("apple_id"), QStringLiteral("com.zozuru.book.1")},
                    {QStringLiteral("apple_price"), QStringLiteral("600")}});
    ASSERT_TRUE(fetch(id));
    EXPECT_EQ(book().iapBookID(), QStringLiteral("com.zozuru.book.1"));
    EXPECT_FLOAT_EQ(book().iapPrice(), 6.f);
}

TEST_F(DetailRequest, AWithdrawnBookAnswers80) {
    const qint64 id = addBook(text("下柜"), text("某"));
    // The first fetch has to succeed, so that there is an earlier book which the failed one could
    // wrongly replace.
    ASSERT_TRUE(fetch(id));
    setDetails(id, {{QStringLiteral("withdrawn"), QStringLiteral("1")}});
    EXPECT_FALSE(fetch(id));
    // A withdrawn book is reported as a failure, with the server's code among the failure's
    // details.
    EXPECT_EQ(owner_.reports.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(),
              BookDetailDao::kUnknownBookCode);
    EXPECT_EQ(book().bookID(), id) << "the earlier detail stays";
    // Bad values of the hook change nothing.
    const auto bad = server_.hook("POST", QStringLiteral("/catalogue/detail"),
                                  {{QStringLiteral("book_id"), QString::number(id)},
                                   {QStringLiteral("withdrawn"), QStringLiteral("2")}});
    // The flag is "0" or "1"; with "2" the server refuses the whole call.
    EXPECT_FALSE(bad.ok());
}

TEST_F(DetailRequest, TheRecentReadersWithTheirTotal) {
    // The seeded first book has eight readers.
    constexpr qint64 kSeededBook = 1;
    // Leaves only this request in the log, so the count of one below is exact.
    ASSERT_TRUE(server_.clearRequestLog());
    dao_.fetchBookDetailRecentUserListWithBookID(QString::number(kSeededBook));
    // The loading flag is up as soon as the call returns, before any event has run, and it is down
    // again once the list was delivered.
    EXPECT_TRUE(dao_.loadingData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner_.users.size() == 1; }, 15000));
    EXPECT_FALSE(dao_.loadingData());
    const QList<QVariantMap> calls = sent(BookDetailDao::kRecentUsersFunctionId);
    ASSERT_EQ(calls.size(), 1);
    // The whole argument map is compared, so an extra argument would fail as well as a missing
    // one.
    EXPECT_EQ(calls.front(),
              (QVariantMap{{QStringLiteral("bookId"), QString::number(kSeededBook)}}));
    // The total is a figure of its own in the answer. The list is only required not to be empty
    // and may be shorter.
    EXPECT_EQ(dao_.amount(), 8);
    ASSERT_FALSE(owner_.users.front().isEmpty());
    // Shared pointers compare by address, so the delegate must have received the same reader
    // objects that the request object keeps.
    EXPECT_EQ(dao_.recentUserInfos(), owner_.users.front());
    for (const auto& user : owner_.users.front()) {
        EXPECT_FALSE(user->nickName().isEmpty());
        EXPECT_FALSE(user->userPin().isEmpty());
    }
    EXPECT_TRUE(owner_.reports.reports.empty()) << "a readers reply is no detail";
}

} // namespace

} // namespace detailrequesttest
