// The category requests against the store server: the tree as the menu needs it (names by
// idiom, details, categories without sub-categories dropped), the pictures keyed by
// sub-category id, the load that ends even when the pictures fail, the book pages' parameters
// ("rootId" always 2, "clientPlatform" by idiom) and a reply without pages reported as a
// failure.

#include "tests/store/CategoryTestSupport.h"

#include "src/data/BookModel.h"
#include "src/store/BookClassificationDAO.h"
#include "src/store/CategoryInfo.h"
#include "src/store/EbookTagInfo.h"

#include "tests/store/StoreTestSupport.h"

namespace categoryrequeststest {

using categorytest::CategoryTest;
using categorytest::text;
using storepages::Device;

// Drives BookClassificationDAO against the fixture's store server and checks both what it keeps
// and what it tells its delegate. A test prepares the server with a canned reply or a queued
// fault, creates a DAO that reports to owner_, starts a request and waits until enough reports
// have come in. Only then does it read the DAO's tree, pictures and page count, and for some tests
// the server's request log. Reports pile up in owner_ for the whole test, so tests that load more
// than once count from a snapshot taken before the request.
class CategoryRequests : public CategoryTest {
protected:
    // count is the total since the test began, not the number of new reports. Reaching it is
    // enough, so a surplus report does not fail the wait.
    bool waitForReports(std::size_t count) {
        return categorytest::waitFor([&] { return owner_.reports.size() >= count; });
    }
    // Loads the tree (and its pictures) once; true when the owner heard "CategoryList".
    bool loadTree(BookClassificationDAO& dao) {
        // Taken before the request starts, so the wait is for one more report than earlier loads
        // left behind.
        const std::size_t before = owner_.reports.size();
        dao.requestCategoryList();
        // The wait comes first in the chain: if it times out, back() is not evaluated on a list
        // that may be empty. The whole userInfo map is compared, so a report with an extra entry
        // such as an error code fails too.
        return waitForReports(before + 1) && owner_.reports.back().success &&
               owner_.reports.back().userInfo ==
                   QVariantMap{{QStringLiteral("functionId"), QStringLiteral("CategoryList")}};
    }
    // Keeps the order of cates(), so comparing the result also checks the order of the categories.
    QStringList names(const BookClassificationDAO& dao) const {
        QStringList found;
        for (const auto& category : dao.cates()) {
            found << category->name();
        }
        return found;
    }

