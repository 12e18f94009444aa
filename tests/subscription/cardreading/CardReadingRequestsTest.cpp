// The card reading requests against the store server on loopback and the real database: which
// list and which add a request names, the list's pages of 30, the search by GET and its
// failures, the book of a list entry, and the answers of an add through the request object and
// through the closures, with the card an answer 11 brings; and the server's rights.

#include "tests/subscription/cardreading/CardReadingSupport.h"

#include "src/data/BookModel.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadCardModel.h"
#include "src/net/NetError.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/subscription/AddNewReadBookDAO.h"
#include "src/subscription/AddNewZestReadBookDAO.h"
#include "src/subscription/BookModel+PersonZestReadDAO.h"
#include "src/subscription/PersonZestReadDAO.h"
#include "src/subscription/PersonZestReadSearchDAO.h"
#include "src/subscription/SubscriptionShellManagers.h"

#include <gtest/gtest.h>

namespace cardreadingrequeststest {

namespace {

using namespace cardreadingtest;
using storetest::text;

// The outcome an add through the closures ran, by name.
struct Outcome {
    // Empty until one of the five closures has run, which is what done() tests; a waiting test
    // therefore needs no separate flag.
    QString name;
    // Filled by the failure closure alone; after the other four outcomes it keeps its default
    // value.
    NetError error;
    bool done() const { return !name.isEmpty(); }
};

// Runs the closure form of the add and records which closure the answer picked. The closures write
// to outcome by reference after this call has returned, so the caller must keep outcome alive
// until done() is true; the tests wait on that before they read it.
void addThroughClosures(const std::shared_ptr<BookModel>& book, Outcome& outcome) {
    // Builds a closure that records a fixed name. The pointer is captured by value and points to a
    // string literal, so it stays valid after this helper has returned, while outcome remains a
    // reference to the caller's object.
    const auto named = [&outcome](const char* name) {
        return [&outcome, name] { outcome.name = QString::fromLatin1(name); };
    };
    AddNewZestReadBookDAO::addBookToZestRead(book, named("success"), named("userHasNoRights"),
                                             named("unsupportedBook"), named("bookUnAvailable"),
                                             [&outcome](const NetError& error) {
                                                 outcome.name = QStringLiteral("failure");
                                                 outcome.error = error;
                                             });
}

// A book with nothing set but its id, the one property the adds here supply. A test that passes
// with it shows that the add needs no title, format or list entry loaded beforehand.
std::shared_ptr<BookModel> bookWithID(qint64 id) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    return book;
}

// The reader's stored card numbers.
QStringList storedCards() {
    // Filled inside the database closure and returned right after it, so this relies on inDatabase
    // having run the closure by the time it returns. The query filters by the reader's pin, so
    // cards stored under other pins do not show, and it sets no order, so callers check the count
    // before they index.
    QStringList out;
    RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(
            QStringLiteral("SELECT readcard_no FROM readcard WHERE user_pin = ?"), {kReader});
        while (rows.next()) {
            out << rows.stringForColumnIndex(0);
        }
    });
    return out;
}

// Adds to the server fixture a look at the book page, so that a test can compare what the page
// offers with what an add then answers.
class CardReadingRequests : public CardReadingServerTest {
protected:
    // The book page's card flags for the caller: may read on a card, may still add it.
    std::pair<bool, bool> detailCardFlags(qint64 bookId) {
        // The optional tells "no reply yet" from "a reply without detail". Both callbacks give it
        // a value, a failed request an empty map, so the wait below ends on either.
        std::optional<QVariantMap> detail;
        ZODOdevAPIClient::defaultClient().POST(
            QStringLiteral("newBookDetail"), QVariantMap{{QStringLiteral("bookId"), bookId}},
            [&detail](const QVariant& reply) {
                detail = reply.toMap().value(QStringLiteral("detail")).toMap();
            },
            [&detail](const NetError&, const QVariant&) { detail = QVariantMap(); });
        EXPECT_TRUE(testsupport::waitUntil([&] { return detail.has_value(); }, 15000));
        // A key that is absent from the detail reads as false, so a failed request gives {false,
        // false}. That differs from each pair the tests expect, which keeps a failure from passing
        // as an answer.
        return {detail->value(QStringLiteral("isUserCanFluentRead")).toBool(),
                detail->value(QStringLiteral("isUserFluentReadAddToCard")).toBool()};
    }
};

} // namespace

