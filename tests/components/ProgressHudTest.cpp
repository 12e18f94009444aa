/*
 * Checks how the shared HUD and a HUD added to one view appear, time out, fade, block touches and
 * go away again. Each test that expects something on screen first makes a key window, then calls
 * the static show functions and reads the live object back through sharedView(). Time moves only
 * when a test calls advance(), so the checks just before and just after a deadline are exact.
 * Style, offset and container are static settings that outlast a test, which is why they are put
 * back either in the test or in TearDown().
 */
#include "platform/components/ProgressHud.h"

#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace progresshudtest {

namespace {

using platform::Button;
using platform::Control;
using platform::EventInjector;
using platform::ProgressHud;
using platform::View;
using platform::Window;

// The clock moves before the events are processed, so that whatever became due in the jump has run
// by the time the caller makes its checks.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// The caller must keep the returned pointer for the whole test: the window dies with it. It has to
// be the key window because the shared HUD attaches itself there when no container is set.
std::unique_ptr<Window> keyWindow() {
    auto window = std::make_unique<Window>();
    window->setBackgroundColor(QColor(255, 255, 255));
    window->makeKeyAndVisible();
    return window;
}

class ProgressHudTest : public ::testing::Test {
protected:
    // Runs after each test, also when an ASSERT left it early. Without it a font, colour or
    // container set in one test would shape the HUD of the next.
    void TearDown() override {
        ProgressHud::resetDefaultStyle();
        ProgressHud::setContainerView(nullptr);
    }
};

TEST_F(ProgressHudTest, MessagesShowTheirIndicatorAndDismissThemselves) {
    // The three show functions share one signature, so a plain function pointer is enough to run
    // them through the same checks.
    struct Case {
        void (*show)(const QString&);
        ProgressHud::Mode mode;
    };
    const Case cases[] = {
        {&ProgressHud::showSuccessWithStatus, ProgressHud::Mode::Success},
        {&ProgressHud::showErrorWithStatus, ProgressHud::Mode::Error},
        {&ProgressHud::showInfoWithStatus, ProgressHud::Mode::Info},
    };
    auto window = keyWindow();
    for (const Case& c : cases) {
        const QString text = QStringLiteral("保存成功");
        c.show(text);
        // A QPointer turns null when its object is deleted, which is what lets the last check of
        // the loop see that the HUD was really freed and not just hidden.
        QPointer<ProgressHud> hud = ProgressHud::sharedView();
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->superview(), window.get());
        EXPECT_EQ(hud->mode(), c.mode);
        EXPECT_EQ(hud->status(), text);
        ASSERT_NE(hud->indicatorView(), nullptr);
        EXPECT_FALSE(hud->indicatorView()->isHidden());
        EXPECT_TRUE(ProgressHud::isVisible());

        // The expected time comes from the same function the HUD is measured by, converted from
        // seconds to whole milliseconds. The test therefore holds for whatever duration this text
        // gets.
        const auto shownMs =
            static_cast<qint64>(ProgressHud::displayDurationForString(text) * 1000);
        advance(shownMs - 10);
        EXPECT_TRUE(ProgressHud::isVisible()) << "still within its display time";
        // The first 10 ms complete the display time, then comes the fade, and the 20 ms on top
        // leave room for the final animation step.
        advance(10 + static_cast<qint64>(ProgressHud::kFadeSeconds * 1000) + 20);
        EXPECT_FALSE(ProgressHud::isVisible());
        // Deletion comes one step after hiding, so another round of event processing is needed
        // before the pointer is null.
        advance(1);
        EXPECT_FALSE(hud) << "the shared HUD leaves the window and is freed once hidden";
    }
}

// An empty text gets the lower bound of 1.5 s, 30 characters give 2.3 s in between, and 500
// characters stop at the upper bound of 5 s. Raising the minimum to 3 lifts the empty text to 3 s.
TEST_F(ProgressHudTest, DisplayTimeGrowsWithTheTextWithinItsBounds) {
    EXPECT_DOUBLE_EQ(ProgressHud::displayDurationForString(QString()), 1.5);
    EXPECT_NEAR(ProgressHud::displayDurationForString(QString(30, QChar(u'字'))), 2.3, 1e-9);
    EXPECT_DOUBLE_EQ(ProgressHud::displayDurationForString(QString(500, QChar(u'字'))), 5.0);
    ProgressHud::setMinimumDismissTimeInterval(3);
    EXPECT_DOUBLE_EQ(ProgressHud::displayDurationForString(QString()), 3.0);
}

