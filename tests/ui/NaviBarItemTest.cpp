/*
 * Covers the app's navigation bar pieces: text and image items, the helpers that place them left
 * or right, going back, the popup bar and the button helpers. Items are tested on their own first,
 * then in a navigation item, and finally in a bar shown by a navigation controller in a window.
 * Device profile and edition are shared settings that some tests switch and must restore. Taps are
 * simulated by sending the control event to the item's button, and the window tests move the test
 * clock or force a layout before they look at the result.
 */
#include "src/ui/NaviBarItem.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "src/ui/ButtonExtensions.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/ui/RXBackItemAction.h"
#include "src/ui/RXHelper.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace navibaritemtest {

namespace {

using platform::BarButtonItem;
using platform::Button;
using platform::NavigationController;
using platform::ViewController;

const QString kBack = QString::fromLatin1(NaviBarItem::kBackImage);

// The item wraps a real button as its custom view, and the given action is wired to that button's
// touch-up event. The counter is shared by the titled and the empty item, so it reads 1 after the
// first tap and 2 after the second.
TEST(NaviBarItemTest, ButtonTakesTitleImageAndAction) {
    int taps = 0;
    NaviBarItem titled(
        nullptr, [&taps](platform::Control*, platform::Event*) { ++taps; }, QStringLiteral("发布"),
        QString());
    Button* button = titled.customView();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->buttonType(), Button::Type::System);
    EXPECT_EQ(button->currentTitle(), QStringLiteral("发布"));
    EXPECT_EQ(button->titleLabel()->font(), platform::systemFont(16));
    EXPECT_EQ(button->bounds().size(), button->sizeThatFits(QSizeF()));
    // Without this, a button that measured itself as zero would pass the comparison above.
    EXPECT_GT(button->bounds().width(), 0);
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 1);

    // Neither title nor image: a button of no size, still wired.
    NaviBarItem empty(
        nullptr, [&taps](platform::Control*, platform::Event*) { ++taps; }, QString(), QString());
    EXPECT_EQ(empty.customView()->bounds().size(), QSizeF(0, 0));
    empty.customView()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 2);

    // A name without a picture leaves no image.
    NaviBarItem missing(nullptr, {}, QString(), QStringLiteral("no_such_picture"));
    EXPECT_TRUE(missing.customView()->currentImage().isNull());

    // Both factories return a new item that no navigation item takes over here, so the test has to
    // delete it.
    std::unique_ptr<NaviBarItem> back(NaviBarItem::backItemWithTarget(nullptr, {}));
    std::unique_ptr<NaviBarItem> close(NaviBarItem::closeItemWithTarget(nullptr, {}));
    EXPECT_EQ(back->customView()->currentImage(), platform::Image::named(kBack));
    EXPECT_FALSE(back->customView()->currentImage().isNull());
    EXPECT_FALSE(close->customView()->currentImage().isNull());
    EXPECT_TRUE(back->customView()->currentTitle().isEmpty());
}

// The colour has to change on buttons that already exist, so both items are created before the
// switch and are not rebuilt. The enterprise edition lasts as long as the object in the inner
// block; after it the personal colour must return without further calls.
TEST(NaviBarItemTest, ItemsBuiltEarlierFollowTheEditionSwitch) {
    std::unique_ptr<NaviBarItem> back(NaviBarItem::backItemWithTarget(nullptr, {}));
    NaviBarItem text(nullptr, {}, QStringLiteral("注册"), QString());
    EXPECT_EQ(back->customView()->tintColor(), uitest::kPersonalColor);
    {
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(back->customView()->tintColor(), uitest::kEnterpriseColor);
        EXPECT_EQ(text.customView()->tintColor(), uitest::kEnterpriseColor);
    }
    EXPECT_EQ(text.customView()->tintColor(), uitest::kPersonalColor);
}