// The team edition fixes the add whatever the login and type, and otherwise the login picks
// between the reader's add and the device's. The list depends on more: type 1 names the team list
// in the team edition alone, and in all other rows the login decides. The row with type 2 shows
// that the team list needs exactly type 1, not just any type other than 0.
TEST(CardReadingFunctions, TheEditionTheLoginAndTheKindNameTheListAndTheAdd) {
    struct Case {
        bool team;
        bool loggedIn;
        qint32 type;
        const char* list;
        const char* add;
    };
    const Case cases[] = {
        {false, false, 0, "deviceReadBookList", "addDeviceReadInfo"},
        {false, true, 0, "myNewCardReadBook", "addNewReadInfo"},
        {false, true, 1, "myNewCardReadBook", "addNewReadInfo"},
        {true, true, 0, "myNewCardReadBook", "addTobServiceReadInfo"},
        {true, false, 0, "deviceReadBookList", "addTobServiceReadInfo"},
        {true, true, 1, "tobServiceReadInfo", "addTobServiceReadInfo"},
        {true, false, 1, "tobServiceReadInfo", "addTobServiceReadInfo"},
        {true, true, 2, "myNewCardReadBook", "addTobServiceReadInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "team " << c.team << " login " << c.loggedIn << " type " << c.type);
        setTeamEdition(c.team);
        // The function names are worked out from the installed provider and the edition at the
        // time of the call, so both are set anew for each row before anything is asked.
        UserPinProvider::install(std::make_shared<Reader>(c.loggedIn));
        EXPECT_EQ(PersonZestReadDAO::listFunctionId(c.type), QString::fromLatin1(c.list));
        EXPECT_EQ(PersonZestReadDAO::addFunctionId(), QString::fromLatin1(c.add));
    }
    // The edition and the pin provider are process-wide, so they are put back here; otherwise
    // tests that run later in the same process would start with the last row's team edition and
    // reader.
    setTeamEdition(false);
    UserPinProvider::install(nullptr);
}

// The base entry holds what every row shares, and the rows vary author and format. An author of
// "1", a missing one and a null one all become the same placeholder name. Format 2 becomes EPUB
// and 1 becomes PDF, while 4 and 7 stay not set. The order id is the item id as text, 42 giving
// "42", and the large cover comes from largeSizeImgUrl, not imgUrl.
TEST(CardReadingFunctions, AListEntryBecomesACardBook) {
    const QVariantMap base{{QStringLiteral("itemId"), 42},
                           {QStringLiteral("ebookName"), text("书名")},
                           {QStringLiteral("imgUrl"), QStringLiteral("http://c/1")},
                           {QStringLiteral("largeSizeImgUrl"), QStringLiteral("http://c/2")},
                           {QStringLiteral("size"), 1.5},
                           {QStringLiteral("pass"), true},
                           {QStringLiteral("supportCardRead"), true}};
    struct Case {
        QVariant author; // invalid: left out
        QVariant format;
        QString shownAuthor;
        qint32 bookFormat;
    };
    const Case cases[] = {
        {text("作者"), 2, text("作者"), BookModel::FormatEPUB},
        {QStringLiteral("1"), 1, text("佚名"), BookModel::FormatPDF},
        {QVariant(), 4, text("佚名"), BookModel::FormatNotSet},
        {QVariant::fromValue(nullptr), 7, text("佚名"), BookModel::FormatNotSet},
    };
    for (const Case& c : cases) {
        QVariantMap entry = base;
        // An invalid QVariant leaves the key out altogether. One made from nullptr is valid, so it
        // is inserted and stands for an entry whose author is present but null; the two rows cover
        // both ways of having no author.
        if (c.author.isValid()) {
            entry.insert(QStringLiteral("author"), c.author);
        }
        entry.insert(QStringLiteral("format"), c.format);
        const auto book = PersonZestReadBook::initWithZestReadInfo(entry);
        EXPECT_EQ(book->author(), c.shownAuthor);
        EXPECT_EQ(book->bookFormat(), c.bookFormat);
        EXPECT_EQ(book->bookID(), 42);
        EXPECT_EQ(book->orderID(), QStringLiteral("42"));
        EXPECT_EQ(book->title(), text("书名"));
        EXPECT_EQ(book->largeCoverURL(), QStringLiteral("http://c/2"));
        EXPECT_DOUBLE_EQ(book->size(), 1.5);
        EXPECT_TRUE(book->pass());
        EXPECT_TRUE(book->isFluentRead());
        EXPECT_EQ(book->bookSource(), BookModel::SourceSubscription);
    }
}

// A card is usable only if the reply says expire is 1; with 0, or with the key missing, it counts
// as expired. The kind of card comes from the name of the add function and not from the reply: the
// team add gives an enterprise card, the other two a device card.
TEST(CardReadingFunctions, TheCardOfAnAnswer11) {
    struct Case {
        QVariant reply;
        const char* function;
        bool card;
        bool expired;
        qint32 type;
    };
    const QVariantMap valid{{QStringLiteral("cardNO"), QStringLiteral("Z1")},
                            {QStringLiteral("cardEndTime"), QStringLiteral("2030-01-01 23:59:59")},
                            {QStringLiteral("expire"), 1}};
    // QVariantMap is a value type, so changing these copies leaves valid as it was for the first
    // row.
    QVariantMap expired = valid;
    expired.insert(QStringLiteral("expire"), 0);
    QVariantMap unsaid = valid;
    unsaid.remove(QStringLiteral("expire"));
    const Case cases[] = {
        {valid, "addNewReadInfo", true, false, ReadCardModel::kDeviceCard},
        {expired, "addDeviceReadInfo", true, true, ReadCardModel::kDeviceCard},
        {unsaid, "addTobServiceReadInfo", true, true, ReadCardModel::kEnterpriseCard},
        {QVariantMap{{QStringLiteral("code"), QStringLiteral("11")}}, "addNewReadInfo", false,
         false, 0},
        {QVariant(), "addNewReadInfo", false, false, 0},
    };
    for (const Case& c : cases) {
        const auto card =
            AddNewReadBookDAO::cardOfReply(c.reply, QString::fromLatin1(c.function), kReader);
        // A reply without card fields, or no reply at all, must give a null pointer. The assertion
        // stops at a mismatch, and the check after it skips the field comparisons in the rows that
        // expect no card, whose expired and type values are therefore never read.
        ASSERT_EQ(card != nullptr, c.card) << c.function;
        if (card) {
            EXPECT_EQ(card->cardNo, QStringLiteral("Z1"));
            EXPECT_EQ(card->validityDate, QStringLiteral("2030-01-01 23:59:59"));
            EXPECT_EQ(card->isExpired, c.expired);
            EXPECT_EQ(card->userPin, kReader);
            EXPECT_EQ(card->readCardType, c.type);
        }
    }
}

// With 31 books the first page holds 30 and the second the one that is left, the smallest set that
// tests both a full page and the end of the list.
TEST_F(CardReadingRequests, TheListComesInPagesOf30) {
    logIn();
    const qint64 first = server_.addGeneratedBooks(31, text("卡书"));
    fillList(first, 31);
    PersonZestReadDAO dao;
    // waitFor takes the total number of reports so far, not the number since the last wait, so its
    // argument rises through the test and reports[n - 1] is the report just waited for.
    storetest::Reports reports;
    dao.setDelegate(&reports);
    // Asks for a size the list does not take up: the request below still carries a pageSize of 30.
    dao.setPageSize(10);
    dao.reloadData();
    dao.fetchData();
    // The reply is delivered later, while waitFor runs, so the list must still be loading directly
    // after the call.
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_TRUE(reports.reports[0].success);
    EXPECT_EQ(dao.books().size(), 30);
    // The generated ids run from first to first + 30, so the last one made leads the page.
    EXPECT_EQ(dao.books().front()->bookID(), first + 30) << "newest first";
    EXPECT_TRUE(dao.hasMore());
    const QList<QVariantMap> pages = sent(PersonZestReadDAO::kMyListFunctionId);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].value(QStringLiteral("pageSize")).toInt(), 30);
    EXPECT_EQ(pages[0].value(QStringLiteral("currentPage")).toInt(), 1);
    EXPECT_EQ(methods(PersonZestReadDAO::kMyListFunctionId), QStringList{QStringLiteral("POST")});

    dao.fetchMoreData();
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(dao.books().size(), 31);
    EXPECT_FALSE(dao.hasMore());
    // With hasMore false this call must start no request. Loading would otherwise be true at once,
    // as it was after the first fetch.
    dao.fetchMoreData();
    EXPECT_FALSE(dao.loadingData()) << "no page after the last";

    // A refresh keeps the books until its reply; a failed one leaves them and reports its code.
    ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyListFunctionId, QStringLiteral("5")));
    dao.reloadData();
    dao.fetchData();
    EXPECT_EQ(dao.books().size(), 31);
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_FALSE(reports.reports[2].success);
    EXPECT_EQ(reports.reports[2].userInfo.value(QStringLiteral("code")).toInt(), 5);
    EXPECT_EQ(dao.books().size(), 31);
    // No second reloadData here: the refresh that failed is still due, so this fetch starts again
    // at the first page. The count drops from 31 to 30 because that page replaces the list; had it
    // been appended or ignored, the count would not be 30.
    dao.fetchData();
    ASSERT_TRUE(reports.waitFor(4));
    EXPECT_EQ(dao.books().size(), 30) << "the next reply replaces them";
}

