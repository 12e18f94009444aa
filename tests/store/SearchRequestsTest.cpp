// The store search's requests against the store server: which page a full search asks next
// (e-books, then printed books under the running page number), what each reply reports, the
// hot words by device and kind, the search logs and the history entry made from a dictionary.

#include "src/data/BookModel.h"
#include "src/data/SearchHistoryModel.h"
#include "src/store/AddAnalysisLogDAO.h"
#include "src/store/KeyWordDAO.h"
#include "src/store/SearchResultDAO.h"

#include "platform/core/DeviceProfile.h"

#include "tests/store/StoreTestSupport.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using storetest::text;

namespace searchrequests {

// Shared by the plain tests and by the parameterised suites further down, which add only their
// case type.
class SearchRequests : public storetest::StoreServerTest {
protected:
    // `count` books whose titles hold `word`.
    void addTitled(const QString& word, int count) {
        for (int at = 1; at <= count; ++at) {
            addBook(QStringLiteral("%1 %2").arg(word).arg(at), text("作者"));
        }
    }
    // The next `times` "searchBookV2" calls answer `reply`.
    void answerSearch(const QVariantMap& reply, int times = 1) {
        queueBody("searchBookV2", reply, times);
    }
    // The reply is sent with code "0", which replaces any code the caller put in. The helper has
    // to return void because ASSERT_TRUE leaves the function with a plain return; a failure there
    // ends the helper, not the test that called it.
    void queueBody(const char* function, const QVariantMap& reply, int times = 1) {
        QVariantMap body = reply;
        body.insert(QStringLiteral("code"), QStringLiteral("0"));
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("function"), QString::fromLatin1(function)},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"),
              QString::fromUtf8(QJsonDocument::fromVariant(body).toJson(QJsonDocument::Compact))},
             {QStringLiteral("times"), QString::number(times)}}));
    }
    // A search of `keyWord` as its owner starts one.
    void start(SearchResultDAO& dao, const QString& keyWord, qint64 type) {
        dao.setDelegate(&reports_);
        dao.setKeyWord(keyWord);
        dao.setSearchType(type);
        // The list is emptied here by hand, because reloadData leaves it alone: later pages call
        // reloadData too, and their books are added to those already held.
        dao.dataArr().clear();
        dao.setCurrentPage(1);
        dao.reloadData();
        dao.fetchData();
    }
    // Waits until the object has no request on its way, the reply handled.
    bool settled(const QVBaseDAO& dao, std::size_t calls) {
        // The number of calls is the total since the log was last cleared, not the calls still to
        // come, so a test clears the log first. Both conditions are needed: the count shows that
        // the request has reached the server, and loadingData that its reply has been handled.
        return testsupport::waitUntil(
            [&] { return sent("searchBookV2").size() >= int(calls) && !dao.loadingData(); }, 15000);
    }
    // Collects the values of one parameter over all search calls in the order they were sent. It
    // serves for "searchPaperBook" as well as for page numbers, and a call without the parameter
    // adds an empty string.
    QStringList pages(const char* key) {
        QStringList found;
        for (const QVariantMap& body : sent("searchBookV2")) {
            found << body.value(QString::fromLatin1(key)).toString();
        }
        return found;
    }

    storetest::Reports reports_;
};

