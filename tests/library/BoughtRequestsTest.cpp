// The requests of the bought-book lists against the store server on loopback: the reader's
// bought and given books a page at a time, the books bought on this device without an
// account, and the store information of the device-store purchases; what each sends, what
// each record becomes, where the paging ends, and failures that keep the rows.

#include "src/data/BookModel.h"
#include "src/data/IAPModel.h"
#include "src/data/UserPinProvider.h"
#include "src/library/AnonymBuyedDao.h"
#include "src/library/IAPBooksInfoDAO.h"
#include "src/library/PersonBuyedDAO.h"
#include "src/util/ZODOdevUtils.h"
#include "tests/store/StoreTestSupport.h"

#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace boughtrequeststest {

namespace {

using storetest::text;

// Runs three data access objects against the loopback server and checks both the requests they
// send and the books they build. A test first puts purchases, gifts or faults into the server
// through the fixture's helpers, then starts a fetch and waits for the delegate's report before it
// reads any rows. Reports add up within one Reports object, so the number given to waitFor() grows
// by one with each request. The server's request log also adds up, which is how a test counts the
// requests and looks at their fields. Only the tests of the reader's own books log in; the others
// rely on the device id or on a list of purchases.
const QString kReader = QStringLiteral("bought-reader");

// Supplies the pin that the reader's books are expected to carry in userPin().
struct Reader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

// Joins with commas and puts none at the end: 3 and 5 become "3,5", and an empty list becomes an
// empty string. Repeated ids stay, which the anonymous purchases depend on.
QString ids(const QList<qint64>& list) {
    QStringList parts;
    for (const qint64 id : list) {
        parts << QString::number(id);
    }
    return parts.join(u',');
}

class BoughtRequests : public storetest::StoreServerTest {
protected:
    void TearDown() override {
        // The provider is installed for the whole process, so it has to go before another test
        // runs. The base class still has its own cleanup to do after that.
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    void logIn() {
        // Logging in has two halves that must name the same reader: the provider answers the app's
        // code, and signIn() opens the session the server knows.
        UserPinProvider::install(std::make_shared<Reader>());
        signIn(kReader);
    }
    // Adds to what the reader already has: a second call leaves the earlier books in the list.
    void own(const QList<qint64>& books) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/books"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("book_ids"), ids(books)}})
                        .ok());
    }
    // The book needs no own() call as well; the gift alone puts it in the reader's list.
    void gift(qint64 id, const QString& sender) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/gift"),
                              {{QStringLiteral("user_name"), kReader},
                               {QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("sent_nick_name"), sender}})
                        .ok());
    }
    // Changes how the server describes one book. The id goes first and the given fields are
    // appended to it, all values as strings.
    void mark(qint64 id, const testsupport::StoreServer::Fields& marks) {
        testsupport::StoreServer::Fields fields{{QStringLiteral("book_id"), QString::number(id)}};
        fields.append(marks);
        EXPECT_TRUE(server_.hook("POST", QStringLiteral("/bought/record"), fields).ok());
    }
    // Records purchases under this device's id, the one AnonymBuyedDao sends. Calls add up and may
    // repeat a book, each repeat being a purchase of its own.
    void boughtHere(const QList<qint64>& books) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/anonymous"),
                              {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                               {QStringLiteral("book_ids"), ids(books)}})
                        .ok());
    }
    // The fault is used up by one reply, so the fetch after it succeeds with no cleanup. A failed
    // ASSERT_TRUE in here leaves only this helper, not the test that called it.
    void failNext(const QString& function) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), function},
                                        {QStringLiteral("kind"), QStringLiteral("code")},
                                        {QStringLiteral("code"), QStringLiteral("5")}}));
    }
    // The query fields of the community calls to `path`, oldest first.
    QList<QVariantMap> communityFields(const QString& path) {
        // Collects from the whole log of the test, so calls made by earlier cases of a loop are in
        // the list too.
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                found.append(map.value(QStringLiteral("fields")).toMap());
            }
        }
        return found;
    }
    // Works for each DAO here that has books(), and keeps order and repeats, so the result can be
    // compared with an exact list.
    template <typename Dao>
    static QList<qint64> bookIDs(const Dao& dao) {
        QList<qint64> found;
        for (const auto& book : dao.books()) {
            found << book->bookID();
        }
        return found;
    }

    // The DAOs get a pointer to this. They are locals of the test body and so are gone before the
    // fixture's members are.
    storetest::Reports reports_;
};

