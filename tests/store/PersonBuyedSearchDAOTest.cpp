// The search of the reader's bought and gifted books against the store server on loopback:
// the records as book entities, paging, a reload that keeps the rows until its reply, and
// failures; and the record-to-book rules on their own.

#include "src/library/PersonBuyedSearchDAO.h"

#include "platform/core/Json.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/library/PersonBoughtDao.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace personbuyedsearchdaotest {

namespace {

using storetest::text;

// Checks how purchase records turn into BookModel objects and how PersonBuyedSearchDAO pages,
// reloads and fails. The first test feeds handmade records straight to the conversion. The
// BoughtSearch tests add books on the server, assign them with own and gift, run search, wait on
// reports_ and compare the rows through foundIDs. The name below ties this together: it is the pin
// the app sees, the user who signs in and the owner of the books on the server, so these have to
// stay the same.
const QString kReader = QStringLiteral("alice");

// Reports a signed-in reader whatever the server session is. That lets the "no session" case below
// remove the cookies while the app still takes the reader as logged in.
struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

TEST(PersonBoughtDao, ARecordBecomesAnOwnedBook) {
    // The records carry no pin, so the userPin expected below can only come from this provider.
    UserPinProvider::install(std::make_shared<Reader>());
    // A JSON null is a present key without a value; the cases below check it as well as keys that
    // are absent altogether.
    const QVariant null = platform::Json::null();
    struct Case {
        const char* name;
        QVariantMap info;
        QString author;
        qint32 source;
        QString sentor;
        qint32 format;
        bool pass;
    };
    // Leaves out author, format, sentNickName and pass, so a case that does not add them tests
    // what a missing key gives.
    const QVariantMap base{{QStringLiteral("bookId"), 31},
                           {QStringLiteral("orderId"), 9001},
                           {QStringLiteral("name"), QStringLiteral("T")},
                           {QStringLiteral("imgUrl"), QStringLiteral("https://c/1.png")},
                           {QStringLiteral("largeSizeImgUrl"), QStringLiteral("https://c/2.png")},
                           {QStringLiteral("size"), 1.5},
                           {QStringLiteral("starLevel"), 4}};
    // Works on a copy, so cases do not affect each other; an extra entry would replace a base
    // entry with the same key.
    const auto with = [&](QVariantMap extra) {
        QVariantMap info = base;
        info.insert(extra);
        return info;
    };
    // A giver's name makes the book a gift; a null or missing one makes it bought. Formats 1 and 2
    // are kept, while 7 or no format gives 0. A null author and the text "1" both become the
    // placeholder author, and a null or missing pass reads as false.
    const Case cases[] = {
        {"bought EPUB on sale",
         with({{QStringLiteral("author"), QStringLiteral("张三")},
               {QStringLiteral("format"), 2},
               {QStringLiteral("pass"), true}}),
         QStringLiteral("张三"), BookModel::SourceBought, QString(), 2, true},
        {"a gift of a PDF",
         with({{QStringLiteral("author"), QStringLiteral("李四")},
               {QStringLiteral("format"), 1},
               {QStringLiteral("sentNickName"), QStringLiteral("阿木")}}),
         QStringLiteral("李四"), BookModel::SourceGift, QStringLiteral("阿木"), 1, false},
        {"author \"1\", unknown format, null giver",
         with({{QStringLiteral("author"), QStringLiteral("1")},
               {QStringLiteral("format"), 7},
               {QStringLiteral("sentNickName"), null},
               {QStringLiteral("pass"), null}}),
         text("佚名"), BookModel::SourceBought, QString(), 0, false},
        {"null author", with({{QStringLiteral("author"), null}}), text("佚名"),
         BookModel::SourceBought, QString(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto book = PersonBoughtDao::initWithBoughtBookInfo(c.info);
        EXPECT_EQ(book->bookID(), 31);
        // The record holds the number 9001, while the book keeps its order id as text.
        EXPECT_EQ(book->orderID(), QStringLiteral("9001"));
        EXPECT_EQ(book->title(), QStringLiteral("T"));
        EXPECT_EQ(book->author(), c.author);
        EXPECT_EQ(book->coverURL(), QStringLiteral("https://c/1.png"));
        EXPECT_EQ(book->largeCoverURL(), QStringLiteral("https://c/2.png"));
        EXPECT_EQ(book->sentor(), c.sentor);
        EXPECT_DOUBLE_EQ(book->size(), 1.5);
        EXPECT_EQ(book->bookFormat(), c.format);
        EXPECT_EQ(book->bookSource(), c.source);
        // Holds for the gift as well: a book received from someone else also counts as bought.
        EXPECT_TRUE(book->isAlreadyBuy());
        EXPECT_EQ(book->pass(), c.pass);
        EXPECT_EQ(book->starLevel(), 4);
        EXPECT_EQ(book->userPin(), kReader);
    }
    // The provider is shared by the process and this test has no fixture to clean up, so it must
    // be removed here. The checks above are EXPECTs, which do not return early, so a failed one
    // does not skip this line.
    UserPinProvider::install(nullptr);
}

class BoughtSearch : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        UserPinProvider::install(std::make_shared<Reader>());
        // Set before any search, since the tests learn that a reply has arrived only through these
        // reports.
        dao_.setDelegate(&reports_);
    }
    void TearDown() override {
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }

    // Makes all the ids the reader's bought books in one request, as a comma-separated list.
    void own(const QList<qint64>& ids) {
        QStringList parts;
        for (const qint64 id : ids) {
            parts << QString::number(id);
        }
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/books"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("book_ids"), parts.join(u',')}})
                        .ok());
    }
    // The sender given here is what the search later returns as the book's sentor.
    void gift(qint64 id, const QString& sender) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/gift"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("sent_nick_name"), sender}})
                        .ok());
    }
    // Keeps the order of the rows, so comparisons also check that a later page is appended after
    // the earlier ones.
    QList<qint64> foundIDs() const {
        QList<qint64> ids;
        for (const auto& book : dao_.books()) {
            ids << book->bookID();
        }
        return ids;
    }
    // Key and page size are set before the reload so that the request uses them. The two last
    // calls together produce one request and one report, which the counts in the tests rely on.
    void search(const QString& key, qint64 pageSize) {
        dao_.setSearchKey(key);
        dao_.setPageSize(pageSize);
        dao_.reloadData();
        dao_.fetchData();
    }

    // Declared before dao_ and therefore destroyed after it, so the delegate outlives the object
    // that points to it.
    storetest::Reports reports_;
    PersonBuyedSearchDAO dao_;
};

