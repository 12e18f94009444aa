// The split container of the tablet's menu tabs: its columns, the pages of its detail column
// and where HUDs stand while it shows.

#include "src/app/QVSplitViewController.h"

#include "src/app/PortraitNavigationController.h"

#include "platform/components/ProgressHud.h"

#include "tests/app/TabletTestSupport.h"

#include <gtest/gtest.h>

namespace tabletsplittest {

namespace {

using platform::ViewController;
using tablettest::page;
using tablettest::settle;

// Adds no Q_OBJECT, so its meta-object still names ViewController. Only its C++ type sets it apart
// from what page() makes, and that is the difference the kind check has to notice.
class OtherPage : public ViewController {};

// A split container over a one-screen menu, as the window's root of a tablet.
struct Split {
    // Declared first, so the tablet profile is in force while the window and the split are built,
    // and destroyed last, after both are gone.
    platform::DeviceProfile::Override device{QStringLiteral("tablet")};
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    ViewController* menuScreen = page("menu");
    // Built from menuScreen and window, so both have to stay declared above it.
    QVSplitViewController* split = new QVSplitViewController(
        new PortraitNavigationController(menuScreen), QStringLiteral("设置"), window.get());

    Split() {
        window->setRootViewController(split);
        window->makeKeyAndVisible();
        settle();
    }

    // The navigation controller shown in the detail column, if any.
    platform::NavigationController* detail() const {
        // The menu's navigation is the first child and the detail's the second. With fewer than
        // two children the detail column is empty and the result is null.
        const auto children = split->childViewControllers();
        return children.size() < 2 ? nullptr
                                   : qobject_cast<platform::NavigationController*>(children[1]);
    }
    ViewController* detailPage() const {
        const platform::NavigationController* navigation = detail();
        // The root of the stack, not its top: pages pushed later do not change the answer.
        return navigation ? navigation->viewControllers().front() : nullptr;
    }
};

TEST(QVSplitViewController, TheMenuColumnIsTwoFifthsOfTheScreenBesideTheTabs) {
    Split s;
    // The screen is 768 wide and the tab column takes 64, so (768 - 64) * 0.4 = 281.6. The detail
    // column gets the remaining 486.4.
    EXPECT_DOUBLE_EQ(s.split->menuWidthLandscape(), 281.6);
    EXPECT_EQ(s.split->menuView()->frame(), QRectF(0, 0, 281.6, 1024));
    EXPECT_EQ(s.split->verticalLine()->frame(), QRectF(281.6, 0, 1, 1024));
    EXPECT_EQ(s.split->detailView()->frame(), QRectF(281.6, 0, 768 - 281.6, 1024));
    EXPECT_EQ(s.split->menuViewController()->view()->superview(), s.split->menuView());
    EXPECT_EQ(s.split->menuViewController()->view()->frame(), QRectF(0, 0, 281.6, 1024));
    EXPECT_EQ(s.split->childViewControllers().size(), 1u);
    EXPECT_EQ(s.split->detailView()->backgroundColor(), QColor(252, 252, 252));
    EXPECT_EQ(s.split->supportedInterfaceOrientations(), ViewController::MaskPortrait);
    // HUDs stand over the detail column.
    EXPECT_EQ(platform::ProgressHud::defaultStyle().offsetFromCenter,
              QPointF(0.41 * (768 - 281.6), -0.05 * 1024));
}

TEST(QVSplitViewController, APageOfTheKindShownIsKeptUnlessTheCallerInsists) {
    Split s;
    ViewController* first = page("first");
    // The call takes ownership; the raw pointer is kept only to compare against later.
    s.split->changeDetailVCWithSubVC(std::unique_ptr<ViewController>(first), QStringLiteral("NO"));
    settle();
    platform::NavigationController* firstNavigation = s.detail();
    ASSERT_NE(firstNavigation, nullptr);
    // The page comes wrapped in a navigation controller of the portrait kind, made by the split
    // itself.
    EXPECT_NE(qobject_cast<PortraitNavigationController*>(firstNavigation), nullptr);
    EXPECT_EQ(s.detailPage(), first);
    EXPECT_EQ(firstNavigation->view()->superview(), s.split->detailView());
    EXPECT_EQ(firstNavigation->view()->frame(), QRectF(0, 0, 768 - 281.6, 1024));
    EXPECT_TRUE(first->isAppeared());
    EXPECT_EQ(s.split->detailVCClassString(), QStringLiteral("platform::ViewController"));

    // The same kind again: the first page and its stack stay.
    firstNavigation->pushViewController(page("deeper"), false);
    // A QPointer turns null when its page is deleted, which is how the test sees below that the
    // refused page was destroyed and not merely left out.
    QPointer<ViewController> second(page("second"));
    s.split->changeDetailVCWithSubVC(std::unique_ptr<ViewController>(second.data()),
                                     QStringLiteral("NO"));
    settle();
    EXPECT_EQ(s.detail(), firstNavigation);
    // The root page and the one pushed on it; a rebuilt column would hold one page.
    EXPECT_EQ(firstNavigation->viewControllers().size(), 2u);
    EXPECT_TRUE(second.isNull()) << "the page not shown is let go";

    // "YES" rebuilds the column with the new page; the old navigation leaves.
    QPointer<platform::NavigationController> old(firstNavigation);
    ViewController* third = page("third");
    s.split->changeDetailVCWithSubVC(std::unique_ptr<ViewController>(third), QStringLiteral("YES"));
    settle();
    EXPECT_EQ(s.detailPage(), third);
    // The menu and the new navigation. A third child would mean that the old navigation was never
    // taken out.
    EXPECT_EQ(s.split->childViewControllers().size(), 2u);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(s.split->detailView()->subviews().size(), 1u);

    // Another kind replaces it without insisting.
    auto* other = new OtherPage;
    s.split->changeDetailVCWithSubVC(std::unique_ptr<ViewController>(other), QStringLiteral("NO"));
    settle();
    EXPECT_EQ(s.detailPage(), other);
    // The full C++ name, namespaces included, so equal class names in different namespaces count
    // as different kinds.
    EXPECT_EQ(s.split->detailVCClassString(), QStringLiteral("tabletsplittest::(anonymous namespace)::OtherPage"));

    // None empties the column and drops its navigation.
    s.split->changeDetailVCWithSubVC(nullptr, QStringLiteral("NO"));
    settle();
    // Null, not just empty: no kind is remembered, so the next page has nothing to match.
    EXPECT_TRUE(s.split->detailVCClassString().isNull());
    EXPECT_TRUE(s.split->detailView()->subviews().empty());
    EXPECT_EQ(s.split->childViewControllers().size(), 1u);
}

TEST(QVSplitViewController, HudsAreCentredAgainOnceTheSplitLeavesTheScreen) {
    Split s;
    // Guards the last check: had the split never moved the HUDs, a zero offset at the end would
    // prove nothing.
    ASSERT_NE(platform::ProgressHud::defaultStyle().offsetFromCenter, QPointF());
    s.window->setRootViewController(page("elsewhere"));
    settle();
    EXPECT_EQ(platform::ProgressHud::defaultStyle().offsetFromCenter, QPointF());
}

} // namespace

} // namespace tabletsplittest