// No book matches, so the e-book reply announces 0 pages. The object then sends the printed-book
// request by itself, again with page 1, and only that second reply reports.
TEST_F(SearchRequests, AFullSearchWithoutEbooksGoesStraightToPrintedPageOne) {
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    start(dao, text("没有这本书"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    testsupport::processEvents();
    ASSERT_EQ(reports_.reports.size(), 1u) << "the e-book reply reports nothing";
    EXPECT_TRUE(reports_.reports.front().success);
    EXPECT_TRUE(dao.dataArr().isEmpty());
    EXPECT_EQ(pages("searchPaperBook"), (QStringList{"0", "1"}));
    EXPECT_EQ(pages("currentPage"), (QStringList{"1", "1"}));
    EXPECT_TRUE(dao.isStartedSearchPaperBook());
    EXPECT_EQ(dao.searchResultEbookTotalPage(), 0);
}

TEST_F(SearchRequests, EveryRequestCarriesTheSearchParameters) {
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    start(dao, text("三体"), SearchResultDAO::kSuggestionType);
    // Waits for the call and not for a report, since suggestions without results report nothing.
    ASSERT_TRUE(settled(dao, 1));
    const QVariantMap body = sent("searchBookV2").front();
    EXPECT_EQ(body.value("keyword").toString(), text("三体"));
    EXPECT_EQ(body.value("pageSize").toString(), QStringLiteral("20"));
    EXPECT_EQ(body.value("bookType").toString(), QStringLiteral("0"));
    EXPECT_EQ(body.value("currentPage").toString(), QStringLiteral("1"));
    EXPECT_EQ(body.value("searchPaperBook").toString(), QStringLiteral("0"));
    EXPECT_EQ(body.value("sortType").toString(), QStringLiteral("sort_sale_desc"));
}

// Doesn't use start, which would set a keyword. The parameter must be left out altogether, not
// sent empty.
TEST_F(SearchRequests, ASearchWithoutTextSendsNoKeyword) {
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    dao.setDelegate(&reports_);
    dao.fetchData();
    ASSERT_TRUE(settled(dao, 1));
    EXPECT_FALSE(sent("searchBookV2").front().contains(QStringLiteral("keyword")));
}

// Replies that add nothing and report nothing: suggestions without results, an e-book page
// without books although pages are announced.
struct SilentCase {
    // The name becomes part of the test's name; the other fields set up the search and the page
    // count the server announces.
    const char* name;
    qint64 type;
    bool needPaperBooks;
    int totalPage;
};

// Uses WithParamInterface because SearchRequests already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class SilentReplies : public SearchRequests, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentReplies, ReportNothing) {
    answerSearch({{QStringLiteral("totalPage"), GetParam().totalPage},
                  {QStringLiteral("bookList"), QVariantList()}});
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    // Set before start, whose reloadData must leave the setting as it is.
    dao.setIsNeedSearchPaperBook(GetParam().needPaperBooks);
    start(dao, text("无结果"), GetParam().type);
    // There is no report to wait for in these cases, so the end of the request is the only sign
    // that the reply has been handled.
    ASSERT_TRUE(settled(dao, 1));
    testsupport::processEvents();
    EXPECT_TRUE(reports_.reports.empty());
    EXPECT_TRUE(dao.dataArr().isEmpty());
    EXPECT_EQ(sent("searchBookV2").size(), 1) << "no printed-book request follows";
    EXPECT_EQ(dao.searchResultEbookTotalPage(), GetParam().totalPage);
}

// The last case marks the limit of the jump to printed books: it depends on the announced page
// count, not on the empty list. With 0 pages a full search goes on to printed books; with 2 pages
// and no books it stops without a word.
INSTANTIATE_TEST_SUITE_P(Cases, SilentReplies,
                         ::testing::Values(SilentCase{"SuggestionWithoutResults", 2, true, 0},
                                           SilentCase{"SuggestionWithPagesButNoBooks", 2, true, 3},
                                           SilentCase{"FullSearchPagesButNoBooks", 3, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// With printed books switched off there is no second request to leave the report to, so the empty
// e-book reply itself reports success.
TEST_F(SearchRequests, AFullSearchWithoutPrintedBooksReportsAnEmptyEnd) {
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    dao.setIsNeedSearchPaperBook(false);
    start(dao, text("没有这本书"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_TRUE(reports_.reports.front().success);
    EXPECT_TRUE(dao.dataArr().isEmpty());
    EXPECT_EQ(pages("searchPaperBook"), QStringList{"0"});
}

// 25 books at 20 a page make 2 e-book pages, so the list grows from 20 to 25. Page 3 lies beyond
// them and turns to printed books, but keeps the number 3 instead of starting again at 1. No
// printed book matches, so the list stays at 25, and the reply still reports.
TEST_F(SearchRequests, PrintedBooksFollowTheLastEbookPageUnderTheRunningPageNumber) {
    addTitled(QStringLiteral("Paging"), 25);
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    start(dao, QStringLiteral("Paging"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_EQ(dao.dataArr().size(), 20);
    EXPECT_EQ(dao.searchResultEbookTotalPage(), 2);
    // Page numbers and calls run together here, one call for each page, so the page number also
    // serves as the total that settled waits for.
    for (const qint64 page : {2, 3}) {
        dao.setCurrentPage(page);
        dao.reloadData();
        dao.fetchData();
        ASSERT_TRUE(settled(dao, std::size_t(page)));
    }
    EXPECT_EQ(dao.dataArr().size(), 25);
    EXPECT_EQ(pages("searchPaperBook"), (QStringList{"0", "0", "1"}));
    EXPECT_EQ(pages("currentPage"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(dao.searchPaperBook(), 1);
    EXPECT_TRUE(dao.isStartedSearchPaperBook()) << "a printed-book reply always reports";
    EXPECT_EQ(reports_.reports.size(), 3u);
}

// Three books fill one page, so page 4 is past the end; with printed books switched off it is
// still asked as an e-book page under its own number.
TEST_F(SearchRequests, WithoutPrintedBooksEveryPageAsksEbooks) {
    addTitled(QStringLiteral("Ebooks"), 3);
    ASSERT_TRUE(server_.clearRequestLog());
    SearchResultDAO dao;
    dao.setIsNeedSearchPaperBook(false);
    start(dao, QStringLiteral("Ebooks"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    dao.setCurrentPage(4);
    dao.fetchData();
    ASSERT_TRUE(settled(dao, 2));
    EXPECT_EQ(pages("searchPaperBook"), (QStringList{"0", "0"}));
    EXPECT_EQ(pages("currentPage"), (QStringList{"1", "4"}));
}

// The printed book comes with ebookId 0, so paperBookId is what tells it apart from other printed
// books; both kinds stay in one list in the order of the reply.
TEST_F(SearchRequests, BooksKeepTheirPrintedIdAndSubscriptionFlag) {
    answerSearch({{QStringLiteral("totalPage"), 1},
                  {QStringLiteral("bookList"), QVariantList{QVariantMap{{"ebookId", 7},
                                                                        {"name", text("三体")},
                                                                        {"isEBook", true},
                                                                        {"isFluentRead", true}},
                                                            QVariantMap{{"ebookId", 0},
                                                                        {"name", text("三体 纸书")},
                                                                        {"isEBook", false},
                                                                        {"paperBookId", 900}}}}});
    SearchResultDAO dao;
    start(dao, text("三体"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    const auto books = dao.books();
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0]->bookID(), 7);
    EXPECT_TRUE(books[0]->isFluentRead());
    EXPECT_FALSE(books[1]->isEBook());
    EXPECT_EQ(books[1]->paperBookId(), 900);
}

TEST_F(SearchRequests, AFailureReportsItsCodeAndKeepsTheList) {
    answerSearch({{QStringLiteral("totalPage"), 1},
                  {QStringLiteral("bookList"), QVariantList{QVariantMap{{"ebookId", 7}}}}});
    SearchResultDAO dao;
    start(dao, text("三体"), SearchResultDAO::kFullSearchType);
    ASSERT_TRUE(reports_.waitFor(1));
    // Queued once the first page is in, so that the list holds one book for the failure to leave
    // untouched.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("51")}}));
    dao.setCurrentPage(2);
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_FALSE(reports_.reports.back().success);
    EXPECT_EQ(reports_.reports.back().userInfo.value("code").toString(), QStringLiteral("51"));
    // The code can be read in two places: in the report's userInfo and, after the report, in the
    // object's resultDic.
    EXPECT_EQ(dao.resultDic().value("code").toString(), QStringLiteral("51"));
    EXPECT_EQ(dao.dataArr().size(), 1);
    EXPECT_FALSE(dao.loadingData());
}

// The server holds the reply back, reloadData cancels the request, and only then is the reply let
// go. Nothing may be reported, or an owner would get results for a text that is no longer
// searched.
TEST_F(SearchRequests, ReloadCancelsSoAStaleReplyNeverArrives) {
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    SearchResultDAO dao;
    start(dao, text("三体"), SearchResultDAO::kSuggestionType);
    // Without this wait reloadData could run before the request had reached the server, and there
    // would be no held reply to test with.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return server_.hook("GET", QStringLiteral("/held")).json.value("held").toInt() > 0; },
        10000));
    dao.reloadData();
    server_.releaseHeld();
    // The condition never holds, so this waits out the full time and a late reply gets its chance
    // to show up.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(reports_.reports.empty());
}

// ---- Hot words ----

struct HotWordCase {
    // The device to pretend, the kind of hot words to ask for, and the whole request body
    // expected.
    const char* device;
    const char* type;
    QVariantMap expected;
};

class HotWordRequests : public SearchRequests, public ::testing::WithParamInterface<HotWordCase> {};

TEST_P(HotWordRequests, AskByKindAndDevice) {
    // A named local, so the override lasts for the whole test; an unnamed one would end with this
    // statement, before the request is built.
    const platform::DeviceProfile::Override device(QString::fromLatin1(GetParam().device));
    queueBody("keywordByRand", {{QStringLiteral("keywords"), QStringList{text("三体")}}});
    ASSERT_TRUE(server_.clearRequestLog());
    KeyWordDAO dao;
    dao.setDelegate(&reports_);
    dao.setType(QString::fromLatin1(GetParam().type));
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(1));
    const QList<QVariantMap> calls = sent("keywordByRand");
    ASSERT_EQ(calls.size(), 1);
    // Compares the whole body, so an extra parameter fails too. That is how the cases without a
    // kind check that "type" is left out instead of being sent empty.
    EXPECT_EQ(calls.front(), GetParam().expected);
}

// The device sets clientPlatform, 6 on a phone and 3 on a tablet, whatever the kind. The total
// depends on both: community hot words ask for 6 on a phone and 8 on a tablet, while without a
// kind it is 10 on either.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotWordRequests,
    ::testing::Values(
        HotWordCase{"phone",
                    "communityHotword",
                    {{"total", "6"}, {"type", "communityHotword"}, {"clientPlatform", "6"}}},
        HotWordCase{"tablet",
                    "communityHotword",
                    {{"total", "8"}, {"type", "communityHotword"}, {"clientPlatform", "3"}}},
        HotWordCase{"tablet", "", {{"total", "10"}, {"clientPlatform", "3"}}},
        HotWordCase{"phone", "", {{"total", "10"}, {"clientPlatform", "6"}}}));

// Three replies to one object: two words on page 1 of 2, so more can follow; then, after a reload,
// an empty list, which is still a success but sets the empty flag; then a word without a reload,
// which does not clear that flag.
TEST_F(SearchRequests, HotWordsArriveInOrderAndAReloadEmptiesTheOldOnes) {
    queueBody("keywordByRand", {{QStringLiteral("keywords"), QStringList{"a", "b"}},
                                {QStringLiteral("currentPage"), 1},
                                {QStringLiteral("totalPage"), 2}});
    KeyWordDAO dao;
    dao.setDelegate(&reports_);
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_EQ(dao.words(), (QStringList{"a", "b"}));
    EXPECT_TRUE(dao.hasMore());
    EXPECT_EQ(dao.pageCount(), 2);
    EXPECT_FALSE(dao.isEmpty());

    queueBody("keywordByRand", {{QStringLiteral("keywords"), QVariantList()}});
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_TRUE(reports_.reports.back().success);
    EXPECT_TRUE(dao.words().isEmpty());
    EXPECT_TRUE(dao.isEmpty());
    EXPECT_FALSE(dao.isReloading());

    queueBody("keywordByRand", {{QStringLiteral("keywords"), QStringList{"c"}}});
    dao.fetchData();
    ASSERT_TRUE(reports_.waitFor(3));
    EXPECT_TRUE(dao.isEmpty()) << "once empty, the flag stays";
}

// ---- Search logs ----

TEST_F(SearchRequests, AnEmptyKeywordLogsNothing) {
    // Both forms of the call are tried, with and without a book, because they go to different
    // server functions.
    ASSERT_TRUE(server_.clearRequestLog());
    AddAnalysisLogDAO logs;
    logs.setType(AddAnalysisLogDAO::kStoreSearchType);
    logs.submitLogWithKeyWord(QString());
    logs.submitLogWithKeyWord(QString(), 7);
    EXPECT_FALSE(logs.loadingData());
    // An absent request gives nothing to wait for, so the test lets some time pass before it looks
    // at the log.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(sent("addSearchKeyLog").isEmpty());
    EXPECT_TRUE(sent("addSearchBookLog").isEmpty());
}

// A log without a book goes to addSearchKeyLog, one with a book to addSearchBookLog.
TEST_F(SearchRequests, LogsSendTheKeywordEscapedWithTheKindAndTheBook) {
    ASSERT_TRUE(server_.clearRequestLog());
    AddAnalysisLogDAO logs;
    logs.setDelegate(&reports_);
    logs.setType(AddAnalysisLogDAO::kStoreSearchType);
    logs.submitLogWithKeyWord(text("三体 II"));
    EXPECT_TRUE(logs.loadingData());
    // Sent while the first log is still on its way. It must not cancel that one, which is why two
    // reports are awaited.
    logs.submitLogWithKeyWord(QStringLiteral("a b"), 42);
    ASSERT_TRUE(reports_.waitFor(2));
    const QList<QVariantMap> keys = sent("addSearchKeyLog");
    ASSERT_EQ(keys.size(), 1);
    // The keyword is percent-encoded from its UTF-8 bytes: 三 is E4 B8 89 and 体 is E4 BD 93. A
    // blank becomes %20, not a plus sign.
    EXPECT_EQ(keys.front().value("keyWord").toString(), QStringLiteral("%E4%B8%89%E4%BD%93%20II"));
    EXPECT_EQ(keys.front().value("type").toLongLong(), 1);
    const QList<QVariantMap> books = sent("addSearchBookLog");
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books.front().value("keyWord").toString(), QStringLiteral("a%20b"));
    EXPECT_EQ(books.front().value("bookId").toLongLong(), 42);
    EXPECT_EQ(books.front().value("type").toLongLong(), 1);
    for (const auto& report : reports_.reports) {
        EXPECT_TRUE(report.userInfo.contains(QStringLiteral("code")));
    }
}

// ---- History entries ----

TEST(SearchHistoryEntry, FromADictionaryIsDatedNowWhateverItSays) {
    // Taken before the entry is made, so the entry's date can only be equal or later. The
    // dictionary offers a date 100 seconds after the epoch under both spellings of the key, and
    // using either would fail the check below.
    const QDateTime now = platform::Clock::current().now();
    const auto entry = SearchHistoryModel::initWithDic(
        {{QStringLiteral("userPin"), QStringLiteral("reader")},
         {QStringLiteral("key"), text("三体")},
         {QStringLiteral("searchDate"), QDateTime::fromSecsSinceEpoch(100)},
         {QStringLiteral("search_date"), QDateTime::fromSecsSinceEpoch(100)}});
    EXPECT_EQ(entry->userPin, QStringLiteral("reader"));
    EXPECT_EQ(entry->key, text("三体"));
    EXPECT_GE(entry->searchDate, now);
}

} // namespace searchrequests