    // A fixture member, so it outlives the DAOs that the tests create locally and point at it.
    storetest::Reports owner_;
};

TEST_F(CategoryRequests, TheSeededTreeByIdiomWithoutCategoriesThatHaveNoSubCategories) {
    const struct {
        const char* device;
        QStringList names;
        const char* platform;
    } cases[] = {
        {"phone", {text("古典"), text("国学"), text("现当代与外国文学"), text("新书")}, "2"},
        {"tablet",
         {text("古典文学"), text("国学与历史"), text("现当代与外国文学"), text("新书上架")},
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        // The log would otherwise still hold the phone pass during the tablet pass, and the checks
        // for exactly one call would find two.
        ASSERT_TRUE(server_.clearRequestLog());
        BookClassificationDAO dao;
        dao.setDelegate(&owner_);
        ASSERT_TRUE(loadTree(dao));
        EXPECT_EQ(names(dao), c.names);
        // front() on an empty list is undefined, so the test has to stop here if nothing was
        // loaded.
        ASSERT_FALSE(dao.cates().isEmpty());
        const auto& first = dao.cates().front();
        EXPECT_EQ(first->detail(), text("古典小说/诗词曲赋/戏曲/古文"));
        ASSERT_TRUE(first->tags());
        // Four sub-categories match the four names joined by "/" in the detail above, and make the
        // indexes used below valid.
        ASSERT_EQ(first->tags()->size(), 4);
        EXPECT_EQ(first->tags()->at(2)->name(), text("戏曲"));
        EXPECT_EQ(first->height(), 110);
        // Every sub-category with a picture has one under its id; "戏曲" has none.
        const auto& images = dao.catesChildImages();
        EXPECT_TRUE(images.contains(QString::number(first->tags()->at(0)->catId())));
        EXPECT_FALSE(images.contains(QString::number(first->tags()->at(2)->catId())));

        const auto tree = calls("CategoryList");
        ASSERT_EQ(tree.size(), 1);
        EXPECT_EQ(tree.front().toMap().value(QStringLiteral("clientPlatform")).toString(),
                  QLatin1String(c.platform));
        // No extra wait is needed: the one report loadTree waits for comes after the picture
        // request, so that call is already in the log.
        const auto pictures = calls("categoryImageList");
        ASSERT_EQ(pictures.size(), 1) << "asked by the object after the tree";
        EXPECT_TRUE(pictures.front().toMap().isEmpty()) << "the picture request has no parameters";
    }
}

TEST_F(CategoryRequests, NamesDetailsAndDropsOfTheReplysCases) {
    // The id 2 is the phone's platform and must agree with the Device below; a tablet asks with 3.
    // Of the six categories, the one without childList and the one with an empty childList are
    // dropped, which leaves four.
    setReply("CategoryList", 2, R"({"code": "0", "catList": [
        {"catName": "Y", "shortName": "X", "catId": 1, "amount": 9, "catType": 1, "isLeaf": 0,
         "childList": [{"catName": "A", "catId": 11, "amount": 3, "url_name": "a"},
                       {"catName": "B", "catId": 12}, {"catName": "C", "catId": 13}]},
        {"catName": "no children", "catId": 2},
        {"catName": "empty children", "catId": 3, "childList": []},
        {"catName": "Y2", "catId": 4, "childList": [{"catName": "only", "catId": 41}]},
        {"catName": "Y3", "shortName": "", "catId": 5, "childList": [{"catName": "D"}]},
        {"catName": "Y4", "shortName": null, "catId": 6, "childList": [{"catName": "E"}]}]})");
    Device device("phone");
    BookClassificationDAO dao;
    dao.setDelegate(&owner_);
    ASSERT_TRUE(loadTree(dao));
    // On the phone shortName wins over catName ("X", not "Y"). A missing or null shortName falls
    // back to catName ("Y2", "Y4"), but an empty one counts as given and leaves the name empty. A
    // single child gives a detail without a slash.
    const struct {
        const char* name;
        const char* detail;
        qint64 catId;
    } expected[] = {{"X", "A/B/C", 1}, {"Y2", "only", 4}, {"", "D", 5}, {"Y4", "E", 6}};
    // Also keeps at(i) in range in the loop below.
    ASSERT_EQ(dao.cates().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& category = dao.cates().at(qsizetype(i));
        EXPECT_EQ(category->name(), text(expected[i].name));
        EXPECT_EQ(category->detail(), text(expected[i].detail));
        EXPECT_EQ(category->catId(), expected[i].catId);
    }
    const auto& tags = *dao.cates().front()->tags();
    // The 3 is the child's own "amount"; the parent's 9 is checked separately below.
    EXPECT_EQ(tags.at(0)->totalBookCount(), 3);
    EXPECT_EQ(tags.at(0)->urlName(), QStringLiteral("a"));
    EXPECT_EQ(tags.at(1)->totalBookCount(), 0) << "no amount reads 0";
    EXPECT_EQ(dao.cates().front()->amount(), 9);
}