TEST_F(BoughtRequests, TheReadersBooksComeThirtyAPageAsBoughtOrGivenBooks) {
    logIn();
    QList<qint64> bought;
    // 31 books bought here, three more below and one gift make 35, so a page size of 30 leaves 5
    // for the second page.
    for (int i = 0; i < 31; ++i) {
        bought << addBook(QStringLiteral("Book %1").arg(i), QStringLiteral("Author"));
    }
    const qint64 given = addBook(text("礼物"), text("甲"));
    const qint64 unknownAuthor = addBook(text("无名"), text("乙"));
    const qint64 noAuthor = addBook(text("缺名"), text("丙"));
    const qint64 otherFormat = addBook(text("别的格式"), text("丁"));
    own(bought);
    own({unknownAuthor, noAuthor, otherFormat});
    gift(given, text("阿木"));
    // An author recorded as "1" and an author missing from the record must both end up as the same
    // placeholder name.
    mark(unknownAuthor, {{QStringLiteral("author"), QStringLiteral("1")}});
    mark(noAuthor, {{QStringLiteral("author_missing"), QStringLiteral("1")}});
    // The app has no use for format 4 and must store it as 0; the "0" for pass must turn into
    // false.
    mark(otherFormat, {{QStringLiteral("format"), QStringLiteral("4")},
                       {QStringLiteral("pass"), QStringLiteral("0")}});

    PersonBuyedDAO dao;
    dao.setDelegate(&reports_);
    dao.setPageSize(5); // the request asks for 30 all the same
    // Sends nothing by itself: after the two fetches below the log holds exactly two requests.
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_TRUE(reports_.reports[0].success);
    EXPECT_EQ(dao.books().size(), 30);
    // 35 books at 30 a page need two pages, which is known from the first reply on.
    EXPECT_EQ(dao.pageCount(), 2);
    EXPECT_TRUE(dao.hasMore());
    EXPECT_FALSE(dao.loadingData());
    dao.fetchMoreData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_FALSE(dao.hasMore());
    ASSERT_EQ(dao.books().size(), 35);

    const QList<QVariantMap> bodies = sent(PersonBuyedDAO::kFunctionId);
    ASSERT_EQ(bodies.size(), 2);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(bodies[page].value(QStringLiteral("pageSize")).toString(), QStringLiteral("30"));
        // Pages are counted from 1 in the request, while the index into the log starts at 0.
        EXPECT_EQ(bodies[page].value(QStringLiteral("currentPage")).toString(),
                  QString::number(page + 1));
    }

    struct Case {
        qint64 id;
        QString author;
        qint32 source;
        QString sentor;
        qint32 format;
        bool pass;
    };
    const Case cases[] = {
        {bought[0], QStringLiteral("Author"), BookModel::SourceBought, {}, 2, true},
        {given, text("甲"), BookModel::SourceGift, text("阿木"), 2, true},
        {unknownAuthor, text("佚名"), BookModel::SourceBought, {}, 2, true},
        {noAuthor, text("佚名"), BookModel::SourceBought, {}, 2, true},
        {otherFormat, text("丁"), BookModel::SourceBought, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::shared_ptr<BookModel> found;
        // Searches by id, because the test makes no claim about where the gift and the marked
        // books stand among the others.
        for (const auto& book : dao.books()) {
            if (book->bookID() == c.id) {
                found = book;
            }
        }
        // Has to stop the test here, since the checks below use the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->author(), c.author);
        EXPECT_EQ(found->bookSource(), c.source);
        EXPECT_EQ(found->sentor(), c.sentor);
        EXPECT_EQ(found->bookFormat(), c.format);
        EXPECT_EQ(found->pass(), c.pass);
        EXPECT_TRUE(found->isAlreadyBuy());
        EXPECT_EQ(found->userPin(), kReader);
        EXPECT_FALSE(found->coverURL().isEmpty());
    }
}

