// The store's paged lists: a module's list page by page, the banner lists, the books to
// borrow, printed editions in a list, the recommendations (a signed-in reader's bought books
// left out), generated books joining a module's list, and the parameters each refuses.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QSet>

namespace storelistapitest {

using namespace storeservertest;

namespace {

// For ASCII only: every byte turns into one character, so UTF-8 text needs QString::fromUtf8.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A reply without resultList gives an empty list and no error. A test for which emptiness could
// hide a refusal has to check the code as well.
QVariantList resultList(const Answer& answer) {
    return answer.json.value(key("resultList")).toList();
}

// Keeps the order of the reply, so two results can be compared as sequences. A book that exists
// only in print has ebookId 0 and appears as 0.
QList<qint64> ids(const QVariantList& books) {
    QList<qint64> list;
    for (const QVariant& book : books) {
        list.append(book.toMap().value(key("ebookId")).toLongLong());
    }
    return list;
}

// Checks the ISBN-13 check digit: the digits are weighted 1, 3, 1, 3 and so on, and the sum must
// be a multiple of 10. For 9780000000002 that is 9 + 21 + 8 + 2 = 40, which holds. Numbers that
// begin with 979 are turned down here.
bool validIsbn(const QString& isbn) {
    // The length is tested first, so the loop can read positions 0 to 12 without a check of its
    // own.
    if (isbn.size() != 13 || !isbn.startsWith(u"978")) {
        return false;
    }
    int sum = 0;
    for (int at = 0; at < 13; ++at) {
        sum += isbn.at(at).digitValue() * (at % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

// related() and guess() each ask for one page, and allRecommended() walks guess() to the end. The
// tests mostly compare such pages with each other or with a module's own reply, so they check that
// the different ways to the same books agree.
class StoreListApiTest : public StoreServerTest {
protected:
    // Calls its page number "page", while the other paged functions here take "currentPage"; the
    // refused case "smart list by page" rests on that difference. ftype and relationType go as
    // text and the rest as numbers.
    static Answer related(qint64 listId, qint64 page, qint64 pageSize) {
        return getFunctionBody(key("getBookRelate"), {{key("fid"), listId},
                                                      {key("ftype"), key("2")},
                                                      {key("relationType"), key("1")},
                                                      {key("page"), page},
                                                      {key("pageSize"), pageSize}});
    }
    // Without a cookie the request is a visitor's. A cookie from signIn() makes it that reader's,
    // whose bought books are then left out.
    static Answer guess(qint64 page, qint64 pageSize, const QByteArray& cookie = {}) {
        return getFunctionBody(key("guessYouLike"),
                               {{key("currentPage"), page}, {key("pageSize"), pageSize}}, cookie);
    }
    // Every page of the recommendations, in order.
    static QList<qint64> allRecommended(const QByteArray& cookie = {}) {
        QList<qint64> all;
        const Answer first = guess(1, 40, cookie);
        // The number of pages is read once, from the first reply, so the list must not change
        // during the walk. At 40 a page, 150 books take four requests.
        const qint64 pages = first.json.value(key("totalPage")).toLongLong();
        all += ids(resultList(first));
        // Starts at 2 because the first page is already added; with one page or none the loop
        // doesn't run.
        for (qint64 page = 2; page <= pages; ++page) {
            all += ids(resultList(guess(page, 40, cookie)));
        }
        return all;
    }
};

TEST_F(StoreListApiTest, AModulesListComesAPageAtATime) {
    const Answer first = related(3012, 1, 20);
    ASSERT_EQ(first.code(), key("0")) << first.body.toStdString();
    const qint64 amount = first.json.value(key("amount")).toLongLong();
    const qint64 pages = first.json.value(key("totalPage")).toLongLong();
    EXPECT_EQ(amount, 59);
    // Rounds up in whole numbers: 59 + 19 = 78, and 78 / 20 = 3. The third page then holds the
    // remaining 19 books.
    EXPECT_EQ(pages, (amount + 19) / 20);
    QList<qint64> all;
    for (qint64 page = 1; page <= pages; ++page) {
        all += ids(resultList(related(3012, page, 20)));
    }
    EXPECT_EQ(all.size(), amount);
    // A set drops duplicates, so equal sizes mean that no book came on two pages. Together with
    // the check before it, this shows that none was skipped either.
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), amount);
    // A page past the end brings no books.
    EXPECT_TRUE(resultList(related(3012, pages + 1, 20)).isEmpty());
    // The module shows the first books of its list.
    const Answer module =
        getFunctionBody(key("getModuleChildInfo"), {{key("id"), 204}, {key("moduleType"), 8}});
    // Compares number and order at once: module 204 must show exactly the first six books of list
    // 3012.
    EXPECT_EQ(ids(resultList(module)), all.mid(0, 6));
    // A list the store does not have is empty.
    const Answer none = related(777777, 1, 10);
    // An unknown list is not refused, unlike an unknown module: the code is 0 and there are no
    // pages.
    EXPECT_EQ(none.code(), key("0"));
    EXPECT_EQ(none.json.value(key("totalPage")).toLongLong(), 0);
    const QVariantMap book = resultList(first).front().toMap();
    // Asks only that the fields are present, whatever their values.
    for (const char* name : {"ebookId", "name", "author", "imageUrl", "largeImageUrl", "info",
                             "price", "qvPrice", "isFree", "isEBook", "paperBookId"}) {
        EXPECT_TRUE(book.contains(key(name))) << name;
    }
}

TEST_F(StoreListApiTest, BannerListsAndTheBooksToBorrow) {
    const Answer smart = getFunctionBody(key("smartCommendList"), {{key("fid"), 1004},
                                                                   {key("ftype"), key("1")},
                                                                   {key("relationType"), 3},
                                                                   {key("currentPage"), 2},
                                                                   {key("pageSize"), 3}});
    ASSERT_EQ(smart.code(), key("0")) << smart.body.toStdString();
    // A full second page of three and three pages in all put the list at 7 to 9 books.
    EXPECT_EQ(resultList(smart).size(), 3);
    EXPECT_EQ(smart.json.value(key("totalPage")).toLongLong(), 3);
    const Answer borrow = getFunctionBody(
        key("borrowBookList"),
        {{key("platformId"), key("2")}, {key("currentPage"), 1}, {key("pageSize"), 10}});
    ASSERT_EQ(borrow.code(), key("0"));
    EXPECT_EQ(resultList(borrow).size(), 10);
    // Two pages of ten mean 11 to 20 books to borrow.
    EXPECT_EQ(borrow.json.value(key("totalPage")).toLongLong(), 2);
}

TEST_F(StoreListApiTest, PrintedEditionsHaveTheirOwnIdAndIsbn) {
    const QVariantList books = resultList(related(3022, 1, 20));
    // An empty list would let the loop pass without checking anything, and front() further down
    // needs a book.
    ASSERT_FALSE(books.isEmpty());
    for (const QVariant& item : books) {
        const QVariantMap book = item.toMap();
        SCOPED_TRACE(book.value(key("name")).toString().toStdString());
        EXPECT_FALSE(book.value(key("isEBook")).toBool());
        EXPECT_GT(book.value(key("paperBookId")).toLongLong(), 0);
        // One title has two ids, one for each edition, and they must not be mixed up: paperBookId
        // names the printed one even where ebookId is sent beside it.
        EXPECT_NE(book.value(key("paperBookId")), book.value(key("ebookId")));
        EXPECT_TRUE(validIsbn(book.value(key("isbn")).toString()))
            << book.value(key("isbn")).toString().toStdString();
        EXPECT_GT(book.value(key("qvPrice")).toDouble(), 0);
    }
    // The same book as an e-book names its printed edition.
    const QVariantList ebooks = resultList(related(3004, 1, 10));
    ASSERT_FALSE(ebooks.isEmpty());
    EXPECT_TRUE(ebooks.front().toMap().value(key("isEBook")).toBool());
    // Relies on both lists beginning with the same title, 3004 as an e-book and 3022 in print.
    // Reordering either list in the seed breaks this comparison.
    EXPECT_EQ(ebooks.front().toMap().value(key("paperBookId")),
              books.front().toMap().value(key("paperBookId")));
}

TEST_F(StoreListApiTest, RecommendationsLeaveOutWhatTheReaderBought) {
    const QList<qint64> visitor = allRecommended();
    EXPECT_GE(visitor.size(), 150);
    EXPECT_EQ(QSet<qint64>(visitor.begin(), visitor.end()).size(), visitor.size());
    // Buying the very first recommendation makes the effect easy to see: the second one must move
    // to the front.
    const qint64 bought = visitor.front();
    // The holding is recorded by user name, before that reader is signed in below.
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/holding"),
                          {{key("user_name"), key("guessreader")},
                           {key("book_id"), QString::number(bought)},
                           {key("bought"), key("1")}})
                    .ok());
    const QList<qint64> reader = allRecommended(signIn(key("guessreader")));
    // Exactly one fewer, so the purchase takes out that book and nothing else. The last check
    // shows that the others close the gap without a new order.
    EXPECT_EQ(reader.size(), visitor.size() - 1);
    EXPECT_FALSE(reader.contains(bought));
    EXPECT_EQ(reader.front(), visitor.at(1));
}

TEST_F(StoreListApiTest, GeneratedBooksJoinAModulesList) {
    // Read from the server and not written out, so the test holds whatever the list's length is at
    // this point.
    const qint64 before = related(3001, 1, 10).json.value(key("amount")).toLongLong();
    // Module 106 is given, and the books join the list behind it, 3001. The returned id is that of
    // the first new book.
    const qint64 first = server().addGeneratedBooks(45, 106);
    ASSERT_GT(first, 0);
    // 100 is the largest page size the tests find accepted, since 101 is refused. The whole list
    // fits on this page as long as it had no more than 55 books before.
    const Answer page = related(3001, 1, 100);
    EXPECT_EQ(page.json.value(key("amount")).toLongLong(), before + 45);
    const QVariantList books = resultList(page);
    ASSERT_EQ(books.size(), before + 45);
    // New books go to the end: with n books before, index n holds the first of them.
    EXPECT_EQ(books.at(before).toMap().value(key("ebookId")).toLongLong(), first);
    QSet<QString> titles;
    for (qint64 at = before; at < books.size(); ++at) {
        titles.insert(books.at(at).toMap().value(key("name")).toString());
    }
    // Each generated book must have a title of its own; a repeated one would leave the set smaller
    // than 45.
    EXPECT_EQ(titles.size(), 45);
    // The module still shows its seven.
    EXPECT_EQ(resultList(getFunctionBody(key("getModuleChildInfo"),
                                         {{key("id"), 106}, {key("moduleType"), 5}}))
                  .size(),
              7);
    // Their covers are drawn when first asked for.
    const Answer cover = get(QByteArray("/catalogue/cover?id=") + QByteArray::number(first));
    EXPECT_EQ(cover.status, 200);
    EXPECT_EQ(cover.contentType, QByteArray("image/png"));
    // A later batch gets higher ids than an earlier one. This call names no module, and the amount
    // checked at the end shows that list 3001 did not grow by it.
    EXPECT_GT(server().addGeneratedBooks(3), first);
    // Counts of 0 and 5001 are out of range and "x" is no number. Module 101 is turned down as a
    // target, and a module and a list may not be named together.
    const testsupport::StoreServer::Fields refused[] = {
        {{key("count"), key("0")}},
        {{key("count"), key("5001")}},
        {{key("count"), key("x")}},
        {{key("count"), key("2")}, {key("module_id"), key("101")}},
        {{key("count"), key("2")}, {key("module_id"), key("106")}, {key("list_id"), key("3")}},
    };
    for (const auto& fields : refused) {
        EXPECT_EQ(server()
                      .hook("POST", QStringLiteral("/catalogue/books"), fields)
                      .json.value(key("code"))
                      .toString(),
                  key("1"));
    }
    // Two of the refused requests asked for two books with a valid count, so an unchanged amount
    // shows that the refusal comes before anything is added.
    EXPECT_EQ(related(3001, 1, 10).json.value(key("amount")).toLongLong(), before + 45);
}

TEST_F(StoreListApiTest, PrintedBookRankingsNewestAndBestSelling) {
    // Takes boolNew as a QVariant so that it can go out as the text "true" or "false" or as a real
    // boolean, which the best-selling call further down uses. Both are accepted, while 1 and "yes"
    // are refused in the next test.
    const auto ranking = [](const QVariant& latest, qint64 page, qint64 pageSize) {
        return getFunctionBody(
            key("topPaperBookList"),
            {{key("boolNew"), latest}, {key("currentPage"), page}, {key("pageSize"), pageSize}});
    };
    for (const QVariant& latest : {QVariant(key("true")), QVariant(key("false"))}) {
        SCOPED_TRACE(latest.toString().toStdString());
        const Answer first = ranking(latest, 1, 10);
        ASSERT_EQ(first.code(), key("0")) << first.body.toStdString();
        const qint64 amount = first.json.value(key("amount")).toLongLong();
        // The seeded printed editions: 52 of the store's books and the 4 first books'.
        EXPECT_GE(amount, 56);
        // Rounds up: 56 printed editions give 65 / 10 = 6 pages.
        EXPECT_EQ(first.json.value(key("totalPage")).toLongLong(), (amount + 9) / 10);
        EXPECT_EQ(resultList(first).size(), 10);
        QList<qint64> all;
        // Fetches the ranking as one page of 100, so the size check below holds only while there
        // are no more than 100 printed editions.
        for (const QVariant& item : resultList(ranking(latest, 1, 100))) {
            const QVariantMap book = item.toMap();
            EXPECT_FALSE(book.value(key("isEBook")).toBool());
            EXPECT_TRUE(validIsbn(book.value(key("isbn")).toString()));
            all.append(book.value(key("paperBookId")).toLongLong());
        }
        EXPECT_EQ(all.size(), amount);
        // Counts by paperBookId, since books that exist only in print share the ebookId 0 and
        // would look like duplicates.
        EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), amount);
    }
    // Newest first: a printed book just added leads.
    const auto printed =
        server().addPrintedBook(QString::fromUtf8("新到纸书"), QString::fromUtf8("新作者"));
    // Added after the loop, so that the rankings checked there are those from before this book.
    ASSERT_GT(printed.paperBookId, 0);
    const QVariantList newest = resultList(ranking(key("true"), 1, 10));
    ASSERT_FALSE(newest.isEmpty());
    EXPECT_EQ(newest.front().toMap().value(key("paperBookId")).toLongLong(), printed.paperBookId);
    // No e-book belongs to it, hence the 0.
    EXPECT_EQ(newest.front().toMap().value(key("ebookId")).toLongLong(), 0);
    const QVariantList best = resultList(ranking(QVariant(false), 1, 100));
    QList<qint64> bestIds;
    for (const QVariant& item : best) {
        bestIds.append(item.toMap().value(key("ebookId")).toLongLong());
    }
    // Fetched as a visitor, so no bought book is missing from the order.
    const QList<qint64> guessed = allRecommended();
    // Best sellers come in the order of sales, as the recommendations do.
    QList<qint64> guessedPrinted;
    for (const qint64 id : guessed) {
        // Keeps the recommended books that are also in the ranking, in the order of the
        // recommendations. With 5, 2, 9, 4 recommended and a ranking of 5, 9, 0, this leaves 5, 9.
        if (bestIds.contains(id)) {
            guessedPrinted.append(id);
        }
    }
    // Only the front of the ranking is compared, because it can go on with books that are not
    // recommended, such as those with ebookId 0. In the example above, the first two of 5, 9, 0
    // are 5, 9.
    EXPECT_EQ(bestIds.mid(0, guessedPrinted.size()), guessedPrinted);
}