TEST_F(CategoryRequests, PicturesAreKeptUnderTheSubCategoryIdInDecimal) {
    // Covers an id sent as a number, an id sent as a string, and an entry without an image. The
    // first two end up as the keys "123" and "77"; the third, id 5, gets no entry at all.
    setReply("categoryImageList", std::nullopt, R"({"code": "0", "catList": [
        {"catId": 123, "image": "http://pictures/123.png"}, {"catId": "77", "image": "p77"},
        {"catId": 5}]})");
    BookClassificationDAO dao;
    dao.setDelegate(&owner_);
    ASSERT_TRUE(loadTree(dao));
    EXPECT_EQ(
        dao.catesChildImages(),
        (QHash<QString, QString>{{QStringLiteral("123"), QStringLiteral("http://pictures/123.png")},
                                 {QStringLiteral("77"), QStringLiteral("p77")}}));
    // The same lookup as a caller holding a numeric id would make.
    EXPECT_EQ(dao.catesChildImages().value(QString::number(qint64(123))),
              QStringLiteral("http://pictures/123.png"));
}

TEST_F(CategoryRequests, AFailedOrEmptyPictureReplyStillEndsTheLoadWithTheOldPictures) {
    BookClassificationDAO dao;
    dao.setDelegate(&owner_);
    ASSERT_TRUE(loadTree(dao));
    // A copy, so it still holds the first load's pictures whatever the DAO does to its own table
    // later.
    const auto pictures = dao.catesChildImages();
    // With an empty table, the later comparison would pass without proving that anything was kept.
    ASSERT_FALSE(pictures.isEmpty());
    // Stays in force for both cases below. The single category "new" differs from the seeded tree,
    // so the test can tell a fresh tree from a stale one while the pictures stay old.
    setReply("CategoryList", 2, R"({"code": "0", "catList": [
        {"catName": "new", "catId": 1, "childList": [{"catName": "A", "catId": 11}]}]})");

    const struct {
        const char* what;
        std::function<void()> fault;
    } cases[] = {
        {"a reply without catList",
         [&] { replyNextWith("categoryImageList", R"({"code": "0"})"); }},
        {"a failed request",
         [&] {
             // ASSERT_TRUE returns from the lambda only, so a fault that could not be queued is
             // recorded as a failure but the loop goes on.
             ASSERT_TRUE(server_.queueFault(
                 {{QStringLiteral("function"), QStringLiteral("categoryImageList")},
                  {QStringLiteral("kind"), QStringLiteral("code")},
                  {QStringLiteral("code"), QStringLiteral("5")}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fault applies to the next matching call, so it has to be queued before the load
        // starts.
        c.fault();
        // loadTree demands success and a userInfo with nothing but the functionId, so the picture
        // failure must not show in the report.
        ASSERT_TRUE(loadTree(dao));
        ASSERT_EQ(dao.cates().size(), 1);
        EXPECT_EQ(dao.cates().front()->name(), QStringLiteral("new"));
        EXPECT_EQ(dao.catesChildImages(), pictures);
        EXPECT_FALSE(dao.loadingData());
    }
}

TEST_F(CategoryRequests, AFailedTreeIsReportedWithItsCodeAndAskesNoPictures) {
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("CategoryList")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("7")}}));
    BookClassificationDAO dao;
    dao.setDelegate(&owner_);
    // Called directly because loadTree returns true only for a successful load.
    dao.requestCategoryList();
    ASSERT_TRUE(waitForReports(1));
    EXPECT_FALSE(owner_.reports.front().success);
    EXPECT_EQ(owner_.reports.front().userInfo.value(QStringLiteral("code")).toLongLong(), 7);
    EXPECT_EQ(owner_.reports.front().userInfo.value(QStringLiteral("functionId")).toString(),
              QStringLiteral("CategoryList"));
    // That a request is not sent cannot be waited for as a condition, so the test lets time pass
    // before it looks at the log.
    categorytest::settle(500);
    EXPECT_TRUE(calls("categoryImageList").isEmpty());
}

