/*
 * Checks a progress HUD laid over a window, and a small spinning refresh indicator. The HUD cases
 * cover the box built around its indicator and text lines, the modes, calls from other threads,
 * and the timing of show, hide and background tasks. Time is a test clock moved by
 * uitest::advance, or by run where a task is involved, so the steps around a deadline can be
 * exact: 890 ms is still before the end of a hide, 10 more reach it. The fixture supplies the
 * window, a delegate that counts hides and taps, and the HUD under test.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "src/ui/QVRefreshIndicator.h"
#include "src/ui/QVToastRoundProgressView.h"
#include "tests/ui/HudTaskSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <cmath>
#include <numbers>
#include <thread>

namespace qvtoastprogresshudtest {

namespace {

using hudtest::run;
using hudtest::settle;

// A HUD over the whole key window, as showHUDAddedTo makes one.
class KitHudTest : public ::testing::Test {
protected:
    // Leaves the HUD in the window but hidden. The delegate is set after the hide, so that this
    // hide isn't counted and the cases start with delegate.hidden at 0.
    QVToastProgressHUD* addHud() {
        hud = QVToastProgressHUD::showHUDAddedTo(window.get(), false);
        hud->hide(false);
        hud->setDelegate(&delegate);
        return hud;
    }

    // A task that waits `ms` of clock time on its thread.
    static QVToastProgressHUD::Task waiting(qint64 ms) {
        // The sleep takes microseconds: waiting(200) sleeps for 200,000 of them.
        return [ms] { HudTaskThread::sleepMicroseconds(ms * 1000); };
    }

    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    hudtest::RecordingHudDelegate delegate;
    // A HUD that leaves its view may be deleted, and a QPointer then turns null instead of
    // dangling.
    QPointer<QVToastProgressHUD> hud;
};

TEST_F(KitHudTest, NoViewGivesNoHud) {
    EXPECT_EQ(QVToastProgressHUD::initWithView(nullptr), nullptr);
    EXPECT_EQ(QVToastProgressHUD::showHUDAddedTo(nullptr, true), nullptr);
    EXPECT_FALSE(QVToastProgressHUD::hideHUDForView(nullptr, true));
}

TEST_F(KitHudTest, StartsTransparentWithTheDefaults) {
    // A HUD made this way is transparent until it is shown, unlike one from showHUDAddedTo.
    const auto made = QVToastProgressHUD::initWithView(window.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->frame(), window->bounds());
    EXPECT_EQ(made->alpha(), 0);
    EXPECT_EQ(made->mode(), QVToastProgressHUD::Indeterminate);
    EXPECT_NE(qobject_cast<platform::ActivityIndicator*>(made->indicator()), nullptr);
    EXPECT_FLOAT_EQ(made->opacity(), 0.7f);
    EXPECT_FALSE(made->removeFromSuperViewOnHide());
    EXPECT_FALSE(made->isLoading());
    EXPECT_TRUE(made->rotationTransform().isIdentity());
}

TEST_F(KitHudTest, HideForViewTakesTheLastHudAndOnlyThatOne) {
    auto* plain = new platform::View(QRectF(0, 0, 100, 100));
    window->addSubview(plain);
    EXPECT_FALSE(QVToastProgressHUD::hideHUDForView(plain, false));

    // Two HUDs on one view are allowed. hideHUDForView acts on the one added last, removes it from
    // the view and leaves the earlier one loading.
    QPointer<QVToastProgressHUD> first = QVToastProgressHUD::showHUDAddedTo(plain, false);
    QPointer<QVToastProgressHUD> second = QVToastProgressHUD::showHUDAddedTo(plain, false);
    EXPECT_EQ(second->alpha(), 1);
    EXPECT_TRUE(QVToastProgressHUD::hideHUDForView(plain, false));
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_FALSE(second->isLoading());
    EXPECT_EQ(first->superview(), plain);
    EXPECT_TRUE(first->isLoading());
}

// The box around a spinner: the indicator plus 52 x 40, centred; a text line widens it and
// adds its height plus 10, lifting the indicator by half of that.
TEST_F(KitHudTest, BoxFollowsIndicatorAndLines) {
    addHud();
    hud->setMode(QVToastProgressHUD::Indeterminate);
    hud->layoutIfNeeded();
    // The spinner's size is read from the view, so the expected numbers follow whatever size the
    // platform gives it.
    const QSizeF spinner = hud->indicator()->bounds().size();
    const QSizeF w = hud->bounds().size();
    EXPECT_FLOAT_EQ(hud->width(), spinner.width() + 52);
    EXPECT_FLOAT_EQ(hud->height(), spinner.height() + 40);
    EXPECT_EQ(hud->indicator()->frame().topLeft(),
              QPointF(std::floor((w.width() - spinner.width()) / 2),
                      std::floor((w.height() - spinner.height()) / 2)));

    hud->setLabelText(QStringLiteral("正在加载中，请稍候"));
    hud->layoutIfNeeded();
    const QRectF label = hud->label()->frame();
    const qreal lift = std::floor(label.height() / 2 + 5);
    // The widest element sets the width; the room of 52 is added once, not per line.
    EXPECT_FLOAT_EQ(hud->width(), std::max(spinner.width(), label.width()) + 52);
    EXPECT_FLOAT_EQ(hud->height(), spinner.height() + 40 + label.height() + 10);
    EXPECT_EQ(hud->indicator()->frame().y(),
              std::floor((w.height() - spinner.height()) / 2) - lift);
    EXPECT_EQ(label.y(), std::floor(spinner.height() + hud->indicator()->frame().y() + 10));
    EXPECT_TRUE(hud->detailsLabel()->isHidden());

    // A details line goes under it; both move up by half its height plus 5.
    hud->setDetailsLabelText(QStringLiteral("第二行"));
    hud->layoutIfNeeded();
    const QRectF details = hud->detailsLabel()->frame();
    const qreal detailsLift = std::floor(details.height() / 2 + 5);
    EXPECT_FALSE(hud->detailsLabel()->isHidden());
    EXPECT_EQ(hud->label()->frame().y(), label.y() - detailsLift);
    EXPECT_EQ(details.y(), hud->label()->frame().bottom() + 10);
    EXPECT_FLOAT_EQ(hud->height(),
                    spinner.height() + 40 + label.height() + 10 + details.height() + 10);
    // The box stays centred in the HUD however many lines it holds, because it grows equally up
    // and down.
    EXPECT_EQ(hud->boxRect(),
              QRectF((w.width() - hud->width()) / 2, (w.height() - hud->height()) / 2, hud->width(),
                     hud->height()));
}

TEST_F(KitHudTest, LongTextWrapsAtTheWidthLessTwiceTheRoom) {
    addHud();
    hud->setMode(QVToastProgressHUD::Indeterminate);
    QString text;
    // The phrase has 10 characters, so the loop ends at 80, which is meant to be too long for one
    // line.
    while (text.size() < 80) {
        text += QStringLiteral("网络不给力请稍后重试");
    }
    hud->setLabelText(text);
    hud->layoutIfNeeded();
    const QRectF label = hud->label()->frame();
    // A line leaves 52 points free on each side, twice the room the box itself adds in all. In a
    // HUD 320 points wide that makes the label 216.
    EXPECT_EQ(label.width(), hud->bounds().width() - 104);
    EXPECT_GT(label.height(), 2 * platform::fontLineHeight(hud->labelFont()));
}

TEST_F(KitHudTest, TextModeSitsAboveTheScreenBottom) {
    addHud();
    hud->setMode(QVToastProgressHUD::Text);
    EXPECT_EQ(hud->indicator(), nullptr);
    // In text mode the offsets serve as the inner margins of the box: 2 x 12 adds 24 to the width
    // and 2 x 15 adds 30 to the height.
    EXPECT_FLOAT_EQ(hud->xOffset(), 12);
    EXPECT_FLOAT_EQ(hud->yOffset(), 15);
    hud->setLabelText(QStringLiteral("已保存"));
    hud->setDetailsLabelText(QStringLiteral("不显示"));
    hud->layoutIfNeeded();
    const QRectF label = hud->label()->frame();
    // The box is placed from the height of the screen, not that of the HUD, so its distance from
    // the bottom doesn't depend on the HUD's own frame.
    const qreal screen = platform::Screen::mainScreen().bounds().height();
    EXPECT_FLOAT_EQ(hud->width(), label.width() + 24);
    EXPECT_FLOAT_EQ(hud->height(), label.height() + 30);
    EXPECT_EQ(hud->boxRect().y(), screen - hud->height() - 121);
    EXPECT_EQ(label.y(), std::floor(screen - hud->height() - 121 + 15));
    // Text mode shows a single line, so the details stay hidden even though their text is set.
    EXPECT_TRUE(hud->detailsLabel()->isHidden());

    // Leaving the text mode puts both offsets back.
    hud->setMode(QVToastProgressHUD::Indeterminate);
    EXPECT_FLOAT_EQ(hud->xOffset(), 0);
    EXPECT_FLOAT_EQ(hud->yOffset(), 0);
}

// A line 100 points wide and 18 high (eight ideographs and "!" in the interface face at 12):
// a text box of 124 x 48.5 ending 121 above the screen's bottom, and an icon box around a
// 26-point mark of 152 x 94 with the mark 14 points up.
TEST_F(KitHudTest, BoxesOfAHundredByEighteenLine) {
    const QString line = QStringLiteral("一二三四五六七八!");
    const QFont font = platform::systemFont(12);
    platform::Label probe;
    probe.setFont(font);
    probe.setText(line);
    // The expected boxes hold only for a line of exactly this size; with another font the case is
    // skipped rather than failed.
    if (probe.sizeThatFits(QSizeF(0, 0)) != QSizeF(100, 18)) {
        ZOZURU_SKIP_WITHOUT_FONT("the interface face does not measure the line 100 x 18");
    }
    addHud();
    hud->setLabelFont(font);
    hud->setLabelText(line);
    hud->setMode(QVToastProgressHUD::Text);
    hud->setFrame(QRectF(0, 64, 375, 603));
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->boxRect(), QRectF((375 - 124) / 2.0, 667 - 48.5 - 121, 124, 48.5));

    hud->setCustomView(new platform::View(QRectF(0, 0, 26, 26)));
    hud->setMode(QVToastProgressHUD::CustomView);
    hud->setFrame(QRectF(0, 0, 375, 667));
    hud->layoutIfNeeded();
    // The width is 100 + 52 and the height 26 + 40 + 18 + 10 = 94. The mark would start at
    // floor(320.5) = 320 and is lifted by floor(18 / 2 + 5) = 14, to 306.
    EXPECT_EQ(hud->boxRect().size(), QSizeF(152, 94));
    EXPECT_EQ(hud->indicator()->frame().y(), std::floor((667 - 26) / 2.0) - 14);
}

TEST_F(KitHudTest, IndicatorPerMode) {
    addHud();
    hud->setMode(QVToastProgressHUD::Determinate);
    auto* pie = qobject_cast<QVToastRoundProgressView*>(hud->indicator());
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->bounds().size(), QSizeF(45, 45));
    // In this mode a new progress value is handed on to the pie as well as stored.
    hud->setProgress(0.4f);
    EXPECT_FLOAT_EQ(pie->progress(), 0.4f);

    // A custom view without one set is a spinner; the custom view stays the HUD's.
    hud->setMode(QVToastProgressHUD::CustomView);
    EXPECT_NE(qobject_cast<platform::ActivityIndicator*>(hud->indicator()), nullptr);
    auto* custom = new platform::View(QRectF(0, 0, 30, 20));
    hud->setCustomView(custom);
    // The mode is set again after the custom view, and the view is expected as indicator only
    // then.
    hud->setMode(QVToastProgressHUD::CustomView);
    EXPECT_EQ(hud->indicator(), custom);
    hud->setMode(QVToastProgressHUD::Indeterminate);
    EXPECT_NE(hud->indicator(), custom);
    // Events queued by the mode change run before the check, so it also covers what happens after
    // the call has returned.
    testsupport::processEvents();
    EXPECT_EQ(hud->customView(), custom) << "kept while another indicator shows";
    // Outside the pie mode the progress is only stored.
    hud->setProgress(0.9f);
    EXPECT_FLOAT_EQ(hud->progress(), 0.9f);
}

TEST_F(KitHudTest, SettersFromAnotherThreadArriveOnTheMainThread) {
    addHud();
    // The thread is joined before anything is read, so the three calls have returned by then.
    // Their effect still waits for the main thread's event loop.
    std::thread([this] {
        hud->setLabelText(QStringLiteral("后台"));
        hud->setMode(QVToastProgressHUD::Text);
        hud->setProgress(0.5f);
    }).join();
    EXPECT_TRUE(hud->labelText().isEmpty()) << "not before the main thread runs";
    testsupport::processEvents();
    EXPECT_EQ(hud->labelText(), QStringLiteral("后台"));
    EXPECT_EQ(hud->mode(), QVToastProgressHUD::Text);
    EXPECT_FLOAT_EQ(hud->progress(), 0.5f);
}

TEST_F(KitHudTest, ShowsAndHidesWithTheirDurations) {
    addHud();
    hud->show(true);
    EXPECT_TRUE(hud->isLoading());
    // Showing takes 300 ms. At half of it the bounds are wide, so that they don't depend on the
    // exact easing curve.
    uitest::advance(150);
    EXPECT_GT(hud->presentationAlpha(), 0.1);
    EXPECT_LT(hud->presentationAlpha(), 0.9);
    uitest::advance(150);
    EXPECT_EQ(hud->presentationAlpha(), 1);

    hud->hide(true);
    // Hiding takes 900 ms, three times as long as showing. Until its very end the HUD counts as
    // loading and the delegate hears nothing.
    uitest::advance(890);
    EXPECT_TRUE(hud->isLoading());
    EXPECT_GT(hud->presentationAlpha(), 0.02);
    EXPECT_EQ(delegate.hidden, 0);
    uitest::advance(10);
    EXPECT_FALSE(hud->isLoading());
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(delegate.hidden, 1);
    EXPECT_EQ(hud->superview(), window.get()) << "stays unless told to leave";
}

TEST_F(KitHudTest, ZoomScalesInAndOut) {
    addHud();
    hud->setAnimationType(QVToastProgressHUD::Zoom);
    hud->show(true);
    uitest::advance(1);
    // The zoom starts enlarged and settles at the identity; hiding shrinks to half size and leaves
    // that transform on the view.
    EXPECT_GT(hud->presentationTransform3D()(0, 0), 1.4);
    uitest::advance(300);
    EXPECT_TRUE(hud->transform().isIdentity());
    hud->hide(true);
    uitest::advance(900);
    EXPECT_NEAR(hud->transform().m11(), 0.5, 1e-9);
}

TEST_F(KitHudTest, TaskRunsOnItsOwnThreadAndHidesAtItsEnd) {
    addHud();
    // Needed for the last check: without it the HUD would stay in the window after hiding, as
    // other cases show.
    hud->setRemoveFromSuperViewOnHide(true);
    Qt::HANDLE taskThread = nullptr;
    hud->showWhileExecuting(
        [&taskThread] {
            taskThread = QThread::currentThreadId();
            HudTaskThread::sleepMicroseconds(300'000);
        },
        false);
    EXPECT_TRUE(hud->taskInProgress());
    EXPECT_EQ(hud->alpha(), 1);
    // 10 ms before the end of the task it is still in progress, and its thread id has been written
    // and can be compared.
    run(hud, 290);
    EXPECT_TRUE(hud->taskInProgress());
    EXPECT_NE(taskThread, QThread::currentThreadId());
    run(hud, 10);
    EXPECT_EQ(delegate.hidden, 1);
    // Out of its view, the HUD nobody keeps is gone.
    EXPECT_TRUE(hud.isNull());
}

TEST_F(KitHudTest, MinimumShowTimeKeepsAShortTaskVisible) {
    addHud();
    // The task ends at 200 ms, but the HUD stays fully visible up to 1000. Only then does the 900
    // ms hide begin: it is halfway at 1450 and done at 1900.
    hud->setMinShowTime(1);
    hud->showWhileExecuting(waiting(200), true);
    run(hud, 200);
    EXPECT_FALSE(hud->taskInProgress());
    run(hud, 790);
    EXPECT_EQ(hud->presentationAlpha(), 1) << "visible until 1 s after it appeared";
    run(hud, 10);
    run(hud, 450);
    EXPECT_LT(hud->presentationAlpha(), 0.9);
    EXPECT_TRUE(hud->isLoading());
    run(hud, 450);
    EXPECT_FALSE(hud->isLoading());
    EXPECT_EQ(delegate.hidden, 1);
}

TEST_F(KitHudTest, GraceTimeHidesATaskThatEndsFirst) {
    addHud();
    hud->setGraceTime(0.5f);
    hud->showWhileExecuting(waiting(200), true);
    EXPECT_TRUE(hud->isLoading());
    EXPECT_EQ(hud->alpha(), 0) << "waits out the grace time";
    // The task ends at 200 ms, before the grace time of 500, and its animated hide takes 900 more.
    // Eleven steps of 100 ms therefore reach the end of the hide, and the alpha is checked after
    // every step.
    for (int step = 0; step < 11; ++step) {
        run(hud, 100);
        EXPECT_LE(hud->presentationAlpha(), 0.02) << "never shown, at " << (step + 1) * 100;
    }
    EXPECT_FALSE(hud->isLoading());
    EXPECT_EQ(delegate.hidden, 1) << "its hide still ran";
}

TEST_F(KitHudTest, GraceTimeShowsATaskStillRunning) {
    addHud();
    hud->setGraceTime(0.5f);
    hud->showWhileExecuting(waiting(1000), false);
    // The grace time ends at 490 + 10 = 500 ms with the task still running, so the HUD appears.
    // The remaining 500 ms bring the task to its end at 1000, and without animation the hide is
    // immediate.
    run(hud, 490);
    EXPECT_EQ(hud->alpha(), 0);
    run(hud, 10);
    EXPECT_EQ(hud->alpha(), 1);
    run(hud, 500);
    EXPECT_FALSE(hud->isLoading());
}

TEST_F(KitHudTest, TheEndOfATaskTheHudDroppedChangesNothing) {
    addHud();
    hud->showWhileExecuting(waiting(300), false);
    // Taken before the hide, after which the HUD no longer returns it.
    const auto task = hud->taskThread();
    // The clock may only be moved once the task is really waiting on it. Moved earlier, the 300 ms
    // could pass before the sleep begins, and the task would not end.
    ASSERT_TRUE(testsupport::waitUntil([&task] { return task->isWaiting(); }));
    hud->hide(false);
    EXPECT_EQ(delegate.hidden, 1);
    EXPECT_EQ(hud->taskThread(), nullptr);
    hud->show(false);
    uitest::advance(300);
    ASSERT_TRUE(testsupport::waitUntil([&task] { return !task->isRunning(); }));
    // Anything the finished task sent to the main thread is delivered here, so the checks see its
    // full effect on the second show.
    testsupport::processEvents();
    EXPECT_TRUE(hud->isLoading()) << "the old task's end hid the new show";
    EXPECT_EQ(delegate.hidden, 1);
}

TEST_F(KitHudTest, TapsOnTheBoxReachTheDelegateAndNothingBelow) {
    int below = 0;
    auto* button = new platform::Button(platform::Button::Type::Custom, window->bounds());
    button->addAction([&below](platform::Control*, platform::Event*) { ++below; },
                      platform::Control::TouchUpInside);
    // Added before the HUD, so it lies beneath it and covers the same area; it counts the touches
    // that get through.
    window->addSubview(button);
    addHud();
    hud->setMode(QVToastProgressHUD::Indeterminate);
    hud->show(false);
    hud->layoutIfNeeded();
    platform::EventInjector tap(window.get());
    // The box is given in the HUD's coordinates and needs a layout first; the tap needs a point in
    // the window.
    tap.tap(hud->convertPointToView(hud->boxRect().center(), nullptr));
    EXPECT_EQ(delegate.taps, 1);
    tap.tap(QPointF(5, 5));
    EXPECT_EQ(delegate.taps, 1) << "outside the box";
    EXPECT_EQ(below, 0) << "the HUD takes every touch on its frame";
    hud->hide(false);
    // Hidden means transparent here, as the HUD is still in the window above the button.
    tap.tap(QPointF(5, 5));
    EXPECT_EQ(below, 1) << "a hidden HUD lets touches through";
}

TEST_F(KitHudTest, OrientationChangeFitsTheHudToItsWindow) {
    addHud();
    hud->setMode(QVToastProgressHUD::Indeterminate);
    // A frame that doesn't fit the window, so that the notification has something to correct.
    hud->setFrame(QRectF(0, 0, 10, 10));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDeviceOrientationDidChangeNotification));
    uitest::advance(300);
    EXPECT_EQ(hud->frame(), window->bounds());
    // A text HUD keeps its frame.
    hud->setMode(QVToastProgressHUD::Text);
    hud->setFrame(QRectF(0, 64, 10, 10));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDeviceOrientationDidChangeNotification));
    EXPECT_EQ(hud->frame(), QRectF(0, 64, 10, 10));
}

TEST(QVRefreshIndicatorTest, IconStaysCentredAndSpinsOnRequest) {
    const auto window = uitest::keyWindow();
    auto* indicator = new QVRefreshIndicator(QRectF(0, 0, 100, 50));
    EXPECT_FALSE(indicator->isUserInteractionEnabled());
    // The icon is 24 square and centred: (100 - 24) / 2 = 38 and (50 - 24) / 2 = 13. A new frame
    // moves it without an explicit layout call.
    EXPECT_EQ(indicator->circleLayer()->frame(), QRectF(38, 13, 24, 24));
    EXPECT_FALSE(indicator->circleLayer()->contents().isNull());
    indicator->setFrame(QRectF(0, 0, 200, 100));
    EXPECT_EQ(indicator->circleLayer()->frame(), QRectF(88, 38, 24, 24));

    indicator->showIndicatorAddedTo(window.get(), true);
    EXPECT_EQ(indicator->superview(), window.get());
    EXPECT_TRUE(indicator->isAnimating());
    const auto keys = indicator->circleLayer()->animationKeys();
    EXPECT_EQ(keys, std::vector<QString>{QStringLiteral("rotateAnimation")});
    uitest::advance(150);
    // A quarter turn after 150 ms, which at a steady speed makes a full turn in 600. The angle is
    // read from the presentation value, where a running animation shows.
    EXPECT_NEAR(indicator->circleLayer()
                    ->presentationValue(QStringLiteral("transform.rotation.z"))
                    .toDouble(),
                std::numbers::pi / 2, 0.05);

    indicator->stopAnimation();
    EXPECT_TRUE(indicator->circleLayer()->animationKeys().empty());
    // The flag decides whether adding also starts the spin; with false, startAnimation has to be
    // called separately.
    indicator->showIndicatorAddedTo(window.get(), false);
    EXPECT_FALSE(indicator->isAnimating());
    indicator->startAnimation();
    // Dismissing a spinning indicator has to stop the spin as well as take it out of its view.
    indicator->dismiss();
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_EQ(indicator->superview(), nullptr);
}

} // namespace

} // namespace qvtoastprogresshudtest
