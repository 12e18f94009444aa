/*
 * Drives a tab bar controller inside a shown window with simulated taps and direct calls, and
 * checks which controller ends up selected, where its view lies and in what order callbacks
 * arrive. The fixture builds two tabs, a navigation stack with A at its root and a plain
 * controller C, and hands one log to controllers and delegate, so a single string shows how their
 * calls interleave. Where views have to move, a test lets the window settle before it looks.
 * Drawing is checked by rendering the bar into an image and reading single pixels.
 */
#include "platform/views/TabBarController.h"

#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBar.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"
#include "tests/views/ViewControllerTestSupport.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace tabbarcontrollertest {

namespace {

using controllertest::joined;
using controllertest::LoggingController;
using controllertest::settle;
using controllertest::showWindow;
using platform::EventInjector;
using platform::NavigationController;
using platform::TabBar;
using platform::TabBarController;
using platform::ViewController;

// Writes into a log it does not own, so its entries take their place among the controllers' own.
// The question about selecting is answered without an entry, which lets a refused tap leave the
// log empty.
class SelectionDelegate : public platform::TabBarControllerDelegate {
public:
    explicit SelectionDelegate(QStringList* log)
        : log_(log) {}
    QString refused;
    bool tabBarControllerShouldSelectViewController(TabBarController*,
                                                    ViewController* controller) override {
        // Matched by title, so refusing "C" blocks the second tab and leaves the stack titled "S"
        // free.
        return controller->title() != refused;
    }
    void tabBarControllerDidSelectViewController(TabBarController*,
                                                 ViewController* controller) override {
        *log_ << QStringLiteral("tabs:didSelect(%1)").arg(controller->title());
    }

private:
    QStringList* log_;
};

// Members are built from top to bottom, and the stack needs `a` before it. They are destroyed in
// reverse, so the window goes before the delegate and the log that calls during its teardown could
// still reach.
struct Tabs {
    QStringList log;
    SelectionDelegate delegate{&log};
    LoggingController* a = new LoggingController(QStringLiteral("A"), &log);
    LoggingController* b = new LoggingController(QStringLiteral("B"), &log);
    NavigationController* stack = new NavigationController(a);
    LoggingController* c = new LoggingController(QStringLiteral("C"), &log);
    TabBarController* tabs = new TabBarController();
    std::unique_ptr<platform::Window> window;
    EventInjector touches;