TEST_F(ProgressHudTest, ANewStatusCancelsThePendingDismissal) {
    auto window = keyWindow();
    ProgressHud::showErrorWithStatus(QStringLiteral("失败"));
    // 500 ms is below the 1.5 s minimum, so the error's dismissal is still pending when the next
    // status replaces it.
    advance(500);
    ProgressHud::showWithStatus(QStringLiteral("正在提交……"));
    // Ten seconds is twice the longest automatic display time. A dismissal left over from the
    // error would have fired by now, while an indeterminate status stays until dismiss().
    advance(10000);
    EXPECT_TRUE(ProgressHud::isVisible());
    EXPECT_EQ(ProgressHud::sharedView()->mode(), ProgressHud::Mode::Indeterminate);
    ProgressHud::dismiss();
    advance(500);
    EXPECT_FALSE(ProgressHud::isVisible());
}

// Showing again in mid-fade has to cancel both the fade and the removal that follows it. The same
// object must survive, in the window and back at full alpha.
TEST_F(ProgressHudTest, ShowingAgainDuringTheFadeOutKeepsTheHud) {
    auto window = keyWindow();
    ProgressHud::showSuccessWithStatus(QStringLiteral("好"));
    QPointer<ProgressHud> hud = ProgressHud::sharedView();
    advance(
        static_cast<qint64>(ProgressHud::displayDurationForString(QStringLiteral("好")) * 1000) +
        50); // halfway through the fade-out
    ProgressHud::showWithStatus(QStringLiteral("再来"));
    // Long enough for the old fade to have ended and removed the HUD, had it not been cancelled.
    advance(2000);
    ASSERT_TRUE(hud) << "the interrupted fade-out must not remove the HUD";
    EXPECT_TRUE(ProgressHud::isVisible());
    EXPECT_EQ(hud->superview(), window.get());
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
}

// With no mask a tap passes through to the button beneath. Clear and Black both swallow it, so
// blocking does not depend on the mask being visible.
TEST_F(ProgressHudTest, TheMaskDecidesWhetherTouchesReachTheScreen) {
    struct Case {
        ProgressHud::MaskType mask;
        bool buttonGetsTap;
    };
    const Case cases[] = {
        {ProgressHud::MaskType::None, true},
        {ProgressHud::MaskType::Clear, false},
        {ProgressHud::MaskType::Black, false},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps the button and HUD of one mask out of the next.
        auto window = keyWindow();
        auto* button = new Button(Button::Type::System, QRectF(20, 40, 100, 44));
        window->addSubview(button);
        int taps = 0;
        button->addAction([&](Control*, platform::Event*) { ++taps; }, Control::TouchUpInside);
        ProgressHud::showWithStatus(QStringLiteral("加载中"), c.mask);
        advance(300);
        // (70, 62) is the centre of the button: 20 + 100 / 2 and 40 + 44 / 2.
        EventInjector(window.get()).tap(QPointF(70, 62));
        EXPECT_EQ(taps > 0, c.buttonGetsTap) << static_cast<int>(c.mask);
        ProgressHud::dismiss();
        advance(500);
    }
}

TEST_F(ProgressHudTest, StyleAndOffsetChangeAndRestore) {
    auto window = keyWindow();
    ProgressHud::setDefaultFont(platform::systemFont(12));
    ProgressHud::setDefaultForegroundColor(QColor(255, 0, 0));
    ProgressHud::setDefaultOffsetFromCenter(QPointF(0, 100));
    ProgressHud::showWithStatus(QStringLiteral("还有更多"));
    ProgressHud* hud = ProgressHud::sharedView();
    // Frames are settled by layout, so it has to run before the box position is read.
    hud->layoutIfNeeded();
    const QPointF windowCentre = window->bounds().center();
    EXPECT_NEAR(hud->hudView()->frame().center().y(), windowCentre.y() + 100, 1.0);
    EXPECT_DOUBLE_EQ(platform::fontSize(hud->statusLabel()->font()), 12);
    EXPECT_EQ(hud->statusLabel()->textColor(), QColor(255, 0, 0));

    // TearDown() does not call the offset's own reset, so the test undoes the offset itself.
    ProgressHud::resetDefaultOffsetFromCenter();
    ProgressHud::resetDefaultStyle();
    // The defaults are picked up by a show call. The HUD was not dismissed in between, so the
    // pointer taken earlier still refers to the shared one.
    ProgressHud::showWithStatus(QStringLiteral("还有更多"));
    hud->layoutIfNeeded();
    EXPECT_NEAR(hud->hudView()->frame().center().y(), windowCentre.y(), 1.0);
    EXPECT_DOUBLE_EQ(platform::fontSize(hud->statusLabel()->font()), 16);
    EXPECT_EQ(hud->statusLabel()->textColor(), QColor(255, 255, 255));
}

