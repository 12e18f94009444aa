// The borrowed-book lists against the store server on loopback: the seeded loans of the
// readers, each kind of loan with its own call, page parameter and source, paging of 30 until
// "totalPage", a reload that keeps the rows until its reply, failures; and the record-to-book
// rules on their own.

#include "src/library/PersonBorrowedDao.h"

#include "platform/core/Json.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "tests/store/StoreTestSupport.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace borrowlistdaotest {

namespace {

using storetest::text;

// The call's name does more than address the server: bookWithBorrowInfo() takes it as its second
// argument and derives the book's source from it.
constexpr char kBuyBorrow[] = "getBuyBorrowEbooks";
constexpr char kStoreBorrow[] = "myBorrowBookList";

// Tells the code under test who is reading, without a real account. It reports a login at all
// times, so the "no session" case below removes only the cookies while the client still believes
// it is signed in.
struct Reader : UserPinProvider {
    // The parameter has the same name as the field; inside the brackets the name means the
    // parameter, which is moved into the field.
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// The format has no time zone, so the result is in local time and equals a book's date only if
// that was read the same way. The parameter hides the text() helper inside this function.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Calls the conversion directly on hand-made records, so no server, login or delegate is involved.
TEST(PersonBorrowedDao, ARecordBecomesABorrowedBook) {
    const QVariantMap storeLoan{
        {QStringLiteral("ebookId"), 31},
        {QStringLiteral("name"), text("山海经")},
        {QStringLiteral("author"), text("佚名氏")},
        {QStringLiteral("imageUrl"), QStringLiteral("https://c/1.png")},
        {QStringLiteral("largeImageUrl"), QStringLiteral("https://c/2.png")},
        {QStringLiteral("fileSize"), 1.25},
        {QStringLiteral("currentTime"), QStringLiteral("2026-12-01 08:00:00")},
        {QStringLiteral("isBorrow"), true},
        {QStringLiteral("isAlreadyBorrow"), true},
        {QStringLiteral("canBorrowDays"), 14},
        {QStringLiteral("userBorrowStartTime"), QStringLiteral("2026-11-30 08:00:00")},
        {QStringLiteral("userBorrowEndTime"), QStringLiteral("2026-12-04 08:00:00")},
        {QStringLiteral("format"), QStringLiteral("epub")},
    };
    // The record has no field for the source. The name of the call given here makes it a store
    // loan, just as the buyer's name does for the second record.
    const auto book = PersonBorrowedDao::bookWithBorrowInfo(storeLoan, QString(kStoreBorrow));
    EXPECT_EQ(book->bookID(), 31);
    EXPECT_EQ(book->title(), text("山海经"));
    EXPECT_EQ(book->author(), text("佚名氏"));
    EXPECT_EQ(book->coverURL(), QStringLiteral("https://c/1.png"));
    EXPECT_EQ(book->largeCoverURL(), QStringLiteral("https://c/2.png"));
    EXPECT_DOUBLE_EQ(book->size(), 1.25);
    EXPECT_EQ(book->currentTime(), at("2026-12-01 08:00:00"));
    EXPECT_TRUE(book->isStoreBorrow());
    EXPECT_TRUE(book->isAlreadyStoreBorrow());
    EXPECT_EQ(book->canStoreBorrowDays(), 14);
    EXPECT_EQ(book->storeBorrowStartTime(), at("2026-11-30 08:00:00"));
    EXPECT_EQ(book->storeBorrowEndTime(), at("2026-12-04 08:00:00"));
    // The record has no "isBuyBorrow" key, and a missing flag must read as false.
    EXPECT_FALSE(book->isBuyBorrow());
    EXPECT_EQ(book->bookFormat(), BookModel::FormatEPUB);
    EXPECT_EQ(book->bookSource(), BookModel::SourceStoreBorrow);

    // Stands for a key that is present with a JSON null, which the conversion must handle apart
    // from a key that is left out.
    const QVariant null = platform::Json::null();
    // A reader's loan uses its own keys for the flags and dates. The empty store end date and the
    // null current time are there to show that neither turns into a valid date.
    const QVariantMap buyerLoan{
        {QStringLiteral("ebookId"), 32},
        {QStringLiteral("name"), null},
        {QStringLiteral("author"), null},
        {QStringLiteral("isBuyBorrow"), true},
        {QStringLiteral("isAlreadyUserBuyBorrow"), true},
        {QStringLiteral("userBuyBorrowStartTime"), QStringLiteral("2026-11-30 08:00:00")},
        {QStringLiteral("userBuyBorrowEndTime"), QStringLiteral("2026-12-01 18:00:00")},
        {QStringLiteral("userBorrowEndTime"), QString()},
        {QStringLiteral("currentTime"), null},
        {QStringLiteral("format"), QStringLiteral("pdf")},
    };
    const auto lent = PersonBorrowedDao::bookWithBorrowInfo(buyerLoan, QString(kBuyBorrow));
    EXPECT_EQ(lent->bookSource(), BookModel::SourceBuyBorrow);
    EXPECT_TRUE(lent->isBuyBorrow());
    EXPECT_TRUE(lent->isAlreadyBuyBorrow());
    EXPECT_EQ(lent->buyBorrowEndTime(), at("2026-12-01 18:00:00"));
    EXPECT_FALSE(lent->storeBorrowEndTime().isValid()) << "an empty date is skipped";
    EXPECT_FALSE(lent->currentTime().isValid());
    // Null is treated differently per field: a null name becomes an empty title, while a null
    // author is replaced by the text for unknown.
    EXPECT_EQ(lent->title(), QString());
    EXPECT_EQ(lent->author(), text("佚名")) << "a missing author reads as unknown";
    EXPECT_EQ(lent->bookFormat(), BookModel::FormatPDF);

    struct Format {
        QVariant value;
        qint32 format;
    };
    // The match is exact and case-sensitive: "epub" gives 2, while "EPUB", an empty text, an
    // unknown format, a null and a missing key all give 0.
    for (const Format& f :
         {Format{QStringLiteral("EPUB"), 0}, Format{QString(), 0}, Format{QStringLiteral("txt"), 0},
          Format{null, 0}, Format{QVariant(), 0}, Format{QStringLiteral("epub"), 2}}) {
        QVariantMap record{{QStringLiteral("ebookId"), 1}};
        // An invalid value means "leave the key out", which keeps the missing key apart from the
        // null case.
        if (f.value.isValid()) {
            record.insert(QStringLiteral("format"), f.value);
        }
        EXPECT_EQ(
            PersonBorrowedDao::bookWithBorrowInfo(record, QString(kStoreBorrow))->bookFormat(),
            f.format)
            << f.value.toString().toStdString();
    }
}

class BorrowLists : public storetest::StoreServerTest {
protected:
    // The provider is installed globally, so it is removed here; otherwise later tests would still
    // run as this test's reader.
    void TearDown() override {
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // Both halves are needed: the provider tells the client who is reading, and signIn() gives the
    // server a session for the same reader.
    void readAs(const QString& pin) {
        UserPinProvider::install(std::make_shared<Reader>(pin));
        signIn(pin);
    }
    // Store loans of the books, ending in `endsIn` seconds.
    void lend(const QString& user, const QList<qint64>& ids, qint64 endsIn) {
        // The hook takes all ids in one field, joined by commas: 1001 and 1002 become "1001,1002".
        QStringList parts;
        for (const qint64 id : ids) {
            parts << QString::number(id);
        }
        const auto reply = server_.hook("POST", QStringLiteral("/borrow/store"),
                                        {{QStringLiteral("user_name"), user},
                                         {QStringLiteral("book_ids"), parts.join(u',')},
                                         {QStringLiteral("ends_in"), QString::number(endsIn)}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // Keeps the order of the rows, so comparing the result also checks that pages are added in
    // sequence and without repeats.
    static QList<qint64> ids(const PersonBorrowedDao& dao) {
        QList<qint64> found;
        for (const auto& book : dao.books()) {
            found << book->bookID();
        }
        return found;
    }
    // Loads the first page of the borrow type and waits for the report.
    bool load(PersonBorrowedDao& dao, qint32 type) {
        // Counts the reports before asking and waits for one more, so the helper also works when
        // earlier loads have already reported. A true result says only that a report came, not
        // that the load succeeded.
        const std::size_t before = reports_.reports.size();
        dao.reloadData();
        dao.fetchDataWithUserBorrowType(type);
        return reports_.waitFor(before + 1);
    }

    // The lists hold a pointer to this object as their delegate. As a fixture member it outlives
    // the lists, which are local to the tests.
    storetest::Reports reports_;
};

// Also covers a reader without loans of one kind: "plainuser" has none from buyers, and that empty
// answer must still be reported as a success.
TEST_F(BorrowLists, SeededReadersEachKindWithItsOwnCallAndSource) {
    struct Case {
        const char* reader;
        qint32 type;
        int count;
        qint32 source;
        const char* function;
        const char* pageKey;
    };
    // The two calls name their page parameter differently, "page" for buyers' loans and
    // "currentPage" for the store's, so each case states the key it expects.
    const Case cases[] = {
        {"boughtreader", PersonBorrowedDao::BorrowFromBuyer, 2, BookModel::SourceBuyBorrow,
         kBuyBorrow, "page"},
        {"boughtreader", PersonBorrowedDao::BorrowFromStore, 2, BookModel::SourceStoreBorrow,
         kStoreBorrow, "currentPage"},
        {"plainuser", PersonBorrowedDao::BorrowFromBuyer, 0, BookModel::SourceBuyBorrow, kBuyBorrow,
         "page"},
        {"plainuser", PersonBorrowedDao::BorrowFromStore, 2, BookModel::SourceStoreBorrow,
         kStoreBorrow, "currentPage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + " " + c.function);
        readAs(QString::fromLatin1(c.reader));
        // Cleared after signing in, so that sent() returns only the list request made below.
        ASSERT_TRUE(server_.clearRequestLog());
        PersonBorrowedDao dao;
        dao.setDelegate(&reports_);
        ASSERT_TRUE(load(dao, c.type));
        EXPECT_TRUE(reports_.reports.back().success);
        EXPECT_EQ(reports_.reports.back().dao, &dao);
        ASSERT_EQ(dao.books().size(), c.count);
        EXPECT_FALSE(dao.hasMore());
        EXPECT_FALSE(dao.loadingData());
        for (const auto& book : dao.books()) {
            EXPECT_EQ(book->bookSource(), c.source);
            EXPECT_EQ(book->bookFormat(), BookModel::FormatEPUB);
            EXPECT_FALSE(book->title().isEmpty());
            EXPECT_TRUE(book->currentTime().isValid());
            // Each kind of loan fills its own flag and its own end date, so the expected ones are
            // chosen by the type that was asked for.
            const bool fromStore = c.type == PersonBorrowedDao::BorrowFromStore;
            EXPECT_EQ(book->isStoreBorrow(), fromStore);
            EXPECT_EQ(book->isBuyBorrow(), !fromStore);
            EXPECT_TRUE(
                (fromStore ? book->storeBorrowEndTime() : book->buyBorrowEndTime()).isValid());
        }
        const QList<QVariantMap> bodies = sent(c.function);
        ASSERT_EQ(bodies.size(), 1);
        EXPECT_EQ(bodies[0].value(QString::fromLatin1(c.pageKey)).toLongLong(), 1);
        EXPECT_EQ(bodies[0].value(QStringLiteral("pageSize")).toLongLong(), 30);
        // Exactly two fields may be sent, the page and the page size; a request carrying both page
        // keys would fail here.
        EXPECT_EQ(bodies[0].size(), 2);
        // Ends this reader's session, so the next case starts from its own sign-in.
        platform::CookieStore::shared().deleteAllCookies();
    }
}

TEST_F(BorrowLists, PagesOfThirtyUntilTheLastPage) {
    const QString reader = QStringLiteral("pager");
    readAs(reader);
    QList<qint64> lent;
    // 1001 to 1061 makes 61 loans, which is 30 + 30 + 1: two full pages and a third with a single
    // row.
    for (qint64 id = 1001; id <= 1061; ++id) {
        lent << id;
    }
    lend(reader, lent, 86400);
    PersonBorrowedDao dao;
    dao.setDelegate(&reports_);
    const qint32 type = PersonBorrowedDao::BorrowFromStore;
    ASSERT_TRUE(load(dao, type));
    EXPECT_EQ(dao.pageCount(), 3);
    EXPECT_TRUE(dao.hasMore());
    EXPECT_EQ(dao.books().size(), 30);
    EXPECT_EQ(dao.books().front()->title(), text("借阅书 1001"));

    dao.fetchMoreDataWithUserBorrowType(type);
    EXPECT_TRUE(dao.loadingData());
    // Asks again while page 2 is still loading. The call must be ignored; had it counted, the
    // current page would be 3 after the next report instead of 2.
    dao.fetchMoreDataWithUserBorrowType(type);
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_EQ(dao.currentPage(), 2) << "no second page while one loads";
    EXPECT_TRUE(dao.hasMore());
    dao.fetchMoreDataWithUserBorrowType(type);
    ASSERT_TRUE(reports_.waitFor(3));
    EXPECT_EQ(dao.currentPage(), 3);
    EXPECT_FALSE(dao.hasMore()) << "page 3 of 3";
    // All 61 ids in the order they were lent: no page was lost, loaded twice or put in the wrong
    // place.
    EXPECT_EQ(ids(dao), lent);
    // Past the last page nothing is sent, so the list is not loading right after the call and the
    // page number stays at 3.
    dao.fetchMoreDataWithUserBorrowType(type);
    EXPECT_FALSE(dao.loadingData());
    EXPECT_EQ(dao.currentPage(), 3);

    // A reload keeps the rows until its reply replaces them.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/borrow/store/clear"),
                          {{QStringLiteral("user_name"), reader}})
                    .ok());
    lend(reader, {7}, 3600);
    dao.reloadData();
    dao.fetchDataWithUserBorrowType(type);
    // Read right after the request, before waiting for its reply: the 61 old rows are still there,
    // although the server now has only book 7.
    EXPECT_EQ(dao.books().size(), 61);
    // The fourth report in all, after one for each of the three pages; the ignored calls above add
    // none to that number.
    ASSERT_TRUE(reports_.waitFor(4));
    EXPECT_EQ(ids(dao), QList<qint64>{7});
    EXPECT_FALSE(dao.hasMore());
}

TEST_F(BorrowLists, FailuresReportTheCodeAndKeepTheRows) {
    readAs(QStringLiteral("plainuser"));
    PersonBorrowedDao dao;
    dao.setDelegate(&reports_);
    const qint32 type = PersonBorrowedDao::BorrowFromStore;
    // A good load first, so that there are two rows for the failures to leave alone.
    ASSERT_TRUE(load(dao, type));
    ASSERT_EQ(dao.books().size(), 2);

    // An empty `fault` means nothing is queued, and the failure comes from the missing session
    // alone. `code` is the number the report must carry in its user info.
    struct Case {
        const char* what;
        testsupport::StoreServer::Fields fault;
        bool signedIn;
        qint64 code;
    };
    const Case cases[] = {
        {"no session", {}, false, 3},
        {"a server error",
         {{QStringLiteral("kind"), QStringLiteral("code")}, {QStringLiteral("code"), "-1"}},
         true,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.signedIn) {
            platform::CookieStore::shared().deleteAllCookies();
        } else {
            // Needed again because the case before it deleted the cookies; otherwise this one
            // would fail for lack of a session and not with the server's -1.
            signIn(QStringLiteral("plainuser"));
        }
        if (!c.fault.isEmpty()) {
            // The fault is first tied to the store loans' call and then given the case's own
            // fields, so no other request can use it up.
            testsupport::StoreServer::Fields fields{
                {QStringLiteral("function"), QString::fromLatin1(kStoreBorrow)}};
            fields.append(c.fault);
            ASSERT_TRUE(server_.queueFault(fields));
        }
        // Passes for a failed request too, since load() waits only for the report; whether it
        // succeeded is checked below.
        ASSERT_TRUE(load(dao, type));
        const auto& report = reports_.reports.back();
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.userInfo.value(QStringLiteral("code")).toLongLong(), c.code);
        EXPECT_FALSE(dao.loadingData());
        EXPECT_EQ(dao.books().size(), 2);
        EXPECT_TRUE(dao.refresh()) << "the next reply still replaces the rows";
    }

    // A reply without "totalPage" ends the paging on the first page.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(kStoreBorrow)},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), R"({"code":"0","resultList":[]})"}}));
    // The session from the last case is still in place, so this reply succeeds. Its empty
    // "resultList" must clear the two rows that outlived the failures.
    ASSERT_TRUE(load(dao, type));
    EXPECT_TRUE(reports_.reports.back().success);
    EXPECT_TRUE(dao.books().isEmpty());
    EXPECT_FALSE(dao.hasMore());
}

} // namespace

} // namespace borrowlistdaotest