// Logged out, the search goes to the device's list. One book matches by title, one by author and
// one by neither, so the result shows that both fields are searched and that the list is really
// filtered.
TEST_F(CardReadingRequests, TheSearchAsksByGetAndReportsItsTwoFailures) {
    logOut();
    const qint64 hit = addBook(text("山海经"), text("无名"));
    const qint64 byAuthor = addBook(text("河图"), text("山人"));
    const qint64 other = addBook(text("洛书"), text("某人"));
    fillList(hit, 1, QStringLiteral("device_id"));
    fillList(byAuthor, 1, QStringLiteral("device_id"));
    fillList(other, 1, QStringLiteral("device_id"));
    PersonZestReadSearchDAO search;
    storetest::Reports reports;
    search.setDelegate(&reports);
    search.setSearchKey(text("山"));
    search.reloadData();
    search.fetchData();
    ASSERT_TRUE(reports.waitFor(1));
    QList<qint64> found;
    for (const auto& book : search.books()) {
        found << book->bookID();
    }
    // The order matters as well: byAuthor was added after hit and so comes first.
    EXPECT_EQ(found, (QList<qint64>{byAuthor, hit}));
    EXPECT_EQ(methods(PersonZestReadDAO::kDeviceListFunctionId),
              QStringList{QStringLiteral("GET")});
    EXPECT_EQ(sent(PersonZestReadDAO::kDeviceListFunctionId)
                  .front()
                  .value(QStringLiteral("bookNameOrAuthor"))
                  .toString(),
              text("山"));

    // A wildcard in the text is a character like any other.
    search.setSearchKey(QStringLiteral("%"));
    search.reloadData();
    search.fetchData();
    ASSERT_TRUE(reports.waitFor(2));
    // None of the three books has a percent sign in its title or author. Were the sign taken as a
    // SQL LIKE wildcard, all three would come back.
    EXPECT_TRUE(search.books().isEmpty());

    // A refusal by the server and a lost connection both report success as false and differ in
    // userInfo alone: it is empty here and carries an errorCode in the next step.
    ASSERT_TRUE(queueCode(PersonZestReadDAO::kDeviceListFunctionId, QStringLiteral("1")));
    search.fetchData();
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_FALSE(reports.reports[2].success);
    EXPECT_TRUE(reports.reports[2].userInfo.isEmpty()) << "a refused request is no connection";

    // The drop is queued for eight requests, so a client that tries again after the first loss
    // still gets no reply.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"),
                                     QString::fromLatin1(PersonZestReadDAO::kDeviceListFunctionId)},
                                    {QStringLiteral("kind"), QStringLiteral("drop")},
                                    {QStringLiteral("times"), QStringLiteral("8")}}));
    search.fetchData();
    ASSERT_TRUE(reports.waitFor(4));
    EXPECT_FALSE(reports.reports[3].success);
    // The whole map is compared, so a further key beside errorCode would fail the test too.
    EXPECT_EQ(reports.reports[3].userInfo, (QVariantMap{{QStringLiteral("errorCode"), qint64(1)}}));
}

