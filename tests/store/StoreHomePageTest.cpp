// The store's home page against the store server: its sections (the special-price strip and
// the recommendations included), the recommendations asked only once every module loaded or
// failed and then page by page with the screen's page size, a failed page asked again, the
// title bar placed and retitled, the back-to-top button, and the pull running the store's
// refresh-all action.

#include "tests/store/StoreRootTestSupport.h"

#include "src/store/BSBookSet.h"
#include "src/store/BSBookSetWithImageAndTitleCell.h"
#include "src/store/BSSectionWithImageAndTitle.h"
#include "src/store/BookStoreHomePageVC.h"
#include "src/store/GuessYouLikeDAO.h"
#include "src/store/RXTimeLabelView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include <map>

namespace homepagetest {

using platform::IndexPath;
using storepages::Device;
using storepages::frame;
using storepages::module;
using storepages::settle;
using storepages::ShownPage;
using storepages::StorePagesTest;
using storepages::text;
using storepages::top;
using storepages::waitFor;
using Kind = StoreModuleSections::SectionKind;

using HomePage = ShownPage<BookStoreHomePageVC>;

// Carousel, four small squares, a cover grid, the special-price set, a collection.
QVariantMap partHome() {
    // The first number of each module is its id, the second its type. The eight modules make five
    // sections: 101 the carousel, 102 to 105 together the tag grid, 106 the cover grid, 107 the
    // special price and 109 the collection. The recommendations follow as section 5.
    return top(1, text("精选"),
               {module(101, 7), module(102, 1), module(103, 3), module(104, 4), module(105, 2),
                module(106, 5), module(107, 10), module(109, 6)});
}

class HomePageTest : public StorePagesTest {
protected:
    // Puts the view one point past its last resting offset and then fires the infinite scroll by
    // hand, so that the request does not hang on how the new offset is taken. With content 2000
    // high in a view of 800 the offset becomes 1201; content shorter than the view counts as
    // bottom 0 and gives 1.
    void scrollToBottom(HomePage& shown) {
        platform::CollectionView* collection = shown.collection();
        // The content height is read right below, so the layout must already hold the books of the
        // page before; a stale height would put the bottom too high up.
        collection->layoutElements();
        const double bottom =
            std::max(0.0, collection->contentSize().height() - collection->bounds().height());
        collection->setContentOffset(QPointF(0, bottom + 1));
        platform::InfiniteScroll::of(collection)->triggerInfiniteScrolling();
        settle();
    }
    // The page numbers in the order they were asked. A call that was answered with a failure
    // counts too, which the retry test relies on.
    QList<qint64> askedPages() const {
        QList<qint64> pages;
        for (const QVariant& body : calls("guessYouLike")) {
            pages << body.toMap().value(QStringLiteral("currentPage")).toLongLong();
        }
        return pages;
    }
};

TEST_F(HomePageTest, SectionsOfThePartsExampleThenTheRecommendations) {
    HomePage shown(partHome());
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    const auto& sections = shown.page->sections();
    ASSERT_EQ(shown.collection()->numberOfSections(), 6);
    EXPECT_EQ(sections.sectionKindAtSection(0), Kind::Carousel);
    EXPECT_EQ(sections.sectionKindAtSection(1), Kind::TagGrid);
    EXPECT_EQ(sections.sectionKindAtSection(2), Kind::CoverGrid);
    EXPECT_EQ(sections.sectionKindAtSection(3), Kind::SpecialPrice);
    EXPECT_EQ(sections.sectionKindAtSection(4), Kind::SpecialCollection);
    EXPECT_EQ(shown.page->recommendationsSection(), 5);
    // The four small-square modules share this one section, so 16 is their items taken together.
    EXPECT_EQ(shown.items(1), 16);
    EXPECT_EQ(shown.items(3), 2);
    EXPECT_EQ(shown.items(5), 0) << "no recommendations asked yet";
    // The recommendations section has its header while it still holds no book.
    EXPECT_EQ(shown.header(5)->height(), 60);
}

TEST_F(HomePageTest, RecommendationsWaitForTheModulesThenComePageByPage) {
    HomePage shown(partHome());
    EXPECT_FALSE(shown.page->finishedLoadModulesData());
    // Asked too early on purpose: the page has to drop this call, not keep it for later. The
    // settle gives a wrongly sent request time to reach the log before the log is read.
    shown.page->loadMoreRecommendations();
    settle();
    EXPECT_TRUE(calls("guessYouLike").isEmpty()) << "not while modules load";
    ASSERT_TRUE(shown.waitLoaded());
    // waitLoaded can return before the page has done its closing work, as the title bar test
    // shows, so events run on before the finished flag is read.
    settle(500);
    EXPECT_TRUE(shown.page->finishedLoadModulesData());

    scrollToBottom(shown);
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 18; }));
    scrollToBottom(shown);
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 36; }));
    // Pages count from 1. The exact list shows three things: the early call above left no request
    // behind, each scroll to the bottom asked one page, and the number moved on after the first
    // reply.
    EXPECT_EQ(askedPages(), (QList<qint64>{1, 2}));
    // The wait before watched the DAO's books, not the collection, so the view gets time to take
    // them up before its items are counted.
    settle();
    EXPECT_EQ(shown.items(shown.page->recommendationsSection()), 36);
}

