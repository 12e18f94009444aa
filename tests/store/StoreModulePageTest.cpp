// A store segment's module page against the store server's seeded modules: the sections and
// their item counts on the 750- and 1242-pixel phones and a tablet, header gaps, footers and
// background lines, a cover grid turning into a list, one module loading at a time and none
// while the page is off screen, failed modules tried again, the pull's animation ending when
// loading ends, taps and the push hooks.

#include "tests/store/StoreRootTestSupport.h"
#include "tests/support/WarningCatcher.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSSectionBackgroud.h"

namespace modulepagetest {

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

using ModulePage = ShownPage<BookStoreBaseVC>;

// Tags (4), a carousel, a cover grid of 7 books.
QVariantMap tagsCarouselBooks() {
    return top(1, text("精选"), {module(103, 3), module(101, 7), module(106, 5)});
}

struct CountsCase {
    const char* device;
    int covers; // items of the book-set section
    bool headers;
};

class ModulePageCounts : public StorePagesTest, public ::testing::WithParamInterface<CountsCase> {};

TEST_P(ModulePageCounts, TagsCarouselAndCompleteRowsOfCovers) {
    Device device(GetParam().device);
    ModulePage shown(tagsCarouselBooks());
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    ASSERT_EQ(shown.collection()->numberOfSections(), 3);
    EXPECT_EQ(shown.items(0), 4);
    EXPECT_EQ(shown.items(1), 1);
    EXPECT_EQ(shown.items(2), GetParam().covers);
    const auto& sections = shown.page->sections();
    EXPECT_EQ(sections.sectionKindAtSection(0), Kind::TagGrid);
    EXPECT_EQ(sections.sectionKindAtSection(1), Kind::Carousel);
    EXPECT_EQ(sections.sectionKindAtSection(2), Kind::CoverGrid);
    // The tag grid heads the page with a gap on a phone; the carousel and the section after
    // it have none.
    EXPECT_EQ(shown.header(0).has_value(), GetParam().headers);
    EXPECT_FALSE(shown.header(1).has_value());
    EXPECT_FALSE(shown.header(2).has_value());
    if (GetParam().headers) {
        EXPECT_EQ(shown.header(0)->height(), StoreModuleSections::kPhoneHeaderHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ModulePageCounts,
                         ::testing::Values(CountsCase{"phone", 7, true},
                                           CountsCase{"phone-large", 5, true},
                                           CountsCase{"tablet", 6, false}));

class ModulePageTest : public StorePagesTest {};

TEST_F(ModulePageTest, ACoverGridAskingForAListBecomesOneWhenItArrives) {
    // A set of 7 books asking to be a list.
    QVariantList books;
    for (int id = 5; id < 12; ++id) {
        books << QVariantMap{{QStringLiteral("ebookId"), id}, {QStringLiteral("name"), text("书")}};
    }
    setModuleReply(204, {{QStringLiteral("moduleBookChild"),
                          QVariantMap{{QStringLiteral("id"), 3012},
                                      {QStringLiteral("isShow"), true},
                                      {QStringLiteral("showName"), text("书单")},
                                      {QStringLiteral("showType"), 2}}},
                         {QStringLiteral("resultList"), books}});
    const struct {
        const char* device;
        int items;
    } cases[] = {{"tablet", 7}, {"phone", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Device device(c.device);
        // The module's content is held at the server until the grid was seen.
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"),
                                         QStringLiteral("getModuleChildInfo")},
                                        {QStringLiteral("kind"), QStringLiteral("hold")}}));
        ModulePage shown(top(2, text("出版"), {module(204, 8)}));
        EXPECT_EQ(shown.page->sections().sectionKindAtSection(0), Kind::CoverGrid);
        ASSERT_TRUE(waitFor([&] { return server_.releaseHeld() == 1; }));
        ASSERT_TRUE(shown.waitLoaded());
        settle();
        EXPECT_EQ(shown.page->sections().sectionKindAtSection(0), Kind::BookList);
        EXPECT_EQ(shown.items(0), c.items) << "the title and an even number of rows on a tablet";
        EXPECT_EQ(shown.page->sections().classTypeAtIndexPath(IndexPath::forItem(1, 0)),
                  QStringLiteral("BSBookListCell"));
    }
}

