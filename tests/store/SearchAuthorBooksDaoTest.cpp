// The search of books by their authors: splitting an author text into names, which books a
// name accepts, the one-pass strip of the detail and end pages, the batches of the author
// list, and failures.

#include "src/store/SearchAuthorBooksDao.h"
#include "src/data/BookModel.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace searchauthorbooksdaotest {

using storetest::text;

namespace {

// One author text in UTF-8 and the names expected from it, in the order in which they stand in the
// text.
struct NamesCase {
    const char* author;
    QStringList names;
};

class AuthorNames : public ::testing::TestWithParam<NamesCase> {};

// The whole lists are compared, so a change of order, a dropped empty piece or an extra name fails
// a case as surely as a wrong name.
TEST_P(AuthorNames, SplitAsTheStoreWritesAuthors) {
    EXPECT_EQ(SearchAuthorBooksDao::authorNames(text(GetParam().author)), GetParam().names);
}

// Full-width brackets go together with what they hold, before or after a name, so "（美）张三" gives
// 张三. The full-width comma and semicolon, the enumeration comma and the ASCII comma all separate
// names. The closing 等 is dropped only as a piece of its own: "王五，等" gives 王五, but "王五等" stays
// whole. An empty text gives one empty name, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Texts, AuthorNames,
    ::testing::Values(NamesCase{"（美）张三，李四", {text("张三"), text("李四")}},
                      NamesCase{"张三（著）、李四", {text("张三"), text("李四")}},
                      NamesCase{"（英）张三，李四，等", {text("张三"), text("李四")}},
                      NamesCase{"张三、李四、等", {text("张三"), text("李四")}},
                      NamesCase{"王五，等", {text("王五")}}, NamesCase{"王五等", {text("王五等")}},
                      // A blank is no separator, and ASCII brackets are kept.
                      NamesCase{"张三 等", {text("张三 等")}},
                      NamesCase{"(美)张三", {text("(美)张三")}},
                      NamesCase{"张三；李四,王五", {text("张三"), text("李四"), text("王五")}},
                      // Empty pieces stay in place.
                      NamesCase{"张三，，李四", {text("张三"), QString(), text("李四")}},
                      NamesCase{"", {QString()}}));

// A searched name, a book's author text, and whether a search for that name may keep the book.
struct AcceptCase {
    const char* searched;
    const char* author;
    bool accepted;
};

class AcceptedBooks : public ::testing::TestWithParam<AcceptCase> {};

// The filter is called directly, without fetchData, so no server takes part. No id list is filled
// here, which leaves the author text alone to decide.
TEST_P(AcceptedBooks, NameTheSearchedAuthor) {
    SearchAuthorBooksDao dao;
    dao.setKeyWordArray({text(GetParam().searched)});
    BookModel book;
    book.setBookID(7);
    book.setAuthor(text(GetParam().author));
    EXPECT_EQ(dao.isCanAddBookToDataArr(book), GetParam().accepted);
}

// A book is kept when one of its split names equals the searched one, not when it merely contains
// it: 张三 does not accept 张三丰. Dots inside a name don't count, so "AB张三" meets "A.B.张三", but letter
// case does. Text in full-width brackets is no name, which is why 美 finds nothing in "（美）李四".
INSTANTIATE_TEST_SUITE_P(Authors, AcceptedBooks,
                         ::testing::Values(AcceptCase{"张三", "张三（著）、李四", true},
                                           AcceptCase{"AB张三", "A.B.张三", true},
                                           AcceptCase{"张三", "张·三", true},
                                           AcceptCase{"王五", "王五等", false},
                                           AcceptCase{"王五", "王五，等", true},
                                           AcceptCase{"张三", "张三丰", false},
                                           AcceptCase{"Jane Austen", "jane austen", false},
                                           AcceptCase{"美", "（美）李四", false},
                                           AcceptCase{"李四", "（美）张三，李四", true}));

