#include "src/ui/QVInstantToastView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "src/ui/QVBaseToastView.h"
#include "tests/support/TestIsolation.h"
#include "tests/ui/HudTaskSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <cmath>
#include <thread>

namespace qvinstanttoastviewtest {

namespace {

const bool registered =
    testsupport::addProcessReset([] { QVInstantToastView::resetShareToastView(); });

using hudtest::run;

const QString kMessage = QStringLiteral("已加入书架");

class InstantToastTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& task : tasks) {
            hudtest::finish(task);
        }
        uitest::advance(1000);
    }

    // Shows the toast and keeps its task, so the case can let it end.
    void show(QVBaseToastView* toast) {
        ASSERT_NE(toast, nullptr);
        toast->show();
        if (QVToastProgressHUD* shown = hud()) {
            if (auto task = shown->taskThread()) {
                tasks.push_back(task);
            }
        }
    }

    static QVToastProgressHUD* hud() { return QVInstantToastView::shareToastView()->HUDialog(); }

    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    std::vector<std::shared_ptr<const HudTaskThread>> tasks;
};

TEST_F(InstantToastTest, FactoriesConfigureTheSharedToast) {
    EXPECT_EQ(QVBaseToastView::toastViewInstantWithIconType(0, QString()), nullptr);
    QVInstantToastView* toast = QVBaseToastView::toastViewInstantWithIconType(1, kMessage);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast, QVInstantToastView::shareToastView());
    EXPECT_EQ(toast->toastType(), 1);
    EXPECT_EQ(toast->message(), kMessage);
    EXPECT_EQ(toast->interval(), 1);
    EXPECT_FALSE(toast->isLoading()) << "configured, not shown";
    EXPECT_EQ(hud()->frame(), platform::Screen::mainScreen().bounds());
    EXPECT_EQ(hud()->labelText(), kMessage);

    // An empty text is a message.
    EXPECT_NE(QVBaseToastView::toastViewInstantWithIconType(0, QString("")), nullptr);

    const QRectF custom(20, 100, 200, 200);
    toast = QVBaseToastView::toastViewInstantWithIconType(0, 2.5, custom, kMessage);
    EXPECT_EQ(toast->interval(), 2.5);
    EXPECT_EQ(toast->customFrame(), custom);
    EXPECT_EQ(hud()->frame(), custom);
    // The next factory restores the defaults it does not set.
    toast = QVBaseToastView::toastViewInstantWithIconType(0, kMessage);
    EXPECT_EQ(toast->interval(), 1);
    EXPECT_EQ(hud()->frame(), platform::Screen::mainScreen().bounds());
    // A text toast spans the screen below 64 whatever frame it is given.
    toast = QVBaseToastView::toastViewInstantWithIconType(2, custom, kMessage);
    const QRectF screen = platform::Screen::mainScreen().bounds();
    EXPECT_EQ(hud()->frame(), QRectF(0, 64, screen.width(), screen.height() - 64));
    EXPECT_EQ(hud()->labelFont(), platform::systemFont(14));
}

// A text toast: its text plus 12 on each side, its height plus 0.5 plus 15 above and below,
// ending 121 points above the screen's bottom in the coordinates of a HUD 64 points down.
TEST_F(InstantToastTest, TextToastBox) {
    show(QVBaseToastView::toastViewInstantWithIconType(2, QStringLiteral("已复制")));
    QVToastProgressHUD* shown = hud();
    ASSERT_EQ(shown->superview(), window.get());
    shown->layoutIfNeeded();
    const QRectF label = shown->label()->frame();
    const qreal screen = platform::Screen::mainScreen().bounds().height();
    const qreal lineHeight = std::ceil(platform::fontLineHeight(platform::systemFont(14)));
    EXPECT_LE(label.height(), lineHeight + 0.5) << "one line";
    const QRectF box = shown->boxRect();
    EXPECT_FLOAT_EQ(box.width(), label.width() + 24);
    EXPECT_FLOAT_EQ(box.height(), label.height() + 30);
    EXPECT_FLOAT_EQ(box.y(), screen - box.height() - 121);
    EXPECT_FLOAT_EQ(box.center().x(), shown->bounds().width() / 2);
    EXPECT_EQ(shown->frame().y(), 64);
}

// An icon toast: the 26-point mark plus 52 x 40, the text line under it, the mark lifted by
// half the line's height plus 5.
TEST_F(InstantToastTest, IconToastBox) {
    QVBaseToastView* toast = QVBaseToastView::toastViewInstantWithIconType(0, kMessage);
    QVToastProgressHUD* shown = hud();
    ASSERT_NE(shown->customView(), nullptr);
    EXPECT_EQ(shown->customView()->bounds().size(), QSizeF(26, 26));
    EXPECT_FALSE(qobject_cast<platform::ImageView*>(shown->customView())->image().isNull());
    show(toast);
    shown->layoutIfNeeded();
    const QRectF label = shown->label()->frame();
    const QRectF box = shown->boxRect();
    EXPECT_FLOAT_EQ(box.width(), std::max<qreal>(26, label.width()) + 52);
    EXPECT_FLOAT_EQ(box.height(), 26 + 40 + label.height() + 10);
    EXPECT_EQ(box.center(), shown->bounds().center());
    const qreal centred = std::floor((shown->bounds().height() - 26) / 2);
    EXPECT_EQ(shown->indicator()->frame().y(), centred - std::floor(label.height() / 2 + 5));

    // After a text toast the same icon toast sits exactly as before.
    toast->dismiss(false);
    show(QVBaseToastView::toastViewInstantWithIconType(2, kMessage));
    QVBaseToastView::toastViewInstantWithIconType(2, kMessage)->dismiss(false);
    show(QVBaseToastView::toastViewInstantWithIconType(0, kMessage));
    shown->layoutIfNeeded();
    EXPECT_EQ(shown->boxRect(), box);
}