TEST_F(StoreListApiTest, BadInputIsRefused) {
    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    // A good request for getBookRelate. The cases alter one value of it through withValue, so each
    // refusal has a single cause. Sent unaltered to smartCommendList it is refused, since it has
    // no currentPage.
    const QVariantMap paged{{key("fid"), 3001}, {key("page"), 1}, {key("pageSize"), 10}};
    // Several cases sit at an edge: page 0 is just below the first page, and page size 101 just
    // above the 100 that other tests use with success. A type of 33 characters is already too
    // long.
    const Case cases[] = {
        {"no list", "getBookRelate", withValue(paged, "fid", {})},
        {"list not a number", "getBookRelate", withValue(paged, "fid", key("3001a"))},
        {"page 0", "getBookRelate", withValue(paged, "page", 0)},
        {"page size 0", "getBookRelate", withValue(paged, "pageSize", 0)},
        {"page size 101", "getBookRelate", withValue(paged, "pageSize", 101)},
        {"type too long", "getBookRelate", withValue(paged, "type", QString(33, u'x'))},
        {"ftype a text", "getBookRelate", withValue(paged, "ftype", key("one"))},
        {"smart list by page", "smartCommendList", paged},
        {"borrow without page", "borrowBookList", {{key("pageSize"), 10}}},
        {"borrow platform a text",
         "borrowBookList",
         {{key("platformId"), key("x")}, {key("currentPage"), 1}, {key("pageSize"), 10}}},
        {"guess page 0", "guessYouLike", {{key("currentPage"), 0}, {key("pageSize"), 18}}},
        {"guess page size 101", "guessYouLike", {{key("currentPage"), 1}, {key("pageSize"), 101}}},
        {"ranking without boolNew",
         "topPaperBookList",
         {{key("currentPage"), 1}, {key("pageSize"), 10}}},
        {"ranking boolNew yes",
         "topPaperBookList",
         {{key("boolNew"), key("yes")}, {key("currentPage"), 1}, {key("pageSize"), 10}}},
        {"ranking boolNew 1",
         "topPaperBookList",
         {{key("boolNew"), 1}, {key("currentPage"), 1}, {key("pageSize"), 10}}},
        {"ranking page 0",
         "topPaperBookList",
         {{key("boolNew"), key("true")}, {key("currentPage"), 0}, {key("pageSize"), 10}}},
        {"ranking page size 101",
         "topPaperBookList",
         {{key("boolNew"), key("false")}, {key("currentPage"), 1}, {key("pageSize"), 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 1 is the answer to a bad parameter in all four functions, and is not to be confused
        // with the empty list and code 0 that an unknown list id gets.
        EXPECT_EQ(getFunctionBody(key(c.function), c.body).code(), key("1"));
    }
}

} // namespace

} // namespace storelistapitest