// A further page of recommendations comes after the books shown: the rows in view keep the
// cells they have, and the section holds both pages.
TEST_F(HomePageTest, AFurtherPageKeepsTheCellsInView) {
    HomePage shown(partHome());
    ASSERT_TRUE(shown.waitLoaded());
    settle(500);
    scrollToBottom(shown);
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 18; }));
    settle();
    platform::CollectionView* collection = shown.collection();
    collection->layoutElements();
    // Rests exactly at the bottom, where the recommendations are in view. The offset has to stay
    // put from here on, or the cells noted below would leave the view for reasons that have
    // nothing to do with the new page.
    collection->setContentOffset(
        QPointF(0, collection->contentSize().height() - collection->bounds().height()));
    const int section = shown.page->recommendationsSection();
    // Cells are noted by address under their index path. The same address at the same path
    // afterwards means that the row was neither reloaded nor moved.
    std::map<platform::IndexPath, platform::CollectionViewCell*> before;
    for (const platform::IndexPath& path : collection->indexPathsForVisibleItems()) {
        if (path.section() == section) {
            before[path] = collection->cellForItem(path);
        }
    }
    // Without a noted cell the closing loop would compare nothing and the test would pass empty.
    ASSERT_FALSE(before.empty());

    // Called directly and not through scrollToBottom, which would shift the offset.
    shown.page->loadMoreRecommendations();
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 36; }));
    settle();
    EXPECT_EQ(shown.items(section), 36);
    for (const auto& [path, cell] : before) {
        EXPECT_EQ(collection->cellForItem(path), cell) << path.item();
    }
}