TEST_F(CategoryRequests, BookPagesSendRootTwoAndThePlatformOfTheIdiom) {
    const qint64 first = server_.addGeneratedBooks(3);
    ASSERT_GT(first, 0);
    const struct {
        const char* device;
        const char* platform;
    } cases[] = {{"phone", "2"}, {"tablet", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        ASSERT_TRUE(server_.clearRequestLog());
        BookClassificationDAO dao;
        dao.setDelegate(&owner_);
        // Taken before the tree load, which adds one report; the book page adds the second, hence
        // before + 2 below.
        const std::size_t before = owner_.reports.size();
        dao.setCategoryBookListPage(1);
        // The generated books' category: found through the seeded tree's last top.
        ASSERT_TRUE(loadTree(dao));
        // The id comes from the loaded tree, so the tree has to arrive before the book request can
        // be made.
        const qint64 catId = dao.cates().back()->tags()->front()->catId();
        // The 3 and the 20 come back below as sortType and pageSize. None of the checked fields
        // expects the 5: rootId goes out as 2 regardless.
        dao.requestBookListWithCatId(catId, 5, 1, 3, 20);
        ASSERT_TRUE(waitForReports(before + 2));
        const auto& report = owner_.reports.back();
        ASSERT_TRUE(report.success);
        EXPECT_EQ(report.userInfo.value(QStringLiteral("functionId")).toString(),
                  QStringLiteral("categoryBookListV2"));
        // The books are taken from the report's userInfo, not from a list in the DAO.
        const auto books = BookClassificationDAO::booksOf(report.userInfo);
        ASSERT_FALSE(books.isEmpty());
        EXPECT_GE(books.size(), 3);
        EXPECT_EQ(dao.categoryBookListTotalPage(), 1);
        const auto sent = calls("categoryBookListV2");
        ASSERT_EQ(sent.size(), 1);
        const QVariantMap body = sent.front().toMap();
        const struct {
            const char* key;
            QString value;
        } fields[] = {
            {"rootId", QStringLiteral("2")},   {"clientPlatform", QString::fromLatin1(c.platform)},
            {"catId", QString::number(catId)}, {"currentPage", QStringLiteral("1")},
            {"sortType", QStringLiteral("3")}, {"pageSize", QStringLiteral("20")}};
        for (const auto& field : fields) {
            // Both sides are compared as text, so it makes no difference whether a field was sent
            // as a number or a string.
            EXPECT_EQ(body.value(QString::fromLatin1(field.key)).toString(), field.value)
                << field.key;
        }
        EXPECT_EQ(sentSortKey(dao.bookListRequest()), 1);
    }
}

TEST_F(CategoryRequests, ABookReplyWithoutPagesIsAFailureWithCodeOne) {
    // The second reply does list a book and is still refused: the missing page count decides, not
    // the contents of resultList.
    const struct {
        const char* what;
        const char* reply;
    } cases[] = {{"totalPage 0", R"({"code": "0", "totalPage": 0, "resultList": []})"},
                 {"no totalPage", R"({"code": "0", "resultList": [{"ebookId": 5}]})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 4242 only has to match the id requested below, so that this reply is the one served.
        setReply("categoryBookListV2", 4242, c.reply);
        BookClassificationDAO dao;
        dao.setDelegate(&owner_);
        const std::size_t before = owner_.reports.size();
        // A value neither reply contains, so a page count overwritten by the failed reply would
        // show.
        dao.setCategoryBookListTotalPage(7);
        dao.requestBookListWithCatId(4242, 2, 1, 3, 20);
        ASSERT_TRUE(waitForReports(before + 1));
        const auto& report = owner_.reports.back();
        EXPECT_FALSE(report.success);
        // The replies carry code "0", so this 1 is set on the app's side and not copied from the
        // server.
        EXPECT_EQ(report.userInfo.value(QStringLiteral("code")).toLongLong(), 1);
        EXPECT_EQ(report.userInfo.value(QStringLiteral("functionId")).toString(),
                  QStringLiteral("categoryBookListV2"));
        EXPECT_EQ(dao.categoryBookListTotalPage(), 7) << "the page count is kept";
    }
}

} // namespace categoryrequeststest