TEST_F(BoughtRequests, AFailedReloadKeepsTheRowsUntilAReplyReplacesThem) {
    logIn();
    const qint64 first = addBook(QStringLiteral("First"), QStringLiteral("A"));
    own({first});
    PersonBuyedDAO dao;
    dao.setDelegate(&reports_);
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(1));
    ASSERT_EQ(bookIDs(dao), QList<qint64>{first});

    // Must be queued before the fetch starts, or the reply could come back without the fault.
    failNext(QString::fromLatin1(PersonBuyedDAO::kFunctionId));
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_FALSE(reports_.reports[1].success);
    // The exact map is compared: the code arrives as the number 5 and nothing else comes with it.
    EXPECT_EQ(reports_.reports[1].userInfo,
              (QVariantMap{{QString::fromLatin1(PersonBuyedDAO::kCodeKey), 5}}));
    EXPECT_EQ(bookIDs(dao), QList<qint64>{first});
    EXPECT_FALSE(dao.loadingData());
    // The wish to reload outlives the failure. That is why the fetch below needs no new
    // reloadData() and still replaces the rows.
    EXPECT_TRUE(dao.refresh());

    const qint64 second = addBook(QStringLiteral("Second"), QStringLiteral("B"));
    own({second});
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(3));
    // Had the failed reply ended the reload, the rows would be first, first, second.
    EXPECT_EQ(bookIDs(dao), (QList<qint64>{first, second})) << "replaced, not appended";
}

TEST_F(BoughtRequests, AnonymousPurchasesPageByTheirAmount) {
    const qint64 book = addBook(text("论"), QStringLiteral("1"));
    struct Case {
        int amount;
        bool moreAfterPage2;
    };
    // Two pages of 20 cover 40 purchases exactly, so nothing is left after page 2. With 41 one
    // purchase remains and there must be more to fetch.
    for (const Case c : {Case{40, false}, Case{41, true}}) {
        SCOPED_TRACE(c.amount);
        // A purchase on another device, which must not be counted: in the first case it would
        // raise the amount from 40 to 41 and hasMore() would stay true.
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/bought/anonymous"),
                              {{QStringLiteral("device_id"), QStringLiteral("elsewhere")},
                               {QStringLiteral("book_ids"), QString::number(book)}})
                        .ok());
        QList<qint64> purchases;
        for (int i = 0; i < 20; ++i) {
            purchases << book;
        }
        boughtHere(purchases);
        boughtHere(purchases);
        if (c.amount == 41) {
            boughtHere({book});
        }
        AnonymBuyedDao dao;
        // A fresh counter for each case, used in place of the fixture's, so that waitFor(1) means
        // this case's first report.
        storetest::Reports reports;
        dao.setDelegate(&reports);
        dao.reloadData();
        dao.fetchData();
        ASSERT_TRUE(reports.waitFor(1));
        EXPECT_TRUE(dao.hasMore());
        dao.fetchMoreData();
        ASSERT_TRUE(reports.waitFor(2));
        // All 40 are the same book. Rows stand for purchases here and must not be merged by id.
        EXPECT_EQ(dao.books().size(), 40);
        EXPECT_EQ(dao.hasMore(), c.moreAfterPage2);
        const auto& first = dao.books().front();
        EXPECT_EQ(first->bookSource(), BookModel::SourceBoughtWithoutAccount);
        // The book was added with the author "1", which is replaced by the placeholder as in the
        // reader's own list.
        EXPECT_EQ(first->author(), text("佚名"));
        EXPECT_EQ(first->title(), text("论"));
        EXPECT_EQ(first->bookFormat(), BookModel::FormatEPUB);
        EXPECT_EQ(first->orderID(), QStringLiteral("A1"));
        EXPECT_TRUE(first->pass());
        EXPECT_TRUE(first->isAlreadyBuy());
        EXPECT_TRUE(first->userPin().isEmpty());
        const QList<QVariantMap> asked =
            communityFields(QString::fromLatin1(AnonymBuyedDao::kResource));
        // At least two and not exactly two, because in the second case the log still holds the
        // calls of the first. The last entry is this case's page 2 either way.
        ASSERT_GE(asked.size(), 2);
        EXPECT_EQ(asked.back().value(QStringLiteral("page")), QStringLiteral("2"));
        EXPECT_EQ(asked.back().value(QStringLiteral("count")), QStringLiteral("20"));
        EXPECT_EQ(asked.back().value(QStringLiteral("device_id")), ZODOdevUtils::uuid());
        // The next case starts from no purchases on this device.
        ASSERT_TRUE(server_
                        .hook("DELETE", QStringLiteral("/bought/anonymous"),
                              {{QStringLiteral("device_id"), ZODOdevUtils::uuid()}})
                        .ok());
    }
}