// Each further right item goes after a fixed space of 16 points (24 on a tablet).
TEST(NaviBarItemTest, RightItemsWithSpacers) {
    // With a spacer before each item but the first, n items give 2n - 1 entries: 1, 3 and 5. Items
    // sit at the even positions and spacers at the odd ones.
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        platform::DeviceProfile::setCurrent(QString::fromLatin1(device));
        const qreal space = QString::fromLatin1(device) == QStringLiteral("tablet") ? 24 : 16;
        platform::NavigationItem item;
        ModalPopup::addRightItem(item, QStringLiteral("取消"), nullptr, {});
        auto items = item.rightBarButtonItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NE(qobject_cast<NaviBarItem*>(items[0]), nullptr);

        auto* second = new BarButtonItem(QStringLiteral("写书评"), BarButtonItem::Style::Plain, {});
        ModalPopup::addRightItem(item, second);
        // The local list is a copy and does not follow later additions, so it is fetched again
        // after each one.
        items = item.rightBarButtonItems();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1]->systemItem(), BarButtonItem::SystemItem::FixedSpace);
        EXPECT_EQ(items[1]->width(), space);
        // An item made elsewhere is placed as it is, not wrapped in a new one.
        EXPECT_EQ(items[2], second);

        ModalPopup::addRightItem(item, QStringLiteral("发布"), nullptr, {});
        items = item.rightBarButtonItems();
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[3]->width(), space);
        EXPECT_EQ(qobject_cast<NaviBarItem*>(items[4])->customView()->currentTitle(),
                  QStringLiteral("发布"));
    }
    // The profile set in the loop is global and would otherwise stay a tablet for the tests that
    // follow.
    platform::DeviceProfile::resetCurrent();
}

TEST(NaviBarItemTest, LeftBackAndCloseItems) {
    platform::NavigationItem item;
    ModalPopup::setupLeftBackItem(item, nullptr, {});
    auto* back = qobject_cast<NaviBarItem*>(item.leftBarButtonItem());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->customView()->currentImage(), platform::Image::named(kBack));
    ModalPopup::setupLeftCloseItem(item, nullptr, {});
    auto* close = qobject_cast<NaviBarItem*>(item.leftBarButtonItem());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->customView()->currentImage(),
              platform::Image::named(QString::fromLatin1(NaviBarItem::kCloseImage)));
    // The close item took the place of the back item; it was not added beside it.
    EXPECT_EQ(item.leftBarButtonItems().size(), 1u);
}

// The helper accepts either a controller inside a navigation stack or the navigation controller
// itself. The pushes are made without animation so that the stack is complete at once.
TEST(NaviBarItemTest, BackGoesToThePreviousController) {
    const auto window = uitest::keyWindow();
    auto* first = new ViewController();
    auto* second = new ViewController();
    auto* navigation = new NavigationController(first, window.get());
    window->setRootViewController(navigation);
    navigation->pushViewController(second, false);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);

    RXBackItemAction::backToPreviousVC(second);
    // Gives the pop a second of test time to finish before the top controller is read.
    uitest::advance(1000);
    EXPECT_EQ(navigation->topViewController(), first);

    // The first pop left only the root, so another controller is needed for the second call to
    // have something to remove.
    navigation->pushViewController(new ViewController(), false);
    RXBackItemAction::backToPreviousVC(navigation);
    uitest::advance(1000);
    EXPECT_EQ(navigation->topViewController(), first) << "a navigation controller pops its own";

    // Outside any navigation controller nothing happens.
    ViewController loose;
    RXBackItemAction::backToPreviousVC(&loose);
    RXBackItemAction::backToPreviousVC(nullptr);
    // Also shows that the two calls above left the stack alone. An empty stack has no root and
    // yields null, which callers have to expect.
    EXPECT_EQ(RXHelper::rootViewController(*navigation), first);
    NavigationController empty;
    EXPECT_EQ(RXHelper::rootViewController(empty), nullptr);
}