TEST_F(ModulePageTest, AFailedListRefreshOnATabletKeepsItsTitle) {
    Device device("tablet");
    ModulePage shown(top(2, text("出版"), {module(204, 8)}));
    ASSERT_TRUE(shown.waitLoaded());
    failNext("getModuleChildInfo");
    shown.page->reloadModuleData();
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    EXPECT_EQ(shown.items(0), 1);
}

TEST_F(ModulePageTest, FootersAndBackgroundLinesOnATablet) {
    Device device("tablet");
    // A cover grid, two collections, a carousel.
    ModulePage shown(
        top(1, text("精选"), {module(106, 5), module(109, 6), module(110, 6), module(101, 7)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    const auto& sections = shown.page->sections();
    ASSERT_EQ(shown.collection()->numberOfSections(), 3);
    EXPECT_EQ(shown.items(1), 2) << "one cell per collection";
    ASSERT_TRUE(shown.footer(0).has_value()) << "a grid before collections";
    EXPECT_EQ(shown.footer(0)->height(), StoreModuleSections::kTabletFooterHeight);
    EXPECT_FALSE(shown.footer(1).has_value());
    EXPECT_TRUE(sections.showsLines(0));
    EXPECT_TRUE(sections.showsLines(1));
    EXPECT_FALSE(sections.showsLines(2));
    EXPECT_EQ(sections.bgKindAtSection(0), 1u | 2u) << "first section; lines follow";
    EXPECT_EQ(sections.bgKindAtSection(1), 4u) << "a carousel follows";
}

TEST_F(ModulePageTest, OneModuleAtATimeAndNoneWhileOffScreen) {
    ModulePage shown(tagsCarouselBooks());
    // At most one content request runs at any time.
    int most = 0;
    waitFor([&] {
        int running = 0;
        for (const auto& module : shown.page->topModule()->subModules()) {
            running += module->childDAO() ? 1 : 0;
        }
        most = std::max(most, running);
        return shown.loaded();
    });
    EXPECT_EQ(most, 1);

    // Off screen, a refresh asks only the module already on its way.
    ASSERT_TRUE(server_.clearRequestLog());
    shown.page->reloadModuleData();
    shown.cover();
    EXPECT_FALSE(shown.page->isViewAppear());
    waitFor([&] { return !shown.page->topModule()->subModules()[0]->childDAO(); });
    settle(2000);
    EXPECT_EQ(calls("getModuleChildInfo").size(), 1);
    shown.uncover();
    ASSERT_TRUE(shown.waitLoaded());
    EXPECT_EQ(calls("getModuleChildInfo").size(), 3);
}

TEST_F(ModulePageTest, FailedModulesAreAskedAgainWhenThePageComesBack) {
    failNext("getModuleChildInfo", 3);
    ModulePage shown(tagsCarouselBooks());
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    EXPECT_EQ(shown.items(0) + shown.items(1) + shown.items(2), 0);
    shown.cover();
    shown.uncover();
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    EXPECT_EQ(shown.items(0), 4);
    EXPECT_EQ(shown.items(2), 7);
}

TEST_F(ModulePageTest, ThePullStopsWhenLoadingEndsAlsoWhenEveryModuleFailed) {
    ModulePage shown(tagsCarouselBooks());
    ASSERT_TRUE(shown.waitLoaded());
    failNext("getModuleChildInfo", 3);
    platform::PullToRefresh::of(shown.collection())->triggerRefresh();
    settle();
    EXPECT_TRUE(shown.pullAnimating());
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    EXPECT_FALSE(shown.pullAnimating());
    // The old content is gone with the failures; the next pull brings it back, and the
    // collection is told of every section that shows it again.
    const testsupport::WarningCatcher warnings;
    platform::PullToRefresh::of(shown.collection())->triggerRefresh();
    ASSERT_TRUE(waitFor([&] { return shown.loaded() && !shown.pullAnimating(); }));
    EXPECT_EQ(shown.items(2), 7);
    EXPECT_TRUE(warnings.messages().filter(QStringLiteral("Invalid update")).isEmpty())
        << warnings.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModulePageTest, TapsOpenBooksListsAndBannerTargets) {
    ModulePage shown(tagsCarouselBooks());
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    const auto set = shown.page->topModule()->subModules()[2]->bookset();
    ASSERT_TRUE(set);

    // The second cover: the second book's details.
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(2, 2));
    platform::ViewController* opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("BookSlideVC2"));
    EXPECT_EQ(opened->property("bookId").toLongLong(), set->books()[1]->bookID());
    shown.uncover();

    // The title: the set's list.
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(0, 2));
    opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("BSMoreBooksVC"));
    EXPECT_EQ(opened->property("functionId").toString(), QStringLiteral("getBookRelate"));
    shown.uncover();

    // A tag: its category list.
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(1, 0));
    opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("BookStoreCategoryListVC"));
    shown.uncover();

    // Outside the sections, or past the module's objects: nothing.
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(0, 7));
    EXPECT_EQ(shown.opened(), nullptr);
}

