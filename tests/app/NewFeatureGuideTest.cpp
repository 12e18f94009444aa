// The new-feature pages and the first-run guides: the start button on the last page only, the
// shelf guide only over the shelf, its two steps, the prompts after it, and the picture guides.

#include "tests/app/LaunchTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/GuideView.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NewFeatureCell.h"
#include "src/app/NewFeatureViewController.h"
#include "src/app/SplashScreenVC.h"

#include "platform/views/CollectionView.h"

namespace newfeatureguidetest {

namespace {

using launchtest::LaunchTest;

// Drives a first launch through its feature pages and into the main screen, then looks at what
// appears there. A test launches, takes the pages controller from the window's root, lets the
// fonts finish and presses the last page's start button. After that it advances the clock past the
// hand-over and reads the results. Guide state lives in two shared places, the guide manager and
// the user defaults, so a test checks both the view on screen and the key recorded for it.
class NewFeatureGuideTest : public LaunchTest {
protected:
    // A first launch: the new-feature pages show.
    NewFeatureViewController* launchWithPages() {
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // After a failed launch the cast below still runs.
        EXPECT_TRUE(launch());
        // Null when the root is some other controller, which is why callers that use the result
        // assert on it first.
        return qobject_cast<NewFeatureViewController*>(delegate->window()->rootViewController());
    }
    NewFeatureCell* cellAt(NewFeatureViewController* pages, int item) {
        // Asks the controller for the cell directly, so a page need not be swiped into view before
        // it is checked.
        return static_cast<NewFeatureCell*>(
            pages->cellForItem(pages->collectionView(), platform::IndexPath::forItem(item, 0)));
    }
    void leavePages(NewFeatureViewController* pages) {
        NewFeatureCell* last = cellAt(pages, NewFeatureViewController::kPageCount - 1);
        last->startZORovo();
        // Runs the work queued by the press, since a caller may read the window's root straight
        // afterwards.
        testsupport::processEvents();
    }
    bool defaultsBool(const char* key) {
        return platform::UserDefaults::standard().boolForKey(QLatin1String(key));
    }
};

TEST_F(NewFeatureGuideTest, OnlyTheLastPageShowsTheStartButton) {
    NewFeatureViewController* pages = launchWithPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->numberOfItems(pages->collectionView(), 0), 3);
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        NewFeatureCell* cell = cellAt(pages, item);
        EXPECT_EQ(cell->startButton()->isHidden(), item != 2);
        // Items count from 0 but the pictures from 1, so a failure at item 0 names
        // new_feature_1.jpg.
        EXPECT_FALSE(cell->image().isNull()) << "new_feature_" << item + 1 << ".jpg";
    }
    // A cell taken again for page 2 (a swipe back) hides its button again.
    NewFeatureCell cell(QRectF(0, 0, 375, 667));
    cell.setIndexPath(platform::IndexPath::forItem(2, 0), 3);
    EXPECT_FALSE(cell.startButton()->isHidden());
    cell.setIndexPath(platform::IndexPath::forItem(1, 0), 3);
    EXPECT_TRUE(cell.startButton()->isHidden());
    // Forces the layout now; the frames are read next, with no event loop turn in between.
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    // For the 375 x 667 cell the width is 250.125 and the centre 553.61. With a height of 160 the
    // button spans 473.61 to 633.61, inside the cell.
    EXPECT_NEAR(cell.startButton()->frame().width(), 375 * 0.667, 1e-9);
    EXPECT_EQ(cell.startButton()->frame().height(), 160);
    EXPECT_NEAR(cell.startButton()->frame().center().y(), 667 * 0.83, 1e-9);
}

