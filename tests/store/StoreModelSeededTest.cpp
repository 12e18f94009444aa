// The store page model over the seeded store of the store server, end to end: the frame's
// segments and home sections, banners as this device sees them, book sets with their books
// and descriptions, and the lists behind sets and banners page by page.

#include "src/data/BookModel.h"
#include "src/net/ServerAddresses.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBasicModuleDelegate.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSFrameDAO.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSTag.h"
#include "src/store/BSTopModule.h"

#include "tests/store/StoreModelTestSupport.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace storemodelseededtest {

using storetest::text;

// Counts outcomes instead of keeping one flag, so that loaded() can stop waiting on success or
// failure alike and then demand exactly one success.
struct SeedPage : BSBasicModuleDelegate {
    int finished = 0;
    int failed = 0;
    void didFinishedLoadData(BSBasicModule&) override { ++finished; }
    void didFailedLoadData(BSBasicModule&) override { ++failed; }
};

class SeededStore : public storetest::StoreServerTest {
protected:
    // Fetches the frame over the test server before each test. The fatal assertions matter: when
    // one fails here, googletest skips the test body, which would otherwise index into an empty
    // tops_. The request object is local, so the segments are copied into the fixture to outlive
    // it.
    void SetUp() override {
        StoreServerTest::SetUp();
        BSFrameDAO frame;
        frame.setDelegate(&owner_);
        frame.fetchData();
        ASSERT_TRUE(owner_.waitFor(1));
        ASSERT_TRUE(owner_.reports.back().success);
        tops_ = frame.topItems();
    }
    // The module of that id, its content loaded.
    std::shared_ptr<BSBasicModule> loaded(qint64 id) {
        // A linear search over every segment, since tests name modules by id alone and don't say
        // which segment holds them.
        for (const auto& top : tops_) {
            for (const auto& module : top->subModules()) {
                if (module->sid() == id) {
                    SeedPage page;
                    module->setDelegate(&page);
                    module->fetchChildModuleData();
                    // Waits for either outcome, so a failed load ends the wait at once instead of
                    // using up the 15 seconds; the next check then tells the two apart.
                    EXPECT_TRUE(testsupport::waitUntil(
                        [&] { return page.finished + page.failed > 0; }, 15000));
                    EXPECT_EQ(page.finished, 1) << id;
                    // The page lives on this function's stack while the module lives on in tops_,
                    // so the module is handed back without a delegate.
                    module->setDelegate(nullptr);
                    return module;
                }
            }
        }
        // The failure is recorded without leaving the function, because a function that returns a
        // value can't use the fatal assertions. The empty module returned next lets callers
        // dereference the result without a crash.
        ADD_FAILURE() << "no module " << id;
        return std::make_shared<BSBasicModule>();
    }
    // Looks up by id, not by position. Like loaded(), it records a failure and returns an empty
    // object when the id is absent, so the caller's checks fail instead of dereferencing null.
    std::shared_ptr<BSBanner> banner(const BSBasicModule& module, qint64 id) {
        for (const auto& banner : module.banners()) {
            if (banner->sid() == id) {
                return banner;
            }
        }
        ADD_FAILURE() << "no banner " << id;
        return std::make_shared<BSBanner>();
    }
    // Every page of a list, `pageSize` books a page; the books per reply.
    QList<qsizetype> walk(BSMoreBooksDAO& list) {
        storetest::Reports reports;
        list.setDelegate(&reports);
        QList<qsizetype> sizes;
        list.fetchData();
        // The counter is the number of reports expected so far: the first comes from fetchData(),
        // each later one from the fetchMoreData() at the end of the previous round. The bound
        // stops the loop after 19 replies if a list keeps saying that it has more.
        for (std::size_t replies = 1; replies < 20; ++replies) {
            if (!reports.waitFor(replies) || !reports.reports.back().success) {
                ADD_FAILURE() << "page " << list.currentPage() << " failed";
                break;
            }
            // The list accumulates its books, so these are running totals, not the size of each
            // page: 59 books at 24 a page give 24, 48, 59.
            sizes.append(list.books().size());
            if (!list.hasMore()) {
                break;
            }
            list.fetchMoreData();
        }
        // The reports object is local and the list belongs to the caller, so the link between them
        // is cut before this function returns.
        list.setDelegate(nullptr);
        return sizes;
    }
    // Expected links are built from the configured root, so they hold wherever the test server is
    // reached.
    static QString origin() { return ServerAddresses::root(); }

    // Shared ownership keeps the segments and their modules alive after the frame request in
    // SetUp() is gone.
    QList<std::shared_ptr<BSTopModule>> tops_;
    storetest::Reports owner_;
};

using storemodeltestsupport::sectionTypes;