TEST_F(ProgressHudTest, ProgressTextAndCustomLooks) {
    auto window = keyWindow();
    ProgressHud::showProgress(1.7, QStringLiteral("下载"));
    ProgressHud* hud = ProgressHud::sharedView();
    EXPECT_EQ(hud->mode(), ProgressHud::Mode::Determinate);
    EXPECT_DOUBLE_EQ(hud->progress(), 1.0) << "clamped";
    ASSERT_NE(hud->indicatorView(), nullptr);

    // Text alone has no indicator, which lets the box shrink below its usual minimum size. The 2
    // is the display time in seconds: the HUD is still there at 1990 ms and gone at 2390 ms, fade
    // included.
    ProgressHud::showText(QStringLiteral("只有文字"), 2);
    EXPECT_EQ(hud->indicatorView(), nullptr);
    hud->layoutIfNeeded();
    EXPECT_LT(hud->hudView()->frame().height(), ProgressHud::kMinimumBoxSize);
    advance(1990);
    EXPECT_TRUE(ProgressHud::isVisible());
    advance(400);
    EXPECT_FALSE(ProgressHud::isVisible());

    ProgressHud::showImage(platform::Image::filled(QColor(0, 128, 0), QSizeF(20, 20)),
                           QStringLiteral("图"));
    // The earlier HUD has been hidden and may be freed, so the pointer must be fetched again.
    hud = ProgressHud::sharedView();
    ASSERT_NE(hud->indicatorView(), nullptr);
    EXPECT_EQ(hud->mode(), ProgressHud::Mode::CustomView);
    auto* custom = new View(QRectF(0, 0, 30, 30));
    // The custom view takes the place of the image as the indicator.
    hud->setCustomView(custom);
    EXPECT_EQ(hud->indicatorView(), custom);
}

TEST_F(ProgressHudTest, AHudOfOnesOwnKeepsItsMinimumShowTime) {
    auto window = keyWindow();
    auto* host = new View(QRectF(0, 100, 300, 300));
    window->addSubview(host);
    // The HUD fills the host's bounds, not its frame, so its origin is (0, 0) although the host
    // sits at y = 100.
    QPointer<ProgressHud> hud = ProgressHud::showHudAddedTo(host, true);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->frame(), QRectF(0, 0, 300, 300));
    int hidden = 0;
    hud->setDidHide([&] { ++hidden; });
    hud->setMinimumShowTime(1.0);
    advance(200);
    EXPECT_TRUE(ProgressHud::hideHudForView(host, true));
    // 200 + 700 = 900 ms since showing, still short of the 1000 ms minimum. The hide request was
    // accepted but has to wait.
    advance(700);
    EXPECT_TRUE(hud && hud->isShowing()) << "held for its minimum show time";
    // The remaining 100 ms reach the minimum, and only then does the fade start. The callback must
    // have run once by its end.
    advance(100 + static_cast<qint64>(ProgressHud::kFadeSeconds * 1000) + 20);
    EXPECT_EQ(hidden, 1);
    advance(1);
    EXPECT_FALSE(hud) << "hideHudForView removes it";
    EXPECT_FALSE(ProgressHud::hideHudForView(host, true)) << "no HUD left";
    EXPECT_EQ(ProgressHud::showHudAddedTo(nullptr, true), nullptr);
}

// Neither call may fail when there is no HUD to dismiss and no window to show one in.
TEST_F(ProgressHudTest, NothingToShowOverWithoutAWindowOrWhenAlreadyHidden) {
    ProgressHud::dismiss(); // no shared HUD yet: nothing happens
    ProgressHud::showSuccessWithStatus(QStringLiteral("无窗口"));
    EXPECT_FALSE(ProgressHud::isVisible());
}

TEST_F(ProgressHudTest, AContainerViewTakesTheSharedHud) {
    auto window = keyWindow();
    auto* panel = new View(QRectF(100, 0, 200, 400));
    window->addSubview(panel);
    // Must be set before the show call, which then prefers the panel to the key window and sizes
    // the HUD to the panel's bounds.
    ProgressHud::setContainerView(panel);
    ProgressHud::showWithStatus(QStringLiteral("面板"));
    EXPECT_EQ(ProgressHud::sharedView()->superview(), panel);
    EXPECT_EQ(ProgressHud::sharedView()->frame(), panel->bounds());
}

} // namespace

} // namespace progresshudtest