// The author fits both times and only the id changes: 3 stands in the external filter and is
// refused, 4 does not and is accepted.
TEST(AcceptedBooksFilters, LeaveOutTheOwnersBooksAndThoseGathered) {
    SearchAuthorBooksDao dao;
    dao.setKeyWordArray({text("张三")});
    BookModel book;
    book.setAuthor(text("张三"));
    book.setBookID(3);
    dao.externalFilterByBookID().append(3);
    EXPECT_FALSE(dao.isCanAddBookToDataArr(book));
    book.setBookID(4);
    EXPECT_TRUE(dao.isCanAddBookToDataArr(book));
}

class AuthorSearch : public storetest::StoreServerTest {
protected:
    qint64 byAuthor(const char* author, int index) {
        return addBook(text("书%1").arg(index), text(author));
    }
    // The names and their page numbers are parallel lists, so each name gets its own entry of 1,
    // and both lists are filled before fetchData reads them. With onePass the search reads one
    // page of each name; without it, it works in batches.
    void start(SearchAuthorBooksDao& dao, const QStringList& names, bool onePass) {
        dao.setDelegate(&reports_);
        dao.keyWordArray() = names;
        for (int at = 0; at < names.size(); ++at) {
            dao.currentPageOfKeywords().append(1);
        }
        dao.setIsAtBookSlideVC2(onePass);
        dao.fetchData();
    }
    // Keeps the order of the gathered books, so the comparisons below check order as well as
    // content.
    QList<qint64> ids(const SearchAuthorBooksDao& dao) {
        QList<qint64> found;
        for (const auto& book : dao.books()) {
            found << book->bookID();
        }
        return found;
    }
    // Belongs to the fixture, so it outlives the search object that each test body creates and
    // that reports to it.
    storetest::Reports reports_;
};

// 张三 brings first and both. 李四 brings both again, which is not added twice, then own, which the
// external filter refuses, and other. 王五 has no books but still costs a request, hence three calls
// and a single report for all of them.
TEST_F(AuthorSearch, OnePassReadsTheFirstPageOfEveryNameAndReportsOnce) {
    const qint64 first = byAuthor("张三", 1);
    const qint64 both = addBook(text("合著"), text("张三，李四"));
    const qint64 own = byAuthor("李四", 2);
    const qint64 other = byAuthor("李四", 3);
    byAuthor("张三丰", 4);
    ASSERT_TRUE(server_.clearRequestLog());
    SearchAuthorBooksDao dao;
    dao.externalFilterByBookID().append(own);
    start(dao, {text("张三"), text("李四"), text("王五")}, true);
    ASSERT_TRUE(reports_.waitFor(1));
    // Gives a second report the chance to arrive before the count is checked; waitFor alone
    // returns as soon as the first is there.
    testsupport::processEvents();
    ASSERT_EQ(reports_.reports.size(), 1u);
    EXPECT_TRUE(reports_.reports.front().success);
    // The joint book is found under both names and kept once; the owner's book never.
    EXPECT_EQ(ids(dao), (QList<qint64>{first, both, other}));
    const QList<QVariantMap> calls = sent(SearchAuthorBooksDao::kSearchFunctionId);
    ASSERT_EQ(calls.size(), 3);
    // (The server's log hides the values of keys whose names hold "key", "keyword" too.)
    for (const QVariantMap& call : calls) {
        EXPECT_EQ(call.value(QStringLiteral("currentPage")).toString(), QStringLiteral("1"));
        EXPECT_EQ(call.value(QStringLiteral("pageSize")).toString(), QStringLiteral("10"));
        EXPECT_EQ(call.value(QStringLiteral("bookType")).toString(), QStringLiteral("0"));
        EXPECT_EQ(call.value(QStringLiteral("sortType")).toString(),
                  QStringLiteral("sort_sale_desc"));
        EXPECT_EQ(call.value(QStringLiteral("searchPaperBook")).toInt(), 0);
    }
}