TEST_F(InstantToastTest, ASecondToastWhileOneShowsIsDropped) {
    show(QVBaseToastView::toastViewInstantWithIconType(0, QStringLiteral("第一条")));
    EXPECT_TRUE(QVInstantToastView::shareToastView()->isLoading());
    QVInstantToastView* second =
        QVBaseToastView::toastViewInstantWithIconType(1, QStringLiteral("第二条"));
    EXPECT_EQ(second->toastType(), 0) << "answered unchanged";
    EXPECT_EQ(second->message(), QStringLiteral("第一条"));
    second->show();
    EXPECT_EQ(hud()->labelText(), QStringLiteral("第一条"));

    // After the first has faded out the next one shows. The fade starts when the task's end
    // reaches the main thread, which on a busy machine may be a clock step or two late.
    run(hud(), 1010 + 900);
    for (int step = 0; step < 50 && QVInstantToastView::shareToastView()->isLoading(); ++step) {
        run(hud(), 10);
    }
    EXPECT_FALSE(QVInstantToastView::shareToastView()->isLoading());
    EXPECT_EQ(hud()->superview(), nullptr);
    show(QVBaseToastView::toastViewInstantWithIconType(1, QStringLiteral("第二条")));
    EXPECT_TRUE(QVInstantToastView::shareToastView()->isLoading());
    EXPECT_EQ(hud()->labelText(), QStringLiteral("第二条"));
}

// The display task runs 101 steps of interval x 10 ms, then the toast fades for 0.9 s.
TEST_F(InstantToastTest, IntervalTwoLastsAboutTwoSeconds) {
    show(QVBaseToastView::toastViewInstantWithIconType(1, 2, kMessage));
    QVToastProgressHUD* shown = hud();
    run(shown, 300);
    EXPECT_EQ(shown->presentationAlpha(), 1);
    run(shown, 2010 - 300);
    EXPECT_TRUE(shown->taskInProgress());
    EXPECT_EQ(shown->presentationAlpha(), 1);
    run(shown, 10);
    EXPECT_FALSE(shown->taskInProgress());
    EXPECT_TRUE(shown->isLoading()) << "fading";
    run(shown, 890);
    EXPECT_TRUE(shown->isLoading());
    EXPECT_GT(shown->presentationAlpha(), 0);
    run(shown, 10);
    EXPECT_FALSE(shown->isLoading());
    EXPECT_EQ(shown->superview(), nullptr);
}

TEST_F(InstantToastTest, EarlyDismissalHidesAtOnceAndSparesTheNextToast) {
    for (const qint32 type : {0, 2}) {
        SCOPED_TRACE(type);
        show(QVBaseToastView::toastViewInstantWithIconType(type, kMessage));
        const auto firstTask = tasks.back();
        run(hud(), 300);
        QVInstantToastView::shareToastView()->dismiss(true);
        EXPECT_FALSE(QVInstantToastView::shareToastView()->isLoading());
        EXPECT_EQ(hud()->superview(), nullptr);

        show(QVBaseToastView::toastViewInstantWithIconType(type, kMessage));
        // The first toast's task ends at 1.01 s; the second toast is not hidden by it.
        uitest::advance(0);
        hudtest::finish(firstTask);
        EXPECT_TRUE(QVInstantToastView::shareToastView()->isLoading());
        hudtest::finish(tasks.back());
        uitest::advance(900);
        EXPECT_FALSE(QVInstantToastView::shareToastView()->isLoading());
    }
}

TEST_F(InstantToastTest, UnknownTypeIsConfiguredButNeverShown) {
    QVInstantToastView* toast = QVBaseToastView::toastViewInstantWithIconType(7, kMessage);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->toastType(), 7);
    toast->show();
    EXPECT_FALSE(toast->isLoading());
    EXPECT_EQ(hud()->superview(), nullptr);
}

TEST_F(InstantToastTest, NoWindowNoToast) {
    window.reset();
    QVInstantToastView* toast = QVBaseToastView::toastViewInstantWithIconType(0, kMessage);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->HUDialog(), nullptr);
    toast->show();
    EXPECT_FALSE(toast->isLoading());
    // A window later gets the toast.
    window = uitest::keyWindow();
    show(QVBaseToastView::toastViewInstantWithIconType(0, kMessage));
    EXPECT_TRUE(toast->isLoading());
    EXPECT_EQ(hud()->superview(), window.get());
}

TEST_F(InstantToastTest, ConcurrentFirstUseMakesOneToast) {
    QVInstantToastView::resetShareToastView();
    std::vector<QVInstantToastView*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = QVInstantToastView::shareToastView(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (QVInstantToastView* toast : seen) {
        EXPECT_EQ(toast, seen.front());
    }
    EXPECT_EQ(seen.front()->thread(), QThread::currentThread());
}

} // namespace

} // namespace qvinstanttoastviewtest
