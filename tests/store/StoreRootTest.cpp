// The store tab's root against the store server: segments from the store frame (home page,
// module pages, category browser) and their titles, the error view of a failed first load and
// its retry, a failed forced reload, push payloads selecting a segment, the edition switch,
// and the stored frame shown offline.

#include "tests/store/StoreRootTestSupport.h"

#include "src/app/AppManager.h"
#include "src/store/BookStoreBaseVC.h"
#include "src/store/BookStoreHomePageVC.h"
#include "src/ui/ErrorView.h"

#include "platform/net/Reachability.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"

namespace storeroottest {

using storepages::Device;
using storepages::frame;
using storepages::module;
using storepages::settle;
using storepages::ShownPage;
using storepages::StorePagesTest;
using storepages::text;
using storepages::top;
using storepages::waitFor;

QString titleOf(platform::ViewController* segment) {
    return segment->navigationItem()->title();
}

// Three top modules: home, a module page and the category browser; names may be empty.
QVariantMap threeTops(const char* home, const char* second, const char* category) {
    // Top 4 is the one that comes out as BookStoreClassificationVC, here in last place and in
    // ACategoryMarkerFirstGivesNoHomePage in first. The module ids and types are the server's
    // seeded ones.
    return frame({top(1, text(home), {module(101, 7), module(106, 5)}),
                  top(2, text(second), {module(203, 5)}),
                  top(4, text(category), {module(401, 9), module(402, 5)})});
}

class StoreRoot : public StorePagesTest {};

TEST_F(StoreRoot, SeededFrameGivesHomeModulePagesAndTheCategoryBrowser) {
    showStore();
    // Waits for the count and for frameDao() to be null, so the frame request is over. Being an
    // ASSERT, it also keeps the indexing up to segments[3] below in range.
    ASSERT_TRUE(waitForSegments(4));
    const auto segments = store()->rootViewControllers();
    EXPECT_NE(dynamic_cast<BookStoreHomePageVC*>(segments[0]), nullptr);
    for (int at : {1, 2}) {
        EXPECT_NE(dynamic_cast<BookStoreBaseVC*>(segments[size_t(at)]), nullptr);
        // The cast above also succeeds for a class derived from BookStoreBaseVC, so this one is
        // needed to rule out the home page.
        EXPECT_EQ(dynamic_cast<BookStoreHomePageVC*>(segments[size_t(at)]), nullptr);
    }
    EXPECT_EQ(segments[3]->objectName(), QStringLiteral("BookStoreClassificationVC"));
    QStringList titles;
    for (auto* segment : segments) {
        titles << titleOf(segment);
    }
    EXPECT_EQ(titles, (QStringList{text("精选"), text("出版"), text("免费"), text("分类")}));
    EXPECT_EQ(store()->errorView(), nullptr);
    settle();
    platform::ActivityIndicator* indicator = store()->loadingIndicator();
    // Either no indicator or one taken out of its superview passes; the null test has to come
    // first.
    EXPECT_TRUE(!indicator || !indicator->superview()) << "the indicator goes once loaded";
}

TEST_F(StoreRoot, TitlesFallBackWhenTheNamesAreEmpty) {
    // Given names are used as they are. With empty names the first two segments share one fallback
    // title and the category browser has its own.
    const struct {
        const char* names[3];
        const char* titles[3];
    } cases[] = {{{"首页", "新书", "全部分类"}, {"首页", "新书", "全部分类"}},
                 {{"", "", ""}, {"类别", "类别", "分类"}}};
    for (const auto& c : cases) {
        // The frame is set before the store is shown, because showing it starts the load. On the
        // second round showStore() replaces the window and navigation_, so store() then means the
        // new page.
        setFrame(threeTops(c.names[0], c.names[1], c.names[2]));
        showStore();
        ASSERT_TRUE(waitForSegments(3));
        const auto segments = store()->rootViewControllers();
        EXPECT_NE(dynamic_cast<BookStoreHomePageVC*>(segments[0]), nullptr);
        EXPECT_NE(dynamic_cast<BookStoreBaseVC*>(segments[1]), nullptr);
        EXPECT_EQ(segments[2]->objectName(), QStringLiteral("BookStoreClassificationVC"));
        for (int at = 0; at < 3; ++at) {
            EXPECT_EQ(titleOf(segments[size_t(at)]), text(c.titles[at]));
        }
    }
}

// The home page depends on what the first top is: when the category browser takes that place, the
// module page behind it is not made a home page instead.
TEST_F(StoreRoot, ACategoryMarkerFirstGivesNoHomePage) {
    setFrame(
        frame({top(4, text("分类"), {module(401, 9)}), top(2, text("出版"), {module(203, 5)})}));
    showStore();
    ASSERT_TRUE(waitForSegments(2));
    const auto segments = store()->rootViewControllers();
    EXPECT_EQ(segments[0]->objectName(), QStringLiteral("BookStoreClassificationVC"));
    EXPECT_NE(dynamic_cast<BookStoreBaseVC*>(segments[1]), nullptr);
    EXPECT_EQ(dynamic_cast<BookStoreHomePageVC*>(segments[1]), nullptr) << "no home page";
}

TEST_F(StoreRoot, FailedFirstLoadShowsTheErrorViewWhoseRetryLoads) {
    // Queued before the store is shown and for one request only, so the first load fails and the
    // retry gets the seeded frame with its four tops.
    failNext("getMainThemeInfo");
    showStore();
    ASSERT_TRUE(waitFor([&] { return store()->errorView() != nullptr; }));
    ErrorView* error = store()->errorView();
    EXPECT_EQ(error->descriptionLb()->text(), text("加载失败"));
    EXPECT_EQ(error->redBtn()->titleForState(platform::Control::StateNormal), text("重新加载"));
    EXPECT_EQ(error->frame(), store()->view()->bounds());
    EXPECT_EQ(segmentCount(), 0u);

    // Goes through the button's own event instead of calling loadFrameData(), so the wiring of the
    // retry is tested too.
    error->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_TRUE(waitForSegments(4));
    settle();
    EXPECT_EQ(store()->errorView(), nullptr);
}

TEST_F(StoreRoot, AFailedForcedReloadKeepsTheSegments) {
    showStore();
    ASSERT_TRUE(waitForSegments(4));
    const auto before = store()->rootViewControllers();
    failNext("getMainThemeInfo");
    store()->loadFrameData(true);
    // The segment count is 4 before and after a failed reload, so only frameDao() becoming null
    // tells that the request has ended.
    ASSERT_TRUE(waitFor([&] { return !store()->frameDao(); }));
    settle();
    // Compares the controller pointers in order: segments rebuilt from the same frame would fail
    // here.
    EXPECT_EQ(store()->rootViewControllers(), before);
    EXPECT_EQ(store()->errorView(), nullptr);
}

TEST_F(StoreRoot, AForcedReloadReplacesEverySegment) {
    showStore();
    ASSERT_TRUE(waitForSegments(4));
    // A QPointer becomes null when the old page is deleted, so a new page allocated at the same
    // address is not mistaken for it.
    const QPointer<platform::ViewController> oldHome = store()->rootViewControllers()[0];
    setFrame(threeTops("首页", "新书", "全部分类"));
    store()->loadFrameData(true);
    ASSERT_TRUE(waitForSegments(3));
    EXPECT_NE(store()->rootViewControllers()[0], oldHome.data());
}

TEST_F(StoreRoot, APushSelectsAreaModuloTheSegmentCount) {
    QVariantList tops;
    for (int at = 0; at < 5; ++at) {
        tops << top(10 + at, QStringLiteral("第%1").arg(at), {module(203, 5)});
    }
    setFrame(frame(tops));
    showStore();
    ASSERT_TRUE(waitForSegments(5));
    // Area 7 with five segments gives 7 % 5 = 2. The settle() after it moves no clock, so the
    // selection must not depend on a delay.
    navigation_->selectSegmentActionWithUserInfo({{QStringLiteral("area"), 7}});
    settle();
    EXPECT_EQ(store()->currentPage(), 2);
}

TEST_F(StoreRoot, WithThreeSegmentsAPushWaitsOneSecondThenIsDropped) {
    setFrame(threeTops("首页", "新书", "全部分类"));
    showStore();
    ASSERT_TRUE(waitForSegments(3));
    store()->selectSegmentActionWithUserInfo({{QStringLiteral("area"), 1}});
    // Stops 1 ms before the one-second wait ends; the next settle lands on 1000 ms exactly, and
    // the further 2000 ms would show a late selection. Area 1 differs from the starting page 0, so
    // a push that took effect would be seen.
    settle(999);
    EXPECT_EQ(store()->currentPage(), 0);
    settle(1);
    settle(2000);
    EXPECT_EQ(store()->currentPage(), 0) << "dropped";
}

TEST_F(StoreRoot, APushThatWaitedSelectsOnceTheSegmentsCame) {
    QVariantList tops;
    for (int at = 0; at < 5; ++at) {
        tops << top(10 + at, QStringLiteral("第%1").arg(at), {module(203, 5)});
    }
    setFrame(frame(tops));
    failNext("getMainThemeInfo");
    showStore();
    ASSERT_TRUE(waitFor([&] { return store()->errorView() != nullptr; }));
    // The first load failed, so the push finds no segments and has to wait. The reload must bring
    // them within its second; waitFor() moves the clock only while no request is on its way, so a
    // slow answer does not use that time up.
    store()->selectSegmentActionWithUserInfo({{QStringLiteral("area"), 4}});
    store()->loadFrameData(true);
    ASSERT_TRUE(waitForSegments(5));
    // Runs out whatever is left of the push's one-second wait.
    settle(1000);
    EXPECT_EQ(store()->currentPage(), 4);
}

TEST_F(StoreRoot, TheEditionSwitchLeavesOnePublicStorePage) {
    AppManager& app = AppManager::sharedManager();
    app.setCurrentIsTeamVesion(true);
    BookStoreNaviController* navigation = showStore();
    // Kept to compare at the end, where a newly made reading room with the same objectName would
    // not do.
    platform::ViewController* room = navigation->viewControllers().front();
    EXPECT_EQ(room->objectName(), QStringLiteral("ToBBookStoreViewController"));
    navigation->showQVBookStore();
    settle(1000);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(store()->hidesBottomBarWhenPushed());

    app.setCurrentIsTeamVesion(false);
    // Called after each change of the flag, as the point where the navigation controller adapts
    // its stack: from the room with the store above it to the store alone, and later back to the
    // room.
    navigation->onAppThemeColorChanged();
    settle(1000);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().front(), store());

    app.setCurrentIsTeamVesion(true);
    navigation->onAppThemeColorChanged();
    settle(1000);
    EXPECT_EQ(navigation->viewControllers().front(), room) << "the same reading room again";
    // AppManager is shared by the whole program, so the flag must not stay true for later tests.
    app.setCurrentIsTeamVesion(false);
}

TEST_F(StoreRoot, OfflineASecondStartShowsTheStoredFrame) {
    AppManager::sharedManager().setupMyCache();
    setFrame(threeTops("首页", "新书", "全部分类"));
    showStore();
    ASSERT_TRUE(waitForSegments(3));
    // Ends the first start before the server's answer changes, with time for delayed work to
    // finish.
    window_.reset();
    settle(1000);

    // Only a request that reached the server would bring this frame. It has one top, so the wait
    // for three segments below would then fail.
    setFrame(frame({top(9, text("不该出现"), {module(203, 5)})}));
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    showStore();
    // The result is kept and checked only after the override is cleared: a failing ASSERT returns
    // at once and would leave the shared Reachability offline for later tests.
    const bool loaded = waitForSegments(3);
    platform::Reachability::shared().setOverride(std::nullopt);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(titleOf(store()->rootViewControllers()[0]), text("首页"));
}

} // namespace storeroottest