// The accepted books grow 4, 8, 12 over the three pages. Eight are fewer than the ten that end a
// batch, so page 3 is asked too, and its four books are all kept although they pass ten.
TEST_F(AuthorSearch, ABatchGoesOverEveryPageUntilTheNameEnds) {
    // 30 results for 张三, 10 a page, 4 of each page by 张三 himself.
    QList<qint64> his;
    for (int at = 0; at < 30; ++at) {
        if (at % 10 < 4) {
            his << byAuthor("张三", at);
        } else {
            byAuthor("张三丰", at);
        }
    }
    ASSERT_TRUE(server_.clearRequestLog());
    SearchAuthorBooksDao dao;
    start(dao, {text("张三")}, false);
    ASSERT_TRUE(reports_.waitFor(1));
    testsupport::processEvents();
    ASSERT_EQ(reports_.reports.size(), 1u);
    EXPECT_EQ(ids(dao), his);
    EXPECT_FALSE(dao.hasMore());
    const QList<QVariantMap> calls = sent(SearchAuthorBooksDao::kSearchFunctionId);
    QStringList pages;
    for (const QVariantMap& call : calls) {
        pages << call.value(QStringLiteral("currentPage")).toString();
    }
    EXPECT_EQ(pages, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// Page 1 holds ten accepted books, which is enough to end the batch with two still on the server,
// so hasMore stays true. The second batch gains nothing from page 1 and the last two from page 2.
TEST_F(AuthorSearch, ABatchEndsOnceItHoldsTenNewBooks) {
    QList<qint64> his;
    for (int at = 0; at < 12; ++at) {
        his << byAuthor("张三", at);
    }
    SearchAuthorBooksDao dao;
    start(dao, {text("张三")}, false);
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_EQ(ids(dao), his.mid(0, 10));
    EXPECT_TRUE(dao.hasMore());
    EXPECT_TRUE(dao.temporaryArray().isEmpty());
    // The next batch asks the same page again (its books are known), then the last page.
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_EQ(ids(dao), his);
    EXPECT_FALSE(dao.hasMore());
}

// An owner can't wait for a report after starting a search without names, as none comes;
// loadingData is false at once.
TEST_F(AuthorSearch, WithoutNamesNothingIsSentOrReported) {
    ASSERT_TRUE(server_.clearRequestLog());
    SearchAuthorBooksDao dao;
    start(dao, {}, true);
    testsupport::processEvents();
    EXPECT_TRUE(reports_.reports.empty());
    EXPECT_TRUE(sent(SearchAuthorBooksDao::kSearchFunctionId).isEmpty());
    EXPECT_FALSE(dao.loadingData());
}

TEST_F(AuthorSearch, AFailureReportsItsCodeAndKeepsTheBooks) {
    byAuthor("张三", 1);
    SearchAuthorBooksDao dao;
    start(dao, {text("张三")}, false);
    ASSERT_TRUE(reports_.waitFor(1));
    ASSERT_EQ(dao.books().size(), 1);
    // Queued only after the first search has been answered; earlier, it would hit that search
    // instead of the second.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_FALSE(reports_.reports.back().success);
    EXPECT_EQ(reports_.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(), 5);
    EXPECT_EQ(dao.books().size(), 1);
}

// The names go as well, so an owner has to fill in the names and their page numbers again after
// reloadData and before the next fetchData.
TEST(AuthorSearchReload, EmptiesEveryListAndStartsAtTheFirstName) {
    SearchAuthorBooksDao dao;
    dao.keyWordArray() = {text("张三"), text("李四")};
    dao.currentPageOfKeywords() = {3, 1};
    dao.externalFilterByBookID() = {9};
    dao.reloadData();
    EXPECT_TRUE(dao.keyWordArray().isEmpty());
    EXPECT_TRUE(dao.currentPageOfKeywords().isEmpty());
    EXPECT_TRUE(dao.externalFilterByBookID().isEmpty());
    EXPECT_EQ(dao.searchIndex(), 0);
    EXPECT_EQ(dao.currentPage(), 1);
    EXPECT_EQ(dao.pageSize(), 10);
}

} // namespace

} // namespace searchauthorbooksdaotest