TEST_F(BoughtRequests, AnonymousRecordsAndAFailure) {
    // An explicit JSON null, as opposed to the third case, where the author key is absent. Both
    // must give the placeholder name.
    const QVariant null = platform::Json::null();
    struct Case {
        const char* what;
        QVariantMap record;
        QString author;
        qint32 format;
    };
    const Case cases[] = {
        {"epub",
         {{QStringLiteral("author"), text("老子")},
          {QStringLiteral("formatMeaning"), QStringLiteral("epub")}},
         text("老子"),
         2},
        {"pdf, null author",
         {{QStringLiteral("author"), null},
          {QStringLiteral("formatMeaning"), QStringLiteral("pdf")}},
         text("佚名"),
         1},
        {"other format",
         {{QStringLiteral("formatMeaning"), QStringLiteral("txt")}},
         text("佚名"),
         0},
    };
    for (const Case& c : cases) {
        // Needs neither a server nor a DAO object. The format is chosen by its word: epub gives 2,
        // pdf gives 1, and another word such as txt gives 0.
        const auto book = AnonymBuyedDao::bookWithRecord(c.record);
        EXPECT_EQ(book->author(), c.author) << c.what;
        EXPECT_EQ(book->bookFormat(), c.format) << c.what;
    }

    // Community calls are matched by path where the other DAOs' faults name a function id. This
    // one also carries a message, which has to reach the delegate next to the code.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), QString::fromLatin1(AnonymBuyedDao::kResource)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("7")},
         {QStringLiteral("message"), text("出错了")}}));
    AnonymBuyedDao dao;
    dao.setDelegate(&reports_);
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_FALSE(reports_.reports[0].success);
    EXPECT_EQ(reports_.reports[0].userInfo,
              (QVariantMap{{QString::fromLatin1(AnonymBuyedDao::kMessageKey), text("出错了")},
                           {QString::fromLatin1(AnonymBuyedDao::kCodeKey), 7}}));
    // A failure must end the loading state just as a success does.
    EXPECT_FALSE(dao.loadingData());
}