TEST_F(SeededStore, TheFrameHasTheShownSegmentsAndTheHomeSections) {
    ASSERT_EQ(tops_.size(), 4);
    QStringList names;
    for (const auto& top : tops_) {
        names << top->displayName();
    }
    EXPECT_EQ(names, (QStringList{text("精选"), text("出版"), text("免费"), text("分类")}));
    // Each inner list is one page section. Neighbouring modules of types 1 to 4 share a section,
    // as do the two neighbouring 6s, while the two 8s stay apart.
    EXPECT_EQ(sectionTypes(*tops_[0]),
              (QList<QList<qint64>>{{7}, {1, 3, 4, 2}, {5}, {10}, {8}, {6, 6}, {8}}));
    EXPECT_EQ(sectionTypes(*tops_[1]), (QList<QList<qint64>>{{7}, {2}, {5}, {8}, {6}}));
    EXPECT_EQ(sectionTypes(*tops_[2]), (QList<QList<qint64>>{{3}, {5}, {8}}));
    // The last segment is the category browser, so it offers no sections of its own.
    EXPECT_TRUE(tops_[3]->isRelatedToCategoryList());
    EXPECT_TRUE(tops_[3]->filteredSubModules().isEmpty());
    for (const auto& top : tops_) {
        EXPECT_TRUE(top->modifiedTime().isValid()) << top->sid();
    }
}

TEST_F(SeededStore, CarouselBannersAsThisDeviceShowsThem) {
    const auto carousel = loaded(101);
    ASSERT_EQ(carousel->banners().size(), 5);
    // All five banners share one cell, unlike the small squares of module 105, where each banner
    // has its own.
    EXPECT_EQ(carousel->cellItmeConut(), 1);
    for (const auto& each : carousel->banners()) {
        EXPECT_EQ(each->fType(), 7);
    }
    // Pictures made per device kind.
    EXPECT_FALSE(banner(*carousel, 1001)->imgUri().isEmpty());
    // The list header carries its own id, 3101, not the id of the banner that leads to it.
    EXPECT_EQ(banner(*carousel, 1001)->booksInfo()->sid(), 3101);
    EXPECT_TRUE(
        banner(*carousel, 1002)->relateLink().startsWith(ServerAddresses::luckyDrawPrefix()));
    const auto card = banner(*carousel, 1003);
    EXPECT_EQ(card->relateLink(), origin() + QStringLiteral("/activity/readcard"));
    EXPECT_EQ(card->name(), text("畅读卡介绍"));
    const auto smart = banner(*carousel, 1004);
    EXPECT_EQ(smart->sepecialFunctionID(), QStringLiteral("smartCommendList"));
    // This banner is its own list header, so fid is the banner's id. The ftype is "1" because the
    // banner sits in a module of type 7.
    EXPECT_EQ(smart->bookReleteParams(),
              (QVariantMap{{QStringLiteral("fid"), qint64(1004)},
                           {QStringLiteral("ftype"), QStringLiteral("1")},
                           {QStringLiteral("relationType"), qint64(3)}}));

    const auto published = loaded(201);
    const auto weekly = banner(*published, 1032);
    EXPECT_EQ(weekly->relateLink(), origin() + QStringLiteral("/activity/notice"));
    EXPECT_EQ(weekly->name(), text("每周推荐"));
    const auto twice = banner(*published, 1033);
    // Only what follows the last mark is taken off as a title, so an earlier "#a" stays part of
    // the link.
    EXPECT_EQ(twice->relateLink(), origin() + QStringLiteral("/activity/notice#a"));
    EXPECT_EQ(twice->name(), text("书城公告（下）"));
}

TEST_F(SeededStore, SmallSquareBannersAndTags) {
    const auto banners = loaded(105);
    ASSERT_EQ(banners->banners().size(), 4);
    EXPECT_EQ(banners->cellItmeConut(), 4);
    const auto borrow = banner(*banners, 1021);
    EXPECT_EQ(borrow->sepecialFunctionID(), QStringLiteral("borrowBookList"));
    // The borrow list is asked by platform alone, with no fid or relation.
    EXPECT_EQ(borrow->bookReleteParams(),
              (QVariantMap{{QStringLiteral("platformId"), QStringLiteral("2")}}));
    const auto classics = banner(*banners, 1022);
    ASSERT_TRUE(classics->booksInfo());
    EXPECT_EQ(classics->booksInfo()->sid(), 1022);
    // Outside a module of type 7 the ftype is "2"; compare banner 1004 in the carousel.
    EXPECT_EQ(classics->bookReleteParams(),
              (QVariantMap{{QStringLiteral("fid"), qint64(1022)},
                           {QStringLiteral("ftype"), QStringLiteral("2")},
                           {QStringLiteral("relationType"), qint64(1)}}));
    EXPECT_FALSE(banner(*banners, 1023)->booksInfo());

    const auto tags = loaded(301);
    ASSERT_EQ(tags->tags().size(), 3);
    EXPECT_EQ(tags->cellItmeConut(), 3);
    for (const auto& tag : tags->tags()) {
        EXPECT_NE(tag->tagID(), 0);
        EXPECT_FALSE(tag->imgUri().isEmpty());
    }
}

