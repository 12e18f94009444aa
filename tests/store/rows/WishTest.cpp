// The wish mark against the store server: wishing and unwishing read back by the book status,
// the state reported being the one asked for, a book id of 0 sending nothing, and failures (a
// visitor, a book the catalogue lacks, a dropped connection) reported with an empty
// dictionary. The wish button's two looks, applied once per change and recoloured with the
// edition.

#include "tests/store/StoreTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include "src/community/people/BookWishDao.h"
#include "src/data/UserPinProvider.h"
#include "src/store/BookStateDao.h"
#include "src/store/detail/BookLikeBtn.h"

namespace wishtest {

namespace rowswish {

using storetest::Reports;

struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
    QString pin;
};

class WishTest : public storetest::StoreServerTest {
protected:
    void TearDown() override {
        UserPinProvider::install(nullptr);
        storetest::StoreServerTest::TearDown();
    }
    void logIn(const QString& pin) {
        signIn(pin);
        UserPinProvider::install(std::make_shared<Reader>(pin));
    }
    const Reports::Report& mark(BookWishDao& dao, bool wish) {
        const std::size_t before = owner_.reports.size();
        wish ? dao.requestToWishBook() : dao.requestToUnwishBook();
        EXPECT_TRUE(dao.loadingData());
        EXPECT_TRUE(owner_.waitFor(before + 1));
        EXPECT_FALSE(dao.loadingData());
        return owner_.reports.back();
    }
    bool wishedOnServer(qint64 bookId) {
        BookStateDao state(bookId);
        Reports seen;
        state.setDelegate(&seen);
        state.requestBookState();
        EXPECT_TRUE(seen.waitFor(1));
        return state.isWished();
    }
    int wishCalls() {
        int count = 0;
        for (const QVariant& entry : server_.requestLog()) {
            const QString path = entry.toMap().value(QStringLiteral("path")).toString();
            count += path.contains(QStringLiteral("/mark_books/")) ? 1 : 0;
        }
        return count;
    }