TEST_F(BoughtRequests, StorePurchasesAreAskedInOneRequestAndJoinedWithTheirTransactions) {
    const qint64 a = addBook(text("甲书"), QStringLiteral("1"));
    const qint64 b = addBook(text("乙书"), text("乙"));
    const qint64 pdf = addBook(text("丙书"), text("丙"));
    mark(pdf, {{QStringLiteral("format"), QStringLiteral("1")}});
    // Pairs a book id, kept as a string in the model, with the transaction that bought it.
    const auto purchase = [](qint64 id, const char* transaction) {
        return std::make_shared<IAPModel>(
            IAPModel{QString::number(id), QString::fromLatin1(transaction), 0});
    };
    IAPBooksInfoDAO dao;
    dao.setDelegate(&reports_);
    // Book a is bought twice, under t-1 and t-3, with another purchase in between. That shows both
    // what is sent for a repeated id and which transaction its rows receive.
    dao.startRequestWithIAPModels(
        {purchase(a, "t-1"), purchase(b, "t-2"), purchase(a, "t-3"), purchase(pdf, "t-4")});
    ASSERT_TRUE(reports_.waitFor(1));
    ASSERT_TRUE(reports_.reports[0].success);
    const QList<QVariantMap> bodies = sent(IAPBooksInfoDAO::kFunctionId);
    ASSERT_EQ(bodies.size(), 1);
    // The repeated id is sent twice and a comma follows the last one too: ids 11, 12 and 13 for a,
    // b and pdf would give "11,12,11,13,".
    EXPECT_EQ(bodies[0].value(QStringLiteral("ebookIdList")).toString(),
              QStringLiteral("%1,%2,%1,%3,").arg(a).arg(b).arg(pdf));
    ASSERT_EQ(bookIDs(dao), (QList<qint64>{a, b, a, pdf}));
    const auto books = dao.books();
    // Purchases are joined to records by book id, so the first row of a carries t-3 although t-1
    // stood at its place in the list.
    EXPECT_EQ(books[0]->orderID(), QStringLiteral("t-3")) << "the later purchase of an id wins";
    EXPECT_EQ(books[1]->orderID(), QStringLiteral("t-2"));
    EXPECT_EQ(books[1]->author(), text("乙"));
    EXPECT_EQ(books[1]->title(), text("乙书"));
    EXPECT_EQ(books[0]->bookFormat(), BookModel::FormatEPUB);
    EXPECT_EQ(books[3]->bookFormat(), BookModel::FormatPDF);
    for (const auto& book : books) {
        // Marked like the anonymous purchases, as these books belong to no account either.
        EXPECT_EQ(book->bookSource(), BookModel::SourceBoughtWithoutAccount);
        EXPECT_TRUE(book->isAlreadyBuy());
    }

    // A record whose book has no recorded purchase gets no order.
    EXPECT_TRUE(dao.bookWithRecord({{QStringLiteral("ebookId"), 999999}})->orderID().isEmpty());

    // No purchase: asked all the same, with an empty list.
    dao.reloadData();
    // reloadData() came first, so the empty reply must clear the four rows of the earlier request.
    dao.startRequestWithIAPModels({});
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_TRUE(reports_.reports[1].success);
    EXPECT_TRUE(dao.books().isEmpty());
    const QList<QVariantMap> again = sent(IAPBooksInfoDAO::kFunctionId);
    ASSERT_EQ(again.size(), 2);
    // Checked before the value, because reading an absent key would give an empty string as well
    // and the next line could not tell the two apart.
    ASSERT_TRUE(again[1].contains(QStringLiteral("ebookIdList")));
    EXPECT_EQ(again[1].value(QStringLiteral("ebookIdList")).toString(), QString());

    // A failure is told without details.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("function"), QString::fromLatin1(IAPBooksInfoDAO::kFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("5")}}));
    dao.startRequestWithIAPModels({purchase(b, "t-2")});
    ASSERT_TRUE(reports_.waitFor(3));
    EXPECT_FALSE(reports_.reports[2].success);
    // Differs from the other two DAOs, which pass the code on: here a listener learns only that
    // the request failed.
    EXPECT_TRUE(reports_.reports[2].userInfo.isEmpty());
}

} // namespace

} // namespace boughtrequeststest
