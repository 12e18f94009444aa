// The review pages of an e-book or a paper book: which id is sent, when there are more pages,
// a reload that replaces the list, and how one review reads.

#include "src/store/BookCommentListDao.h"
#include "src/store/BookCommentInfo.h"

#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace bookcommentlistdaotest {

using storetest::text;

namespace {

// Keeps one Reports delegate for the whole test. Its reports add up over the pages fetched, so
// tests wait for a running number rather than for "a report". A dao made in a test body dies
// before this fixture member does, so the delegate outlives it.
class ReviewPages : public storetest::StoreServerTest {
protected:
    // Fetches the next page (the first when nothing was fetched) and waits for it.
    void fetch(BookCommentListDao& dao, bool next) {
        // Also the place where a dao gets its delegate. Tests that call fetchMoreData() themselves
        // rely on an earlier fetch() having set it.
        dao.setDelegate(&reports_);
        // Taken before the request starts, so that a report of an earlier page cannot pass for the
        // one awaited: with two reports in hand the wait is for the third.
        const std::size_t before = reports_.reports.size();
        if (next) {
            dao.fetchMoreData();
        } else {
            dao.fetchData();
        }
        // A fatal assertion ends this helper, not the test that called it. The next line reads
        // back(), which needs the report this wait guarantees.
        ASSERT_TRUE(reports_.waitFor(before + 1));
        ASSERT_TRUE(reports_.reports.back().success);
    }
    storetest::Reports reports_;
};

// The length of hasMoreAfterPage also sets how many pages are fetched: entry 0 is the answer
// expected after the first page, entry 1 after the second.
struct PagingCase {
    int total;
    std::vector<bool> hasMoreAfterPage;
};

class ReviewPaging : public ReviewPages, public ::testing::WithParamInterface<PagingCase> {};

// With 20 reviews to a page and 45 in total, 20 and 40 are below 45, so more is expected; after
// the third page 60 is not, and paging ends. A total of 40 ends after the second page, because 40
// is not below 40.
TEST_P(ReviewPaging, MorePagesWhileThePagesSentHoldFewerThanTheTotal) {
    const qint64 id = addBook(text("书"), text("张三"));
    addReviews(id, GetParam().total);
    const auto dao = BookCommentListDao::initWithEbookId(id);
    for (std::size_t page = 0; page < GetParam().hasMoreAfterPage.size(); ++page) {
        // Page 0 goes through fetchData() and the later ones through fetchMoreData(), all on one
        // dao, since the page count and the list build up inside it.
        fetch(*dao, page > 0);
        EXPECT_EQ(dao->hasMore(), GetParam().hasMoreAfterPage[page]) << "page " << page + 1;
    }
    // Shows that pages are appended and that a short last page counts with its real size: 20 + 20
    // + 5 = 45.
    EXPECT_EQ(dao->comments().size(), GetParam().total);
}

// Covers a short last page, a total that is an exact multiple of the page size, a single short
// page and no reviews. Even a total of 0 costs one request, whose reply reports success.
INSTANTIATE_TEST_SUITE_P(Totals, ReviewPaging,
                         ::testing::Values(PagingCase{45, {true, true, false}},
                                           PagingCase{40, {true, false}}, PagingCase{3, {false}},
                                           PagingCase{0, {false}}));

// List the keys in alphabetical order, because the test sorts the sent keys before it compares the
// two lists.
struct IdCase {
    bool paper;
    qint64 id;
    QStringList keys;
};

class ReviewIds : public ReviewPages, public ::testing::WithParamInterface<IdCase> {};

TEST_P(ReviewIds, OneIdAtMostIsSent) {
    // The request count below is exact, so calls logged before this point must be gone.
    ASSERT_TRUE(server_.clearRequestLog());
    const auto dao = GetParam().paper ? BookCommentListDao::initWithPaperBookId(GetParam().id)
                                      : BookCommentListDao::initWithEbookId(GetParam().id);
    fetch(*dao, false);
    const QList<QVariantMap> calls = sent(BookCommentListDao::kReviewFunctionId);
    ASSERT_EQ(calls.size(), 1);
    QStringList keys = calls.front().keys();
    keys.sort();
    EXPECT_EQ(keys, GetParam().keys);
    EXPECT_EQ(calls.front().value(QStringLiteral("pageSize")).toInt(), 20);
    EXPECT_EQ(calls.front().value(QStringLiteral("currentPage")).toInt(), 1);
}

// An id of 5 is sent under the key of its kind of book. The ids 0 and -3 are left out altogether,
// yet the request still goes out with its paging values.
INSTANTIATE_TEST_SUITE_P(Objects, ReviewIds,
                         ::testing::Values(IdCase{false, 5, {"currentPage", "eBookId", "pageSize"}},
                                           IdCase{
                                               true, 5, {"currentPage", "pageSize", "paperBookId"}},
                                           IdCase{false, 0, {"currentPage", "pageSize"}},
                                           IdCase{true, -3, {"currentPage", "pageSize"}}));

// Gives the e-book 2 reviews and its paper edition 4, with another nickname, so both the count and
// the name tell which id the server looked up.
TEST_F(ReviewPages, PaperReviewsAreReadByThePaperId) {
    const qint64 id = addBook(text("书"), text("张三"));
    setPaperBook(id, 4242);
    addReviews(id, 2);
    addReviews(4242, 4, true, text("纸书评者"));
    const auto dao = BookCommentListDao::initWithPaperBookId(4242);
    fetch(*dao, false);
    ASSERT_EQ(dao->comments().size(), 4);
    EXPECT_TRUE(dao->comments().front()->nickName().startsWith(text("纸书评者")));
}

TEST_F(ReviewPages, AReloadWhileLoadingCancelsAndTheNextReplyReplacesTheList) {
    const qint64 id = addBook(text("书"), text("张三"));
    addReviews(id, 25);
    const auto dao = BookCommentListDao::initWithEbookId(id);
    fetch(*dao, false);
    ASSERT_EQ(dao->comments().size(), 20);
    // Called directly because fetch() would wait for the reply, and the reload has to arrive while
    // this second page is still loading.
    dao->fetchMoreData();
    EXPECT_TRUE(dao->loadingData());
    dao->reloadData();
    EXPECT_TRUE(dao->refresh());
    // The list is emptied at once, before a new reply is there, and the page count is back at 1.
    // The refresh flag stays up until the next reply has been taken in.
    EXPECT_TRUE(dao->dataArr().isEmpty());
    EXPECT_EQ(dao->currentPage(), 1);
    ASSERT_TRUE(server_.clearRequestLog());
    fetch(*dao, false);
    // 20 and not 40: the first page after a reload replaces the list instead of being added to it.
    EXPECT_EQ(dao->comments().size(), 20);
    EXPECT_FALSE(dao->refresh());
    const QList<QVariantMap> calls = sent(BookCommentListDao::kReviewFunctionId);
    // Judges the last call logged, not the number of calls, so a call of the cancelled page
    // standing before it does no harm.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.back().value(QStringLiteral("currentPage")).toInt(), 1);
}

TEST_F(ReviewPages, AFailedPageKeepsTheListAndPassesTheCodeOn) {
    const qint64 id = addBook(text("书"), text("张三"));
    addReviews(id, 25);
    const auto dao = BookCommentListDao::initWithEbookId(id);
    fetch(*dao, false);
    // Queued once the first page is in, so the fault meets the second page.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("newBookReview")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    dao->fetchMoreData();
    // The first report came from fetch() above; the failure is the second.
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_FALSE(reports_.reports.back().success);
    EXPECT_EQ(reports_.reports.back().userInfo.value(QStringLiteral("code")).toLongLong(), 5);
    EXPECT_EQ(dao->comments().size(), 20);
    EXPECT_TRUE(dao->hasMore());
    EXPECT_FALSE(dao->loadingData());
    // The next scroll asks for the failed page again, not the one after it.
    EXPECT_EQ(dao->currentPage(), 1);
    fetch(*dao, true);
    // The repeated second page brings the missing 5 reviews. Had the failure moved the page count
    // on, they would have been skipped.
    EXPECT_EQ(dao->comments().size(), 25);
}

// Reads dictionaries directly, without a server or a dao: first a filled one, then an empty one
// for the defaults.
TEST(ReviewReading, FieldsOfOneReview) {
    const auto info = BookCommentInfo::initWithDict(
        {{QStringLiteral("id"), QStringLiteral("r1")},
         {QStringLiteral("contents"), text("<p>好书 &amp; <b>推荐</b>&lt;3</p>")},
         {QStringLiteral("pin"), QStringLiteral("pin1")},
         {QStringLiteral("userHead"), QStringLiteral("img.example/a.png")},
         {QStringLiteral("creationTime"), QStringLiteral("2024-01-02T03:04:05")},
         {QStringLiteral("score"), 4.5},
         {QStringLiteral("nickname"), text("读者")},
         {QStringLiteral("userClient"), QVariant()}});
    EXPECT_EQ(info->commentId(), QStringLiteral("r1"));
    // The tags go and the entities become characters. The order matters for "&lt;3</p>": decoded
    // before the tags are dropped, its "<" could be taken for the start of a tag and the 3 be
    // lost.
    EXPECT_EQ(info->plainContent(), text("好书 & 推荐<3"));
    EXPECT_EQ(info->creationTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-01-02 03:04:05"));
    EXPECT_FLOAT_EQ(info->score(), 4.5f);
    EXPECT_EQ(info->nickName(), text("读者"));
    // The key is present but holds a null value, which reads as 0.
    EXPECT_EQ(info->userClient(), 0);
    // Without any keys the date is invalid rather than some default day, the score is 0 and the
    // text is empty.
    const auto bare = BookCommentInfo::initWithDict({});
    EXPECT_FALSE(bare->creationTime().isValid());
    EXPECT_FLOAT_EQ(bare->score(), 0.f);
    EXPECT_TRUE(bare->plainContent().isEmpty());
}

} // namespace

} // namespace bookcommentlistdaotest