TEST_F(ModulePageTest, ATagCellPastTheModulesObjectsOpensNothing) {
    // A small square of three tags: its grid has three cells.
    ModulePage shown(top(3, text("免费"), {module(301, 3)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    EXPECT_EQ(shown.items(0), 3);
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(3, 0));
    EXPECT_EQ(shown.opened(), nullptr);
}

TEST_F(ModulePageTest, PushHooksActAsTaps) {
    // A carousel of three banners (1031 opens nothing, 1032 a list), banners, a cover grid.
    ModulePage shown(top(2, text("出版"), {module(201, 7), module(202, 2), module(203, 5)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle();

    shown.page->pushToPreferentialWithType(
        {{QStringLiteral("section"), 0}, {QStringLiteral("item"), 1}});
    platform::ViewController* opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->title(), text("每周推荐"));
    shown.uncover();

    shown.page->pushToPreferentialWithType(
        {{QStringLiteral("section"), 0}, {QStringLiteral("item"), 5}});
    EXPECT_EQ(shown.opened(), nullptr) << "no sixth banner";

    const auto set = shown.page->topModule()->subModules()[2]->bookset();
    ASSERT_TRUE(set);
    for (const char* hook : {"home", "rank", "preferential"}) {
        SCOPED_TRACE(hook);
        const QVariantMap pair{{QStringLiteral("section"), 2}, {QStringLiteral("item"), 1}};
        if (QLatin1String(hook) == QLatin1String("home")) {
            shown.page->pushToHomePageWithType(pair);
        } else if (QLatin1String(hook) == QLatin1String("rank")) {
            shown.page->pushToRankWithType(pair);
        } else {
            shown.page->pushToPreferentialWithType(pair);
        }
        opened = shown.opened();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->property("bookId").toLongLong(), set->books()[0]->bookID());
        shown.uncover();
    }
}

TEST_F(ModulePageTest, ABorrowBannerWithALinkOpensItsListHere) {
    ModulePage shown(top(2, text("出版"), {module(202, 2)}));
    ASSERT_TRUE(shown.waitLoaded());
    settle();
    // 1041 "借阅问答": a borrow-list banner with a Q&A link.
    shown.page->didSelectItem(shown.collection(), IndexPath::forItem(0, 0));
    platform::ViewController* opened = shown.opened();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->objectName(), QStringLiteral("BSMoreBooksVC"));
    EXPECT_EQ(opened->property("functionId").toString(), QStringLiteral("borrowBookList"));
}

} // namespace modulepagetest