TEST_F(CardReadingRequests, AddsAnswerThroughBothForms) {
    logIn();
    const qint64 withdrawn = addBook(text("下架书"), text("甲"));
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/catalogue/detail"),
                          {{QStringLiteral("book_id"), QString::number(withdrawn)},
                           {QStringLiteral("withdrawn"), QStringLiteral("1")}})
                    .ok());
    // The withdrawn book is put in the card catalogue on purpose. Its answer 80 then comes from
    // the withdrawal, and cannot be confused with the 14 of a book that is outside the catalogue.
    setInCatalogue(withdrawn, true);
    const qint64 outside = addBook(text("非卡书"), text("乙"));
    const qint64 first = addBook(text("卡书一"), text("丙"));
    const qint64 second = addBook(text("卡书二"), text("丁"));
    setInCatalogue(first, true);
    setInCatalogue(second, true);

    // Without a card: 10, and nothing changes on the server.
    {
        AddNewReadBookDAO dao;
        storetest::Reports reports;
        dao.setDelegate(&reports);
        dao.requestAddZestreadWithBookID(first);
        ASSERT_TRUE(reports.waitFor(1));
        // For the request object, success means that the server gave an answer the add knows, not
        // that the book was added. Code 10 is such an answer, so callers have to look at the code
        // in resultDic.
        EXPECT_TRUE(reports.reports[0].success);
        EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 10);
        EXPECT_FALSE(dao.resultDic().value(QStringLiteral("message")).toString().isEmpty());
        EXPECT_TRUE(dao.cards().isEmpty());
        Outcome outcome;
        addThroughClosures(bookWithID(first), outcome);
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done(); }, 15000));
        EXPECT_EQ(outcome.name, QStringLiteral("userHasNoRights"));
        // Reading the list back shows that neither of the two refused adds left an entry. It
        // reports to the same object as the add, hence the wait for a second report.
        PersonZestReadDAO list;
        list.setDelegate(&reports);
        list.fetchData();
        ASSERT_TRUE(reports.waitFor(2));
        EXPECT_TRUE(list.books().isEmpty());
    }

    // The book page offers the card once the reader holds one, and the add until it is done.
    EXPECT_EQ(detailCardFlags(first), std::make_pair(false, true));
    grantCard(QStringLiteral("Z-100"));
    EXPECT_EQ(detailCardFlags(first), std::make_pair(true, true));
    struct Case {
        qint64 book;
        int code;
        // Null where the closure form must not run for the row.
        const char* closure;
    };
    // In order: the list's own answers change with the adds before.
    const Case cases[] = {
        {withdrawn, 80, "bookUnAvailable"},
        {outside, 14, "unsupportedBook"},
        {first, 11, nullptr},
        {first, 0, "success"},
        {second, 11, "success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        // An add that answers 11 changes the server, and the same book answers 0 from then on, so
        // a row with 11 can run one form only. The row for first uses the request object, having
        // no closure name; the row for second uses the closures. Rows with other codes repeat the
        // same answer and run both forms.
        if (c.closure == nullptr || c.code != 11) {
            AddNewReadBookDAO dao;
            storetest::Reports reports;
            dao.setDelegate(&reports);
            dao.requestAddZestreadWithBookID(c.book);
            ASSERT_TRUE(reports.waitFor(1));
            EXPECT_TRUE(reports.reports[0].success);
            EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), c.code);
            // Only an answer 11 brings a card; for 80, 14 and 0 the list of cards must be empty.
            ASSERT_EQ(dao.cards().size(), c.code == 11 ? 1 : 0);
            if (c.code == 11) {
                EXPECT_EQ(dao.cards()[0]->cardNo, QStringLiteral("Z-100"));
                EXPECT_FALSE(dao.cards()[0]->isExpired);
                EXPECT_EQ(dao.cards()[0]->userPin, kReader);
                EXPECT_FALSE(dao.cards()[0]->validityDate.isEmpty());
                // This holds only while no closure add has answered 11, since that form stores the
                // card itself. The row for second must therefore stay after this one.
                EXPECT_TRUE(storedCards().isEmpty()) << "its callers store it";
            }
        }
        if (c.closure != nullptr) {
            Outcome outcome;
            addThroughClosures(bookWithID(c.book), outcome);
            ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done(); }, 15000));
            EXPECT_EQ(outcome.name, QString::fromLatin1(c.closure));
        }
    }
    // After the add the reader may still read the book on the card, but the page no longer offers
    // to add it.
    EXPECT_EQ(detailCardFlags(first), std::make_pair(true, false));
    const auto cards = storedCards();
    ASSERT_EQ(cards.size(), 1) << "the answer 11 through the closures stored its card";
    EXPECT_EQ(cards[0], QStringLiteral("Z-100"));
    // The log of requests covers the whole test, so its front is the very first add, the one sent
    // for this book before the reader had a card.
    EXPECT_EQ(sent(PersonZestReadDAO::kMyAddFunctionId)
                  .front()
                  .value(QStringLiteral("ebook_id"))
                  .toLongLong(),
              first);

    // Any other refusal is a failure of each form, with the code's text and the reply's message.
    ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyAddFunctionId, QStringLiteral("5"), text("别的")));
    AddNewReadBookDAO dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);
    dao.requestAddZestreadWithBookID(second);
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_FALSE(reports.reports[0].success);
    EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toInt(), 5);
    // The request object joins the code's text, a space and the reply's message; the test checks
    // the end of that, including the space. The closure form below hands over the reply's message
    // alone.
    EXPECT_TRUE(
        dao.resultDic().value(QStringLiteral("message")).toString().endsWith(text(" 别的")));
    ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyAddFunctionId, QStringLiteral("5"), text("别的")));
    Outcome outcome;
    addThroughClosures(bookWithID(second), outcome);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done(); }, 15000));
    EXPECT_EQ(outcome.name, QStringLiteral("failure"));
    EXPECT_EQ(outcome.error.code, 5);
    EXPECT_EQ(outcome.error.localizedDescription, text("别的"));
}