TEST_F(BoughtSearch, FindsTheReadersBoughtAndGiftedBooksPageByPage) {
    signIn(kReader);
    // Five books, three of which should be found: a by its title, b by its author's name, and c by
    // its title as a gift. notOwned matches but is not the reader's, and otherTitle is the
    // reader's but does not match.
    const qint64 a = addBook(QStringLiteral("山海 一"), QStringLiteral("甲"));
    const qint64 notOwned = addBook(QStringLiteral("山海 二"), QStringLiteral("甲"));
    const qint64 b = addBook(QStringLiteral("远方"), QStringLiteral("山海客"));
    const qint64 c = addBook(QStringLiteral("山海 三"), QStringLiteral("乙"));
    const qint64 otherTitle = addBook(QStringLiteral("河流"), QStringLiteral("丙"));
    own({a, b, otherTitle});
    gift(c, QStringLiteral("阿木"));
    (void)notOwned;

    search(QStringLiteral("山海"), 2);
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_TRUE(reports_.reports[0].success);
    EXPECT_EQ(foundIDs(), (QList<qint64>{a, b}));
    // Three matches at two per page make two pages: a and b first, then c alone.
    EXPECT_EQ(dao_.pageCount(), 2);
    EXPECT_TRUE(dao_.hasMore());
    EXPECT_FALSE(dao_.loadingData());
    EXPECT_EQ(dao_.books()[0]->bookSource(), BookModel::SourceBought);

    // Adds the second page to the rows already there instead of replacing them, and after it
    // hasMore turns false.
    dao_.fetchMoreData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_EQ(foundIDs(), (QList<qint64>{a, b, c}));
    EXPECT_FALSE(dao_.hasMore());
    EXPECT_EQ(dao_.books()[2]->bookSource(), BookModel::SourceGift);
    EXPECT_EQ(dao_.books()[2]->sentor(), QStringLiteral("阿木"));
    EXPECT_EQ(dao_.books()[2]->title(), QStringLiteral("山海 三"));

    // Read before the next search, which would add a third body. Index 1 is the request made by
    // fetchMoreData.
    const QList<QVariantMap> bodies = sent(PersonBuyedSearchDAO::kSearchFunctionId);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[1].value(QStringLiteral("currentPage")).toString(), QStringLiteral("2"));
    EXPECT_EQ(bodies[1].value(QStringLiteral("pageSize")).toString(), QStringLiteral("2"));
    // The log masks the key's value.
    EXPECT_TRUE(bodies[1].contains(QStringLiteral("key")));

    // A reload keeps the rows until its reply replaces them.
    search(QStringLiteral("远方"), 2);
    // Checked before waiting for the reply, while the new search is still under way.
    EXPECT_EQ(foundIDs(), (QList<qint64>{a, b, c}));
    ASSERT_TRUE(reports_.waitFor(3));
    EXPECT_EQ(foundIDs(), (QList<qint64>{b}));
}

TEST_F(BoughtSearch, FailuresKeepTheRowsAndTellAParameterErrorApart) {
    signIn(kReader);
    const qint64 a = addBook(QStringLiteral("山海"), QStringLiteral("甲"));
    own({a});
    search(QStringLiteral("山海"), 10);
    ASSERT_TRUE(reports_.waitFor(1));
    ASSERT_EQ(foundIDs(), QList<qint64>{a});

    // The userInfo tells the failures apart: a refused key carries an error code, while a missing
    // session leaves the map empty.
    struct Case {
        const char* name;
        QString key;
        bool signedIn;
        QVariantMap userInfo;
    };
    // 201 characters is the first length over the limit. The case without a session has to stay
    // last, because the deleted cookies are not restored for a following case.
    const Case cases[] = {
        {"a key over 200 characters",
         QString(201, QChar(u'山')),
         true,
         {{QString::fromLatin1(PersonBuyedSearchDAO::kErrorCodeKey), 1}}},
        {"no session", QStringLiteral("山海"), false, {}},
    };
    // Starts at 1 for the successful search above, so the cases wait for the second and third
    // report.
    std::size_t count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.signedIn) {
            platform::CookieStore::shared().deleteAllCookies();
        }
        search(c.key, 10);
        ASSERT_TRUE(reports_.waitFor(++count));
        const auto& report = reports_.reports.back();
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.userInfo, c.userInfo);
        EXPECT_FALSE(dao_.loadingData());
        // The row from the first search survives both failures.
        EXPECT_EQ(foundIDs(), QList<qint64>{a});
        // The next reply still replaces the rows.
        EXPECT_TRUE(dao_.refresh());
    }
}

} // namespace

} // namespace personbuyedsearchdaotest