    Tabs() {
        stack->setTitle(QStringLiteral("S"));
        tabs->setViewControllers({stack, c});
        tabs->setDelegate(&delegate);
        window = showWindow(tabs);
        touches = EventInjector(window.get());
        // Showing the window has already made A appear; dropping those entries leaves a test with
        // what its own actions cause.
        log.clear();
    }
    // The middle of tab `index` on screen.
    QPointF tabPoint(int index) const {
        TabBar* bar = tabs->tabBar();
        return bar->convertPointToView(bar->itemRect(index).center(), nullptr);
    }
};

TEST(TabBarControllerTest, ATapSwitchesTabsInLifeCycleOrder) {
    Tabs t;
    EXPECT_EQ(t.tabs->selectedIndex(), 0);
    EXPECT_TRUE(t.a->isAppeared());
    t.touches.tap(t.tabPoint(1));
    settle();
    EXPECT_EQ(t.tabs->selectedViewController(), t.c);
    // C is loaded on its first selection, between A's willDisappear and its own willAppear, and
    // the delegate hears of the change after both transitions have ended.
    EXPECT_EQ(joined(t.log), "A:willDisappear C:load C:willAppear A:didDisappear C:didAppear "
                             "tabs:didSelect(C)");
    EXPECT_EQ(t.tabs->tabBar()->selectedItem(), t.c->tabBarItem());
    EXPECT_EQ(t.c->view()->frame(), QRectF(0, 0, 375, 667 - TabBar::kHeight));
    EXPECT_FALSE(t.stack->view()->isDescendantOfView(t.tabs->view()));
}

TEST(TabBarControllerTest, TheDelegateCanRefuseASelection) {
    Tabs t;
    t.delegate.refused = QStringLiteral("C");
    t.touches.tap(t.tabPoint(1));
    settle();
    EXPECT_EQ(t.tabs->selectedIndex(), 0);
    EXPECT_EQ(joined(t.log), "");
    t.c->tabBarItem()->setEnabled(false);
    // With the refusal lifted, the disabled item alone keeps the second tap from switching.
    t.delegate.refused.clear();
    t.touches.tap(t.tabPoint(1));
    settle();
    EXPECT_EQ(t.tabs->selectedIndex(), 0) << "a disabled item takes no taps";
}

TEST(TabBarControllerTest, ItemsShowTitlesImagesAndBadges) {
    Tabs t;
    TabBar* bar = t.tabs->tabBar();
    ASSERT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(bar->items()[0]->title(), QStringLiteral("S"));
    EXPECT_TRUE(bar->badgeRect(1).isEmpty());
    t.c->tabBarItem()->setBadgeValue(QStringLiteral("3"));
    EXPECT_FALSE(bar->badgeRect(1).isEmpty());
    EXPECT_TRUE(bar->itemRect(1).intersects(bar->badgeRect(1)));
    EXPECT_EQ(bar->indexAt(QPointF(10, 10)), 0);
    EXPECT_EQ(bar->indexAt(QPointF(300, 10)), 1);
}

// The bar drawn alone at 1x.
QImage drawn(TabBar& bar) {
    QImage image(bar.bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; black gives the parts the bar leaves unpainted a known
    // colour.
    image.fill(Qt::black);
    QPainter painter(&image);
    bar.render(painter);
    return image;
}

TEST(TabBarControllerTest, BackgroundPictureAndSelectedColours) {
    Tabs t;
    TabBar* bar = t.tabs->tabBar();
    const QColor background(10, 200, 30);
    bar->setBackgroundImage(platform::Image::filled(background, QSizeF(4, 4)));
    // Sampled near the bottom left corner: a 4 x 4 picture painted once at the top left would not
    // reach this pixel, so it has to cover the bar's height.
    EXPECT_EQ(drawn(*bar).pixelColor(3, int(bar->bounds().height()) - 2), background);

    const QColor imageTint(0, 0, 255);
    const QColor titleColour(255, 0, 0);
    // White, so the blue found below can come from the tint and not from the picture.
    t.stack->tabBarItem()->setImage(platform::Image::filled(Qt::white, QSizeF(30, 30)));
    bar->setSelectedImageTintColor(imageTint);
    t.stack->tabBarItem()->setSelectedTitleColor(titleColour);
    EXPECT_EQ(bar->selectedImageTintColor(), imageTint);
    EXPECT_EQ(t.stack->tabBarItem()->selectedTitleColor(), titleColour);
    const QImage image = drawn(*bar);
    const QRectF slot = bar->itemRect(0);
    // The selected item's picture is drawn in its own tint.
    EXPECT_EQ(image.pixelColor(slot.center().toPoint().x(), int(slot.top()) + 10), imageTint);
}

TEST(TabBarControllerTest, APushedControllerThatHidesTheBarHidesIt) {
    Tabs t;
    t.b->setHidesBottomBarWhenPushed(true);
    t.stack->pushViewController(t.b, false);
    settle();
    EXPECT_FALSE(t.tabs->isTabBarShown());
    EXPECT_TRUE(t.tabs->tabBar()->isHidden());
    EXPECT_EQ(t.stack->view()->frame(), QRectF(0, 0, 375, 667));
    t.stack->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(t.tabs->isTabBarShown());
    EXPECT_EQ(t.stack->view()->frame(), QRectF(0, 0, 375, 667 - TabBar::kHeight));

    t.tabs->setTabBarHidden(true);
    EXPECT_TRUE(t.tabs->tabBar()->isHidden());
    t.tabs->setTabBarHidden(false);
    EXPECT_FALSE(t.tabs->tabBar()->isHidden());
}

TEST(TabBarControllerTest, TappingTheShownTabGoesBackToTheStartOfItsStack) {
    Tabs t;
    t.stack->pushViewController(t.b, false);
    settle();
    // Tab 0 is already selected, so the tap changes no selection and pops b instead.
    t.touches.tap(t.tabPoint(0));
    settle();
    EXPECT_EQ(t.stack->topViewController(), t.a);
}

TEST(TabBarControllerTest, ReplacingTheControllersKeepsTheSelectionWhenItStays) {
    Tabs t;
    t.tabs->setSelectedIndex(1);
    auto* d = new LoggingController(QStringLiteral("D"), &t.log);
    t.tabs->setViewControllers({d, t.c});
    EXPECT_EQ(t.tabs->selectedViewController(), t.c);
    EXPECT_EQ(t.tabs->selectedIndex(), 1);
    // With two controllers the valid indexes are 0 and 1; 7 leaves the selection where it was.
    t.tabs->setSelectedIndex(7);
    EXPECT_EQ(t.tabs->selectedIndex(), 1);
}

} // namespace

} // namespace tabbarcontrollertest