// An answer 11 counts as success even if the reply names no card. Both forms have to cope with
// that: the closures run success and store nothing, and the request object reports the code with
// an empty card list.
TEST_F(CardReadingRequests, AnAnswer11WithoutACardStoresNothingAndALostReplyReadsBlank) {
    logIn();
    const qint64 book = addBook(text("卡书"), text("甲"));
    // The faults answer before the server looks at the book.
    ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyAddFunctionId, QStringLiteral("11")));
    Outcome outcome;
    addThroughClosures(bookWithID(book), outcome);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.done(); }, 15000));
    EXPECT_EQ(outcome.name, QStringLiteral("success"));
    EXPECT_TRUE(storedCards().isEmpty());

    ASSERT_TRUE(queueCode(PersonZestReadDAO::kMyAddFunctionId, QStringLiteral("11")));
    AddNewReadBookDAO dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 11);
    EXPECT_TRUE(dao.cards().isEmpty());

    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("function"), QString::fromLatin1(PersonZestReadDAO::kMyAddFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("drop")},
         {QStringLiteral("times"), QStringLiteral("8")}}));
    // The same request object is used again, so the checks below also show that the code 11 of the
    // reply before is replaced by the 1 of the lost connection.
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_FALSE(reports.reports[1].success);
    // With no reply there is neither a text for the code nor a message, and what remains is the
    // space that joins them.
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("message")).toString(), QStringLiteral(" "));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 1);
}