TEST_F(SeededStore, BookSetsHoldTheirBooksWithPlainDescriptions) {
    const auto set = loaded(106);
    ASSERT_TRUE(set->bookset());
    EXPECT_EQ(set->bookset()->books().size(), 7);
    // Seven books and one more cell for the set's header make eight.
    EXPECT_EQ(set->cellItmeConut(), 8);
    EXPECT_EQ(set->bookset()->booksInfo()->showInfo(), QStringLiteral("author"));
    for (const auto& book : set->bookset()->books()) {
        EXPECT_TRUE(book->isEBook());
        EXPECT_FALSE(book->title().isEmpty());
        EXPECT_FALSE(book->bookDescription().isEmpty()) << book->title().toStdString();
        EXPECT_FALSE(book->bookDescription().contains(u'<')) << book->title().toStdString();
        // Catches named and numeric entities alike, such as "&nbsp;", "&#37322;" and "&#x91CA;",
        // so a description that was only stripped of its tags would still fail.
        EXPECT_FALSE(
            book->bookDescription().contains(QRegularExpression(QStringLiteral("&#?\\w+;"))))
            << book->bookDescription().toStdString();
    }
    const auto list = loaded(108);
    EXPECT_EQ(list->bookset()->booksInfo()->showType(), BSBooksInfo::kShowTypeList);

    const auto printed = loaded(303);
    // Without this the loop below would pass on an empty set without checking anything.
    ASSERT_FALSE(printed->bookset()->books().isEmpty());
    for (const auto& book : printed->bookset()->books()) {
        EXPECT_FALSE(book->isEBook());
        EXPECT_NE(book->paperBookId(), 0);
    }
}

TEST_F(SeededStore, SpecialPricesCountDownAndListAsSuch) {
    const auto offer = loaded(107);
    const auto& set = offer->bookset();
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->specialPrices());
    EXPECT_TRUE(set->booksInfo()->showsCountdown());
    // Both times come from the reply, so the comparison doesn't depend on the clock of the machine
    // running the test.
    EXPECT_GT(set->endTime(), set->currentTime());
    EXPECT_GT(set->currentTime(), 0);

    // Emptied after the module has loaded, so that the first logged call below belongs to the list
    // and not to the module's own content request.
    ASSERT_TRUE(server_.clearRequestLog());
    BSMoreBooksDAO list(10, set->bookReleteParams(),
                        QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
    list.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kPageParameter));
    const QList<qsizetype> sizes = walk(list);
    ASSERT_FALSE(sizes.isEmpty());
    // The sizes are running totals, so the last one is the whole list, which must hold at least
    // the books the module showed.
    EXPECT_GE(sizes.back(), set->books().size());
    const auto calls = sent(BSMoreBooksDAO::kBookRelateFunction);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front().value(QStringLiteral("type")).toString(),
              QStringLiteral("specialPrice"));
    EXPECT_EQ(calls.front().value(QStringLiteral("ftype")).toString(), QStringLiteral("2"));
    EXPECT_EQ(calls.front().value(QStringLiteral("fid")).toLongLong(), 3002);
}

TEST_F(SeededStore, AListIsWalkedPageByPage) {
    // List 3012 holds 59 books.
    const auto discount = loaded(204);
    EXPECT_TRUE(discount->bookset()->booksInfo()->showsDiscount());
    BSMoreBooksDAO list(24, discount->bookset()->bookReleteParams(),
                        QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
    list.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kPageParameter));
    // Two full pages reach 48 and the third adds the remaining 11, which ends the walk.
    EXPECT_EQ(walk(list), (QList<qsizetype>{24, 48, 59}));
    EXPECT_EQ(list.pageCount(), 3);
    EXPECT_FALSE(list.hasMore());
}

TEST_F(SeededStore, ACarouselBannersListIsAskedAsSuch) {
    const auto smart = banner(*loaded(101), 1004);
    ASSERT_TRUE(server_.clearRequestLog());
    BSMoreBooksDAO list(10, smart->bookReleteParams(), smart->sepecialFunctionID());
    // This function takes its page number under a different parameter name than the book relation
    // lists above; the last check reads it back from the request.
    list.setPagePara(QString::fromLatin1(BSMoreBooksDAO::kCurrentPageParameter));
    const QList<qsizetype> sizes = walk(list);
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.back(), 8);
    const auto calls = sent("smartCommendList");
    // Eight books fit in one page of ten, so a second request would mean that hasMore() was wrong
    // after the first reply.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front().value(QStringLiteral("ftype")).toString(), QStringLiteral("1"));
    EXPECT_EQ(calls.front().value(QStringLiteral("currentPage")).toLongLong(), 1);
}

} // namespace storemodelseededtest
