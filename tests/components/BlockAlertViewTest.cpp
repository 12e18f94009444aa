/*
 * Drives an alert through showing, layout, tap and dismissal, and checks the order in which these
 * take effect. The tests step a test clock by hand, so what happens within a tap can be told from
 * what happens once time has passed. Results reach the tests through closures that write to their
 * local variables.
 */
#include "platform/components/BlockAlertView.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace blockalertviewtest {

namespace {

using platform::BlockAlertView;
using platform::EventInjector;

// Events are processed after the clock has moved, so work that has fallen due can run here.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

QRectF onScreen(const platform::View* view) {
    return view->convertRectToView(view->bounds(), nullptr);
}

// The caller must hold the returned window for as long as its alert is in use, since show()
// without an argument puts the alert in the key window.
std::unique_ptr<platform::Window> keyWindow() {
    auto window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    return window;
}

TEST(BlockAlertViewTest, ATapDismissesThenRunsThatButtonsClosure) {
    auto window = keyWindow();
    QStringList ran;
    // The QPointer lets the closure and the last check see whether the alert still exists.
    QPointer<BlockAlertView> alert =
        new BlockAlertView(QStringLiteral("无法访问相册"), QStringLiteral("请到系统设置中打开"));
    // Starts true, so only a closure that really ran and found the alert hidden can make it false.
    bool visibleWhenRun = true;
    const int cancel =
        alert->setCancelButtonWithTitle(QStringLiteral("取消"), [&] { ran << "cancel"; });
    const int go = alert->addButtonWithTitle(QStringLiteral("设置"), [&] {
        ran << "go";
        visibleWhenRun = alert && alert->isVisible();
    });
    // No button has index -2, so a match with go later proves that the callback ran.
    int dismissedWith = -2;
    alert->setDidDismiss([&](int index) { dismissedWith = index; });
    alert->show();
    advance(300);
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->superview(), window.get());

    const QRectF left = onScreen(alert->buttonAtIndex(cancel));
    const QRectF right = onScreen(alert->buttonAtIndex(go));
    EXPECT_LT(left.left(), right.left()) << "two buttons side by side, cancel on the left";
    EXPECT_DOUBLE_EQ(left.top(), right.top());

    // The closure, the hiding and the callback are all checked before the clock moves; only the
    // deletion needs the 500 ms.
    EventInjector(window.get()).tap(right.center());
    EXPECT_EQ(ran, QStringList{QStringLiteral("go")});
    EXPECT_FALSE(visibleWhenRun);
    EXPECT_EQ(dismissedWith, go);
    advance(500);
    EXPECT_FALSE(alert) << "gone once dismissed";
}

TEST(BlockAlertViewTest, ThreeOrMoreButtonsStackWithCancelLast) {
    auto window = keyWindow();
    auto* alert = new BlockAlertView(QStringLiteral("标题"), QString());
    const int cancel = alert->setCancelButtonWithTitle(QStringLiteral("取消"));
    alert->addButtonWithTitle(QStringLiteral("一"));
    const int red = alert->setDestructiveButtonWithTitle(QStringLiteral("删除"));
    // A second cancel title renames the button already there: its index stays and the count is 3,
    // not 4.
    EXPECT_EQ(alert->setCancelButtonWithTitle(QStringLiteral("关闭")), cancel) << "one cancel";
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(cancel), QStringLiteral("关闭"));
    // Valid indexes here are 0 to 2, so 7 gives an empty title.
    EXPECT_EQ(alert->buttonTitleAtIndex(7), QString());
    alert->show(window.get());
    advance(300);
    // Index 1 is the plain button, added second; indexes follow the order of adding, not the order
    // on screen, where cancel comes last.
    const QRectF one = onScreen(alert->buttonAtIndex(1));
    const QRectF last = onScreen(alert->buttonAtIndex(cancel));
    EXPECT_DOUBLE_EQ(one.width(), last.width());
    EXPECT_GT(last.top(), onScreen(alert->buttonAtIndex(red)).top());
    EXPECT_EQ(alert->buttonAtIndex(red)->currentTitleColor(), QColor(255, 59, 48));
    alert->dismissWithClickedButtonIndex(99, false); // out of range: only dismisses
    EXPECT_FALSE(alert->isVisible());
}

// No window is made key here, so show() has nowhere to put the alert. It stays with the
// unique_ptr, which frees it at the end.
TEST(BlockAlertViewTest, WithoutAWindowNothingShows) {
    auto alert = std::make_unique<BlockAlertView>(QStringLiteral("t"), QStringLiteral("m"));
    alert->show();
    EXPECT_FALSE(alert->isVisible());
    alert->dismissWithClickedButtonIndex(0, true); // not shown: nothing happens
}

} // namespace

} // namespace blockalertviewtest