// One request object serves all the steps, so each add below is judged by the login, edition and
// cards in force when it is sent. The steps build on each other and must keep their order.
TEST_F(CardReadingRequests, RightsComeFromTheRequestersOwnCards) {
    const qint64 book = addBook(text("卡书"), text("甲"));
    setInCatalogue(book, true);
    // A visitor's card reads on the device, not for an account.
    logOut();
    // Granted while logged out and with the second argument true, which ties the card to the
    // device. That is why the logged in add answers 10 and the same add after logging out answers
    // 11.
    grantCard(QStringLiteral("D-1"), true);
    logIn();
    AddNewReadBookDAO dao;
    storetest::Reports reports;
    dao.setDelegate(&reports);
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(1));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 10);
    logOut();
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(2));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 11);
    // The last card is read, so the check holds for the latest answer whether or not cards of
    // earlier answers are still in the list.
    EXPECT_EQ(dao.cards().back()->cardNo, QStringLiteral("D-1"));

    // The team edition reads through the team service, which the reader does not have.
    logIn();
    setTeamEdition(true);
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(3));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 10);
    // Gives the reader the team service for 10 days. Nothing else changes between the two adds, so
    // the turn from 10 to 11 comes from this alone.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/card-reading/team"),
                          {{QStringLiteral("user_name"), kReader},
                           {QStringLiteral("days"), QStringLiteral("10")}})
                    .ok());
    dao.requestAddZestreadWithBookID(book);
    ASSERT_TRUE(reports.waitFor(4));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 11);
    EXPECT_EQ(dao.cards().back()->readCardType, ReadCardModel::kEnterpriseCard);
    // The add must appear in the team list, which is reached by the team type together with the
    // team edition, still set at this point.
    PersonZestReadDAO team;
    team.setZestReadType(PersonZestReadDAO::kTeamReadType);
    team.setDelegate(&reports);
    team.fetchData();
    ASSERT_TRUE(reports.waitFor(5));
    ASSERT_EQ(team.books().size(), 1);
    EXPECT_EQ(team.books()[0]->title(), text("卡书"));
    EXPECT_TRUE(team.books()[0]->isFluentRead());

    // A card at its book limit gives no rights; the card that covers a book counts it.
    setTeamEdition(false);
    const qint64 next = addBook(text("卡书二"), text("乙"));
    const qint64 last = addBook(text("卡书三"), text("丙"));
    setInCatalogue(next, true);
    setInCatalogue(last, true);
    // A card with room for a single book. Adding next uses up that place and answers 11; last is
    // in the catalogue just the same, but finds the card full and gets 10, the same answer as a
    // reader without a card.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/account/read-card"),
                          {{QStringLiteral("card_no"), QStringLiteral("L-1")},
                           {QStringLiteral("user_name"), kReader},
                           {QStringLiteral("amount_type"), QStringLiteral("5")},
                           {QStringLiteral("status"), QStringLiteral("2")},
                           {QStringLiteral("days"), QStringLiteral("3")},
                           {QStringLiteral("top_count"), QStringLiteral("1")}})
                    .ok());
    dao.requestAddZestreadWithBookID(next);
    ASSERT_TRUE(reports.waitFor(6));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 11);
    dao.requestAddZestreadWithBookID(last);
    ASSERT_TRUE(reports.waitFor(7));
    EXPECT_EQ(dao.resultDic().value(QStringLiteral("code")).toInt(), 10);

    // A malformed id changes nothing.
    const auto reply = server_.hook("POST", QStringLiteral("/card-reading/catalogue"),
                                    {{QStringLiteral("book_id"), QStringLiteral("x")},
                                     {QStringLiteral("in"), QStringLiteral("1")}});
    // The hook has to refuse an id that is not a number instead of reading it as some book.
    EXPECT_FALSE(reply.ok());
}