TEST_F(NewFeatureGuideTest, LeavingOverAnotherTabShowsNoGuideAndNoPrompts) {
    NewFeatureViewController* pages = launchWithPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(waitForFonts());
    // Chosen while the pages still cover the window, so the shelf is not the selected tab when
    // they are left.
    delegate->tabBarVC()->setSelectedIndex(MainTabBarVCForiPhone::CommunityTab);
    leavePages(pages);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->tabBarVC());
    advance(600);
    EXPECT_EQ(QVGuideViewManager::sharedInstance().guideView(), nullptr);
    EXPECT_TRUE(AppManager::sharedManager().isAppStartFinish());
    // Two more seconds show that the prompts are absent here, not just late.
    advance(2000);
    EXPECT_TRUE(managers->prompts().isEmpty());
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(NewFeatureGuideTest, TheShelfGuideRunsThePromptsWhenItCloses) {
    NewFeatureViewController* pages = launchWithPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(waitForFonts());
    leavePages(pages);
    advance(600);
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    // A QPointer turns null if the guide is deleted on closing, so the later checks can still use
    // it.
    QPointer<GuideView> guide = guides.guideView();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->superview(), delegate->window());
    EXPECT_EQ(guide->bookshelfCover()->superview(), guide.data());
    EXPECT_EQ(guide->bookshelfAddCover()->superview(), nullptr);
    EXPECT_TRUE(managers->prompts().isEmpty()) << "the prompts wait for the guide";

    tap(guide->bookshelfCover());
    advance(300);
    // Step one is recorded at its own tap, while the guide is still open for step two.
    EXPECT_TRUE(defaultsBool(QVGuideViewManager::kBookshelfGuideKey));
    // The first picture may be deleted or merely detached; both count as gone.
    EXPECT_TRUE(!guide->bookshelfCover() || !guide->bookshelfCover()->superview());
    EXPECT_EQ(guide->bookshelfAddCover()->superview(), guide.data());
    EXPECT_EQ(guide->alpha(), 1);

    // A tap well outside the step-2 picture closes the guide too.
    platform::EventInjector(delegate->window()).tap(QPointF(200, 500));
    advance(300);
    EXPECT_TRUE(guide.isNull() || guide->superview() == nullptr);
    EXPECT_EQ(guides.guideView(), nullptr);
    EXPECT_TRUE(defaultsBool(QVGuideViewManager::kBookshelfGuideAddKey));
    // Comparing the whole list also proves that the prompt ran once and nothing else came with it.
    EXPECT_EQ(managers->prompts(), QStringList{"showLoginGetScore"});
}

TEST_F(NewFeatureGuideTest, PagesLeftBeforeTheFontsAreWarmStillEnterTheMainScreen) {
    NewFeatureViewController* pages = launchWithPages();
    ASSERT_NE(pages, nullptr);
    // Left at once, before the background warming has reported back (its report waits for
    // the main thread's event loop).
    cellAt(pages, NewFeatureViewController::kPageCount - 1)->startZORovo();
    // The press alone must not build the main controllers while the font report is pending.
    // Calling leavePages here would run the event loop and could deliver that report early.
    EXPECT_FALSE(delegate->hasSetupMainVCs());
    EXPECT_FALSE(delegate->isEnteringMain());
    ASSERT_TRUE(waitForFonts());
    // Nothing is pressed a second time: the remembered press is enough once the fonts are ready.
    EXPECT_TRUE(delegate->isEnteringMain()) << "the early end report was kept";
    advance(600);
    EXPECT_EQ(delegate->splashScreenVC(), nullptr);
    EXPECT_TRUE(AppManager::sharedManager().isAppStartFinish());
}

TEST_F(NewFeatureGuideTest, PictureGuidesRecordThemselvesWhenTapped) {
    // The pages themselves are not needed, just the window that the picture guide covers.
    launchWithPages();
    QVGuideViewManager& guides = QVGuideViewManager::sharedInstance();
    guides.dismissGuideView(); // nothing showing: nothing happens
    advance(300);
    EXPECT_TRUE(guides.guideKey().isEmpty());

    guides.showGuideView(QLatin1String(QVGuideViewManager::kTOCGuide));
    ASSERT_NE(guides.guideCover(), nullptr);
    EXPECT_EQ(guides.guideKey(), QStringLiteral("TOC_Guide"));
    EXPECT_EQ(guides.guideCover()->frame(), delegate->window()->bounds());
    // Showing a guide does not record it; the key is written after the tap, so a picture left
    // untapped stays unrecorded.
    EXPECT_FALSE(defaultsBool(QVGuideViewManager::kTOCGuide));
    tap(guides.guideCover());
    advance(300);
    EXPECT_TRUE(defaultsBool(QVGuideViewManager::kTOCGuide));
    EXPECT_EQ(guides.guideCoverBgView(), nullptr);
    EXPECT_TRUE(guides.guideKey().isEmpty());
}

} // namespace

} // namespace newfeatureguidetest