TEST(PopupNavigationBarTest, TheAppsBarLook) {
    PopupNavigationBar bar(QRectF(0, 0, 375, 44));
    EXPECT_EQ(bar.titleFont(), platform::boldSystemFont(17));
    EXPECT_EQ(bar.titleColor(), QColor(51, 51, 51));
    EXPECT_FALSE(bar.isTranslucent());
    const platform::Image background = bar.backgroundImage();
    ASSERT_FALSE(background.isNull());
    EXPECT_EQ(background.capInsets(), platform::EdgeInsets::uniform(10));
    EXPECT_EQ(background.resizingMode(), platform::Image::ResizingMode::Stretch);

    const platform::Image reader = platform::Image::filled(Qt::black, QSizeF(30, 30));
    // The picture handed in has no insets of its own; the bar adds them and leaves the pixels
    // unchanged. With 10 points kept on each side, the middle 10 x 10 points of this 30 x 30
    // picture are what stretches.
    bar.setBGImage(reader);
    EXPECT_EQ(bar.backgroundImage().capInsets(), platform::EdgeInsets::uniform(10));
    EXPECT_EQ(bar.backgroundImage().qimage(), reader.qimage());
}

// A navigation controller made with a bar factory shows that bar; one made without keeps the
// plain bar.
TEST(PopupNavigationBarTest, NavigationControllersTakeTheirBarClass) {
    // The bar class is chosen by the factory passed at construction. Title and right items come
    // from the root controller's navigation item, so they can be set before the bar exists or,
    // like the edit item below, after it is shown.
    const auto window = uitest::keyWindow();
    auto* root = new ViewController();
    root->navigationItem()->setTitle(QStringLiteral("书架"));
    auto* popup = new NavigationController(
        root, NavigationController::barOfClass<PopupNavigationBar>(), window.get());
    window->setRootViewController(popup);
    // The bar's width and title are read right after this, so the layout must not wait for the
    // next pass.
    window->layoutIfNeeded();
    auto* bar = qobject_cast<PopupNavigationBar*>(popup->navigationBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("书架"));
    EXPECT_EQ(bar->frame().width(), window->bounds().width());
    ModalPopup::addRightItem(*root->navigationItem(), QStringLiteral("编辑"), nullptr, {});
    ASSERT_EQ(bar->rightItemViews().size(), 1u);
    // The bar shows the item's own button and not a copy, so later changes to that button appear
    // in the bar.
    EXPECT_EQ(
        bar->rightItemViews().front(),
        qobject_cast<NaviBarItem*>(root->navigationItem()->rightBarButtonItem())->customView());

    NavigationController plain(new ViewController());
    EXPECT_EQ(qobject_cast<PopupNavigationBar*>(plain.navigationBar()), nullptr);
    // A factory that holds no function must still produce a bar, not a null pointer.
    NavigationController noBar(new ViewController(), NavigationController::BarFactory());
    EXPECT_NE(noBar.navigationBar(), nullptr);
}

// The last argument names the highlighted picture. It is empty here, so the highlighted state
// falls back to the normal picture.
TEST(ButtonExtensionsTest, ImagesByNameAndColourBackgrounds) {
    int taps = 0;
    std::unique_ptr<Button> button(ButtonExtensions::buttonWithType(
        Button::Type::Custom, nullptr, [&taps](platform::Control*, platform::Event*) { ++taps; },
        kBack, QString()));
    EXPECT_EQ(button->imageForState(platform::Control::StateNormal), platform::Image::named(kBack));
    EXPECT_EQ(button->imageForState(platform::Control::StateHighlighted),
              platform::Image::named(kBack))
        << "no highlighted image of its own";
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(taps, 1);

    // The colour becomes a resizable 1 x 1 picture set for the one given state, which can stretch
    // to whatever size the button has.
    ButtonExtensions::setBackgroundColor(*button, Qt::blue, platform::Control::StateHighlighted);
    const platform::Image background =
        button->backgroundImageForState(platform::Control::StateHighlighted);
    EXPECT_TRUE(background.isResizable());
    EXPECT_EQ(background.size(), QSizeF(1, 1));
    EXPECT_EQ(background.qimage().pixelColor(0, 0), QColor(Qt::blue));
}

} // namespace

} // namespace navibaritemtest