TEST_F(HomePageTest, PageSizesFollowTheScreen) {
    const struct {
        const char* device;
        qint64 size;
    } cases[] = {{"phone", 18}, {"phone-large", 24}, {"tablet", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The device has to be in place before the page is built and lasts for one round of the
        // loop, so each page sees the screen of its own case.
        Device device(c.device);
        // The first logged call is read below; without clearing, it would be the one from the
        // round before.
        ASSERT_TRUE(server_.clearRequestLog());
        HomePage shown(top(1, text("精选"), {module(106, 5)}));
        ASSERT_TRUE(shown.waitLoaded());
        settle(500);
        shown.page->loadMoreRecommendations();
        ASSERT_TRUE(waitFor([&] { return !calls("guessYouLike").isEmpty(); }));
        EXPECT_EQ(calls("guessYouLike")[0].toMap().value(QStringLiteral("pageSize")).toLongLong(),
                  c.size);
    }
}

TEST_F(HomePageTest, AFailedPageIsAskedAgain) {
    HomePage shown(top(1, text("精选"), {module(106, 5)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle(500);
    failNext("guessYouLike");
    shown.page->loadMoreRecommendations();
    // Both conditions are needed: the call in the log shows that the request went out, and the
    // ended loading shows that its failure has been taken in. A retry during loading would prove
    // nothing.
    ASSERT_TRUE(waitFor([&] {
        return !shown.page->guessYouLikeDAO()->loadingData() && calls("guessYouLike").size() == 1;
    }));
    settle();
    shown.page->loadMoreRecommendations();
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 18; }));
    ASSERT_EQ(askedPages().size(), 2);
    // A failure must not use up its page number: the calls are 1 and 1, not 1 and 2, and the 18
    // books are those of the first page.
    EXPECT_EQ(askedPages().last(), 1) << "the failed first page again";
}

TEST_F(HomePageTest, TheTitleBarSitsOverTheLastHeaderAndShowsTheTimeOfTheUpdate) {
    QDateTime nine = QDateTime::currentDateTime();
    nine.setTime(QTime(9, 5, 0));
    HomePage shown(top(1, text("精选"), {module(106, 5), module(109, 6)}));
    ASSERT_TRUE(shown.waitLoaded());
    // The bar is made some time after the modules loaded, not together with them, hence the null
    // here and the settle before the next look.
    EXPECT_EQ(shown.page->mainFooter(), nullptr);
    settle(300);
    BSSectionWithImageAndTitle* bar = shown.page->mainFooter();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), text("专属推荐"));
    shown.collection()->layoutElements();
    // With no recommendations yet, the last section is just its header, so a bar lying over that
    // header ends where the content ends.
    EXPECT_EQ(bar->frame().bottom(), shown.collection()->contentSize().height());

    // Set before the request so that the update falls at 09:05. The clock is given the time in
    // UTC, while the title shows local time.
    testsupport::testClock().setWallTime(nine.toUTC());
    shown.page->loadMoreRecommendations();
    ASSERT_TRUE(waitFor([&] { return shown.page->guessYouLikeDAO()->dataArr().size() == 18; }));
    settle(100);
    // The retitling lags behind the books: after the first short settle the old title still
    // stands, after the second the new one is there.
    EXPECT_EQ(bar->titleLabel()->text(), text("专属推荐"));
    settle(100);
    EXPECT_EQ(bar->titleLabel()->text(), text("09:05 你的专属推荐已经更新"));
}

TEST_F(HomePageTest, TheTitleBarComesAlsoWhenTheLastModuleFailed) {
    HomePage shown(top(1, text("精选"), {module(106, 5), module(109, 6)}));
    failNext("getModuleChildInfo", 2);
    ASSERT_TRUE(shown.waitLoaded());
    settle(300);
    // A failed module counts as done just like a loaded one; otherwise one bad reply would hold
    // back the recommendations and the bar for good.
    EXPECT_TRUE(shown.page->finishedLoadModulesData());
    EXPECT_NE(shown.page->mainFooter(), nullptr);
}