    Reports owner_;
};

TEST_F(WishTest, WishAndUnwishReadBackAndKeepTheRating) {
    logIn(QStringLiteral("zozuru"));
    // 论语 (1) is rated 4 by zozuru and not wished; 红楼梦 (6) is wished and rated 5.
    const struct {
        qint64 bookId;
        bool wish;
        bool before;
    } cases[] = {{1, true, false}, {1, false, true}, {6, false, true}, {6, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bookId << (c.wish ? " wish" : " unwish"));
        EXPECT_EQ(wishedOnServer(c.bookId), c.before);
        BookWishDao dao(c.bookId);
        dao.setDelegate(&owner_);
        const Reports::Report& report = mark(dao, c.wish);
        EXPECT_TRUE(report.success);
        EXPECT_EQ(report.dao, &dao);
        EXPECT_EQ(report.userInfo,
                  (QVariantMap{{QString::fromLatin1(BookWishDao::kIsWishKey), c.wish}}));
        EXPECT_EQ(dao.isWish(), c.wish);
        EXPECT_EQ(wishedOnServer(c.bookId), c.wish);
    }
    BookStateDao state(1);
    Reports seen;
    state.setDelegate(&seen);
    state.requestBookState();
    ASSERT_TRUE(seen.waitFor(1));
    EXPECT_EQ(state.mineRating(), 4);

    // One DAO asked twice posts to each resource in turn, the book id as a form field.
    BookWishDao dao(5);
    dao.setDelegate(&owner_);
    mark(dao, false);
    mark(dao, true);
    QStringList paths;
    QString bookId;
    for (const QVariant& entry : server_.requestLog()) {
        const QVariantMap call = entry.toMap();
        const QString path = call.value(QStringLiteral("path")).toString();
        if (path.contains(QStringLiteral("/mark_books/"))) {
            paths << path.mid(path.indexOf(QStringLiteral("/mark_books/")));
            EXPECT_EQ(call.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
            bookId = call.value(QStringLiteral("fields"))
                         .toMap()
                         .value(QStringLiteral("book_id"))
                         .toString();
        }
    }
    ASSERT_GE(paths.size(), 2);
    EXPECT_EQ(paths.mid(paths.size() - 2), (QStringList{QStringLiteral("/mark_books/unwish"),
                                                        QStringLiteral("/mark_books/wish")}));
    EXPECT_EQ(bookId, QStringLiteral("5"));
}

TEST_F(WishTest, ABookIdOfZeroSendsNothingAndStaysLoading) {
    logIn(QStringLiteral("zozuru"));
    BookWishDao dao(0);
    dao.setDelegate(&owner_);
    dao.requestToWishBook();
    EXPECT_TRUE(dao.loadingData());
    EXPECT_TRUE(dao.isWish());
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(owner_.reports.empty());
    EXPECT_EQ(wishCalls(), 0);
}

TEST_F(WishTest, FailuresReportAnEmptyDictionaryAndMarkNothing) {
    // A visitor: the server asks for a login.
    {
        BookWishDao dao(5);
        dao.setDelegate(&owner_);
        const Reports::Report& report = mark(dao, false);
        EXPECT_FALSE(report.success);
        EXPECT_TRUE(report.userInfo.isEmpty());
    }
    logIn(QStringLiteral("zozuru"));
    EXPECT_TRUE(wishedOnServer(5));
    // A book the catalogue lacks, then a connection dropped before the reply.
    {
        BookWishDao dao(987654321);
        dao.setDelegate(&owner_);
        const Reports::Report& report = mark(dao, true);
        EXPECT_FALSE(report.success);
        EXPECT_TRUE(report.userInfo.isEmpty());
    }
    // Every attempt fails (the network layer sends again on a dropped kept-alive connection);
    // what is left of the faults stays queued, so this comes last.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), QStringLiteral("/mark_books/unwish")},
                                    {QStringLiteral("kind"), QStringLiteral("drop")},
                                    {QStringLiteral("times"), QStringLiteral("8")}}));
    BookWishDao dao(5);
    dao.setDelegate(&owner_);
    const Reports::Report& report = mark(dao, false);
    EXPECT_FALSE(report.success);
    EXPECT_TRUE(report.userInfo.isEmpty());
    EXPECT_TRUE(wishedOnServer(5)); // nothing was marked
}

TEST(BookLikeBtnTest, TheTwoLooksApplyOncePerChangeAndFollowTheEdition) {
    BookLikeBtn button(QRectF(0, 0, 60, 48));
    const int first = button.looksApplied();
    EXPECT_EQ(button.btnLabel()->text(), QString::fromUtf8("喜欢"));
    EXPECT_EQ(button.btnLabel()->textColor(), QColor(165, 165, 165));
    EXPECT_EQ(button.favImage()->frame(), QRectF(20, 0, 20, 20));
    EXPECT_EQ(button.btnLabel()->frame(), QRectF(15, 32, 30, 16));
    EXPECT_EQ(button.btnLineView()->frame(), QRectF(0.5, 0, 0.5, 48));

    button.setIsLike(false); // a new button is not wished: nothing changes
    EXPECT_EQ(button.looksApplied(), first);
    button.setIsLike(true);
    button.setIsLike(true);
    EXPECT_EQ(button.looksApplied(), first + 1);
    EXPECT_EQ(button.btnLabel()->textColor(), uitest::kPersonalColor);
    const QImage personal = button.favImage()->image().qimage();
    {
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(button.btnLabel()->textColor(), uitest::kEnterpriseColor);
        EXPECT_NE(button.favImage()->image().qimage(), personal)
            << button.favImage()->image().isNull() << personal.isNull() << button.isLike()
            << platform::Image::named(QStringLiteral("TweetCollectionBtn_Hover")).isNull();
    }
    EXPECT_EQ(button.btnLabel()->textColor(), uitest::kPersonalColor);
    button.setIsLike(false);
    EXPECT_EQ(button.btnLabel()->textColor(), QColor(165, 165, 165));
}

} // namespace rowswish

} // namespace wishtest