// The shell hands the success flag, the answer and the card to one callback, so the caller needs
// neither a delegate nor a request object of its own. It is expected to have let go of both adds
// by the end.
TEST_F(CardReadingRequests, TheShellAddsThroughTheCardService) {
    logIn();
    const qint64 book = addBook(text("卡书"), text("甲"));
    setInCatalogue(book, true);
    grantCard(QStringLiteral("S-1"));
    SubscriptionShellManagers shell;
    // The flag done is separate from success, so that a failed add also ends the wait and then
    // shows up in the checks.
    struct Heard {
        bool done = false;
        bool success = false;
        QVariantMap result;
        std::shared_ptr<ReadCardModel> card;
    };
    Heard first;
    Heard second;
    // Captures the target by reference, so first and second are declared ahead of the calls and
    // live to the end of the test, past both replies.
    const auto hear = [](Heard& heard) {
        return [&heard](bool success, const QVariantMap& result,
                        const std::shared_ptr<ReadCardModel>& card) {
            heard = {true, success, result, card};
        };
    };
    shell.requestAddZestreadWithBookID(book, hear(first));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done; }, 15000));
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.result.value(QStringLiteral("code")).toInt(), 11);
    ASSERT_NE(first.card, nullptr);
    EXPECT_EQ(first.card->cardNo, QStringLiteral("S-1"));
    // A second add of the book brings no card of its own.
    shell.requestAddZestreadWithBookID(book, hear(second));
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.done; }, 15000));
    EXPECT_EQ(second.result.value(QStringLiteral("code")).toInt(), 0);
    EXPECT_EQ(second.card, nullptr);
    // Events run once more before the count is read, so that anything the shell puts off until
    // after its callback gets its turn.
    testsupport::processEvents();
    EXPECT_EQ(shell.pendingAdds(), 0u);
}

} // namespace cardreadingrequeststest