TEST_F(HomePageTest, SpecialPricesCountDownOnlyWhenAsked) {
    // The server's time is set ten minutes ahead of the present. The countdown has to come from
    // the reply's two times, 90000 ms apart, which makes 90 seconds; measured from the present it
    // would be about 690.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) + 600000;
    const QVariantList books = {
        QVariantMap{{QStringLiteral("ebookId"), 5}, {QStringLiteral("name"), text("西游记")}}};
    // The two replies differ in showInfo alone, so the word "countdown" in it is what decides
    // whether the time label shows.
    auto reply = [&](const char* hint) {
        return QVariantMap{{QStringLiteral("moduleBookChild"),
                            QVariantMap{{QStringLiteral("id"), 3002},
                                        {QStringLiteral("isShow"), true},
                                        {QStringLiteral("showName"), text("限时特价")},
                                        {QStringLiteral("showInfo"), text(hint)}}},
                           {QStringLiteral("resultList"), books},
                           {QStringLiteral("currentTime"), now},
                           {QStringLiteral("endTime"), now + 90000}};
    };
    for (const char* hint : {"countdown qvPrice", "qvPrice"}) {
        SCOPED_TRACE(hint);
        // Has to be in place before the page is built, since the page fetches the module's content
        // as it loads.
        setModuleReply(107, reply(hint));
        HomePage shown(top(1, text("精选"), {module(107, 10)}));
        ASSERT_TRUE(shown.waitLoaded());
        settle();
        auto* cell = dynamic_cast<BSBookSetWithImageAndTitleCell*>(
            shown.collection()->cellForItem(IndexPath::forItem(0, 0)));
        ASSERT_NE(cell, nullptr);
        const bool counting = QString::fromLatin1(hint).contains(QLatin1String("countdown"));
        EXPECT_EQ(cell->timeL()->isHidden(), !counting);
        if (counting) {
            EXPECT_EQ(cell->timeL()->time(), 90);
        }
        // Either item opens the special-price list.
        shown.page->didSelectItem(shown.collection(), IndexPath::forItem(1, 0));
        platform::ViewController* opened = shown.opened();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->property("isSpecialPriceType").toBool());
        EXPECT_EQ(opened->property("netWorkParams").toMap().value(QStringLiteral("type")),
                  QVariant(QStringLiteral("specialPrice")));
    }
}

TEST_F(HomePageTest, BackToTopShowsFromOneAndAFifthScreensDown) {
    HomePage shown(partHome());
    ASSERT_TRUE(shown.waitLoaded());
    settle(300);
    platform::Button* button = shown.page->toUpBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());
    const double screen = platform::Screen::mainScreen().bounds().height();
    // The limit is 1.2 times the screen height and belongs to the shown side. On a screen 800 high
    // the button is hidden at 959 and shown at 960. No events run in between, so the button must
    // follow the offset at once.
    shown.collection()->setContentOffset(QPointF(0, 1.2 * screen - 1));
    EXPECT_TRUE(button->isHidden());
    shown.collection()->setContentOffset(QPointF(0, 1.2 * screen));
    EXPECT_FALSE(button->isHidden());
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // Leaves time for the way back to the top, after which the offset is under the limit again and
    // the button hides itself.
    settle(400);
    EXPECT_EQ(shown.collection()->contentOffset().y(), 0);
    EXPECT_TRUE(button->isHidden());
}

TEST_F(HomePageTest, ACarouselTapPastItsBannersOpensNothing) {
    HomePage shown(top(1, text("精选"), {module(101, 7)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    // Items count from 0, and 9 lies past the last banner. The page must check the index before it
    // looks up a banner; item 3 below is the fourth banner and does open.
    shown.page->pushToPreferentialWithType(
        {{QStringLiteral("section"), 0}, {QStringLiteral("item"), 9}});
    EXPECT_EQ(shown.opened(), nullptr);
    // 1004 "智能推荐": its own list.
    shown.page->pushToPreferentialWithType(
        {{QStringLiteral("section"), 0}, {QStringLiteral("item"), 3}});
    platform::ViewController* opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->property("functionId").toString(), QStringLiteral("smartCommendList"));
}

TEST_F(HomePageTest, ThePullRunsTheRefreshAllAction) {
    HomePage shown(top(1, text("精选"), {module(106, 5)}));
    ASSERT_TRUE(shown.waitLoaded());
    int refreshed = 0;
    // The action is handed the page that was pulled, so one action can serve several pages. The
    // count shows that one pull runs it once.
    shown.page->setRefreshAll([&](BookStoreHomePageVC* page) {
        EXPECT_EQ(page, shown.page.data());
        ++refreshed;
    });
    platform::PullToRefresh::of(shown.collection())->triggerRefresh();
    settle();
    EXPECT_EQ(refreshed, 1);
}

} // namespace homepagetest
