/*
 * Drives a ShelfBookStateCoverView through its setters and reads back what it shows: label, icon
 * button, progress bar, mask and the state value itself. Most tests use a bare overlay without a
 * window; hit testing and taps need one, so those go through CoverUnderOverlay. Timed behaviour
 * runs on the test clock, which advance() moves. The order of setFileState calls is part of the
 * input, because the overlay remembers an earlier update state and words later download states
 * differently.
 */
#include "src/controller/bookshelf/ShelfBookStateCoverView.h"
#include "src/app/ToB_ThemeImage.h"
#include "src/controller/bookshelf/ZOZuruDownloadProgressView.h"
#include "src/ui/RichTextLabelHelper.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shelfbookstatecoverviewtest {

namespace {

// The height exceeds the width, so the upper square the layout tests speak of is 102 by 102 with
// its middle at (51, 51), not at the centre of the cover.
const QRectF kCoverFrame(0, 0, 102, 136);

// Goes through the theme's own lookup, so expected and shown images come from the same source and
// can be compared directly.
platform::Image icon(const char* name) {
    return ToB_ThemeImage::tob_themeImageNamed(QString::fromLatin1(name));
}

// Events are processed after the clock has moved, so work that fell due is done before the next
// expectation reads the overlay.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// One row of the table: the input (error message and states) and what must be visible once the
// last state is set.
struct StateCase {
    // Must hold at least one state, since the trace message reads the last one.
    std::vector<ShelfFileState> states; // set in this order
    QString errorMsg;
    QString label; // empty with labelShown false: hidden
    bool labelShown;
    const char* icon; // nullptr: the button is hidden
    bool barShown;
    double maskAlpha;
};

// A fresh overlay for each row keeps the remembered update state of one row from changing the
// wording of the next.
TEST(ShelfBookStateCoverViewTest, EveryStateShowsItsLabelIconBarAndMask) {
    // The rows with several states show how history counts: update available then downloading
    // reads "更新中...", but with None in between the same download reads "下载中...". An error message
    // replaces the standard text of the failed state, line break included.
    const std::vector<StateCase> cases = {
        {{ShelfFileStateNone}, {}, {}, false, nullptr, false, 0},
        {{ShelfFileStateUpdateAvailable},
         {},
         {},
         false,
         "icon_book_download_need_update",
         false,
         0},
        {{ShelfFileStateNotDownloaded},
         {},
         "未下载",
         true,
         "icon_book_download_to_download",
         false,
         0.618},
        {{ShelfFileStateWaiting}, {}, "等待中...", true, nullptr, true, 0.618},
        {{ShelfFileStateDownloading}, {}, "下载中...", true, nullptr, true, 0.618},
        {{ShelfFileStateUpdateAvailable, ShelfFileStateDownloading},
         {},
         "更新中...",
         true,
         nullptr,
         true,
         0.618},
        {{ShelfFileStateUpdateAvailable, ShelfFileStateNone, ShelfFileStateDownloading},
         {},
         "下载中...",
         true,
         nullptr,
         true,
         0.618},
        {{ShelfFileStatePaused}, {}, "已暂停", true, nullptr, true, 0.618},
        {{ShelfFileStateFinished}, {}, "下载完成", true, "icon_book_download_done", false, 0.618},
        {{ShelfFileStateUpdateAvailable, ShelfFileStateFinished},
         {},
         "更新完成",
         true,
         "icon_book_download_done",
         false,
         0.618},
        {{ShelfFileStateFailed}, {}, "下载失败", true, "icon_book_download_error", false, 0.618},
        {{ShelfFileStateUpdateAvailable, ShelfFileStateFailed},
         {},
         "更新失败",
         true,
         "icon_book_download_error",
         false,
         0.618},
        {{ShelfFileStateFailed},
         "网络出错啦\n点击重试",
         "网络出错啦\n点击重试",
         true,
         "icon_book_download_error",
         false,
         0.618},
        {{ShelfFileStateFinishing}, {}, {}, true, nullptr, false, 0.618},
    };
    for (const StateCase& c : cases) {
        ShelfBookStateCoverView overlay(kCoverFrame);
        // The message is set before the states, so it is already there when the failed state
        // composes its label.
        overlay.setErrorMsg(c.errorMsg);
        for (const ShelfFileState state : c.states) {
            overlay.setFileState(state);
        }
        SCOPED_TRACE(testing::Message() << "last state " << int(c.states.back()) << " label "
                                        << c.label.toStdString());
        EXPECT_EQ(!overlay.stateLabel()->isHidden(), c.labelShown);
        // A hidden label's text is left unchecked. Finishing is the odd row: its label counts as
        // shown although its text is empty.
        if (c.labelShown) {
            EXPECT_EQ(overlay.stateLabel()->text(), c.label);
        }
        EXPECT_EQ(!overlay.updateBtn()->isHidden(), c.icon != nullptr);
        if (c.icon != nullptr) {
            // Checked before the comparison, because a missing image on both sides could otherwise
            // compare equal and let the row pass.
            EXPECT_FALSE(icon(c.icon).isNull()) << "the package lacks " << c.icon;
            EXPECT_EQ(overlay.updateBtn()->imageForState(platform::Control::StateNormal),
                      icon(c.icon));
        }
        EXPECT_EQ(!overlay.progressView()->isHidden(), c.barShown);
        EXPECT_DOUBLE_EQ(overlay.mask()->alpha(), c.maskAlpha);
    }
}

// fileState() keeps the update mark inside its value, so downloading reads 7 and paused 9 here,
// while decompressedState() gives the plain state without the mark.
TEST(ShelfBookStateCoverViewTest, TheUpdateBitSurvivesDownloadStatesUntilZeroOrOne) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setFileState(ShelfFileStateUpdateAvailable);
    EXPECT_EQ(overlay.decompressedState(), ShelfFileStateUpdateAvailable);
    overlay.setFileState(ShelfFileStateDownloading);
    EXPECT_EQ(overlay.fileState(), 7);
    EXPECT_EQ(overlay.decompressedState(), ShelfFileStateDownloading);
    overlay.setFileState(ShelfFileStatePaused);
    EXPECT_EQ(overlay.fileState(), 9);
    // None drops the mark, which is why the waiting state set next equals its plain constant
    // again.
    overlay.setFileState(ShelfFileStateNone);
    EXPECT_EQ(overlay.fileState(), ShelfFileStateNone);
    overlay.setFileState(ShelfFileStateWaiting);
    EXPECT_EQ(overlay.fileState(), ShelfFileStateWaiting);
}

// Both sizes are checked on one overlay, small first, so the change to the waiting state has to
// replace the font (10 to 14) and the line height (14 to 18) left by the earlier state.
TEST(ShelfBookStateCoverViewTest, TheSmallLabelOfNotDownloadedAndTheBigOneOfTheOthers) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setFileState(ShelfFileStateNotDownloaded);
    EXPECT_EQ(platform::fontSize(overlay.stateLabel()->font()), 10);
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::lineHeight(*overlay.stateLabel()), 14);
    EXPECT_TRUE(overlay.progressView()->isHidden());
    overlay.setFileState(ShelfFileStateWaiting);
    EXPECT_EQ(platform::fontSize(overlay.stateLabel()->font()), 14);
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::lineHeight(*overlay.stateLabel()), 18);
}

TEST(ShelfBookStateCoverViewTest, TheLabelSitsBelowTheIconOrUnderTheMiddleOfTheUpperSquare) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    const double width = kCoverFrame.width();

    overlay.setFileState(ShelfFileStateFailed);
    const QRectF button = overlay.updateBtn()->frame();
    // Half the width is used for y as well: the button is centred in the upper square, at (51,
    // 51), and not in the whole cover.
    EXPECT_EQ(button.center(), QPointF(width / 2, width / 2));
    // The label starts 4 points above the button's bottom edge (-12 + 8), so the two frames
    // overlap slightly.
    EXPECT_DOUBLE_EQ(overlay.stateLabel()->frame().top(), button.bottom() - 12 + 8);
    EXPECT_DOUBLE_EQ(overlay.stateLabel()->frame().center().x(), width / 2);

    overlay.setFileState(ShelfFileStateWaiting);
    const QRectF label = overlay.stateLabel()->frame();
    // Without an icon the label's centre lies a quarter of its own height below 51; a label 18
    // high would be centred at 51 + 4.5 = 55.5.
    EXPECT_DOUBLE_EQ(label.center().y(), width / 2 + label.height() / 4);

    overlay.setFileState(ShelfFileStateUpdateAvailable);
    // In the update state the same button moves to the lower right corner, with its centre at (102
    // - 15, 136 - 15) = (87, 121).
    EXPECT_EQ(overlay.updateBtn()->center(),
              QPointF(kCoverFrame.width() - 15, kCoverFrame.height() - 15));
}

// The finished state goes back to None by itself after 1000 ms, provided the overlay still has the
// same identifier and still shows finished when the time is up.
TEST(ShelfBookStateCoverViewTest, FinishedClearsAfterASecondForTheSameBookOnly) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setIdentifier(42);
    overlay.setFileState(ShelfFileStateFinished);
    advance(600);
    // Setting finished again must not push the deadline back: 600 + 399 = 999 ms after the first
    // call it still shows, and one more millisecond clears it.
    overlay.setFileState(ShelfFileStateFinished); // set again within the second
    advance(399);
    EXPECT_EQ(overlay.decompressedState(), ShelfFileStateFinished);
    advance(1);
    EXPECT_EQ(overlay.fileState(), ShelfFileStateNone);
    EXPECT_TRUE(overlay.stateLabel()->isHidden());
    EXPECT_DOUBLE_EQ(overlay.mask()->alpha(), 0);

    // Reused for another book within the second: it keeps what it shows.
    overlay.setFileState(ShelfFileStateFinished);
    // The identifier changes while the second is running, so the clearing meant for book 42 must
    // leave book 43 alone.
    overlay.setIdentifier(43);
    advance(1000);
    EXPECT_EQ(overlay.decompressedState(), ShelfFileStateFinished);

    // Another state set meanwhile is not cleared either.
    overlay.setFileState(ShelfFileStateNone);
    // None was set just before, so this is a real change to finished and not a repeat of the state
    // left from the step above.
    overlay.setFileState(ShelfFileStateFinished);
    overlay.setFileState(ShelfFileStateDownloading);
    advance(1000);
    EXPECT_EQ(overlay.decompressedState(), ShelfFileStateDownloading);
}

TEST(ShelfBookStateCoverViewTest, AnOverlayGoneBeforeTheSecondEndsIsForgotten) {
    // Held by pointer so that it can be destroyed while its second is still running.
    auto overlay = std::make_unique<ShelfBookStateCoverView>(kCoverFrame);
    overlay->setFileState(ShelfFileStateFinished);
    overlay.reset();
    // The test passes by getting through this call: the pending clearing falls due with its
    // overlay already destroyed.
    advance(1000); // nothing to clear, nothing touched
    SUCCEED();
}

// A cover under an overlay in a window; counts the taps the cover and the button get.
struct CoverUnderOverlay {
    // The struct never deletes cover or overlay; it hands them to the view tree with addSubview.
    // Keep an instance where it was built, since the button's action captures this.
    platform::Window window;
    platform::View* cover = new platform::View(kCoverFrame);
    ShelfBookStateCoverView* overlay = new ShelfBookStateCoverView(kCoverFrame);
    int buttonTaps = 0;

    CoverUnderOverlay() {
        window.makeKeyAndVisible();
        // The offset makes window and overlay coordinates differ, so a forgotten conversion would
        // show up in the hit tests.
        cover->setFrame(kCoverFrame.translated(20, 100));
        window.addSubview(cover);
        overlay->setFrame(cover->bounds());
        cover->addSubview(overlay);
        overlay->updateBtn()->addAction(
            [this](platform::Control*, platform::Event*) { ++buttonTaps; },
            platform::Control::TouchUpInside);
    }
    // Takes a point in the overlay's coordinates and asks the window which view gets it. With the
    // cover at (20, 100), the point (5, 5) is tested at (25, 105).
    platform::View* hitAt(const QPointF& inOverlay) {
        return window.hitTest(overlay->convertPointToView(inOverlay, &window), nullptr);
    }
};

TEST(ShelfBookStateCoverViewTest, OnlyTheUpdateStateTakesTouches) {
    for (const ShelfFileState state :
         {ShelfFileStateNone, ShelfFileStateNotDownloaded, ShelfFileStateWaiting,
          ShelfFileStateDownloading, ShelfFileStatePaused, ShelfFileStateFinished,
          ShelfFileStateFailed, ShelfFileStateFinishing}) {
        CoverUnderOverlay shown;
        shown.overlay->setFileState(state);
        SCOPED_TRACE(int(state));
        // Even at the middle of the button the touch falls through to the cover. This includes
        // states whose button is visible, such as failed or finished.
        EXPECT_EQ(shown.hitAt(shown.overlay->updateBtn()->center()), shown.cover);
        EXPECT_EQ(shown.hitAt(QPointF(5, 5)), shown.cover);
    }

    CoverUnderOverlay shown;
    shown.overlay->setFileState(ShelfFileStateUpdateAvailable);
    EXPECT_EQ(shown.hitAt(shown.overlay->updateBtn()->center()), shown.overlay->updateBtn());
    // The update state gives touches to the button alone; elsewhere on the overlay they still
    // reach the cover.
    EXPECT_EQ(shown.hitAt(QPointF(5, 5)), shown.cover);
    platform::EventInjector touches(&shown.window);
    // Sends a tap through the window, which checks that the button's action runs and not just that
    // hit testing finds it.
    touches.tapView(shown.overlay->updateBtn());
    EXPECT_EQ(shown.buttonTaps, 1);
}

TEST(ShelfBookStateCoverViewTest, TheBarFillsFromTheLeftAndWritesThePercentage) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setFileState(ShelfFileStateDownloading);
    ZOZuruDownloadProgressView* bar = overlay.progressView();
    const double track = bar->progressUnderLayer()->bounds().width();
    // A track of zero width would let the fill widths below match whatever the progress, so the
    // test stops here in that case.
    ASSERT_GT(track, 0);
    EXPECT_DOUBLE_EQ(bar->progressUnderLayer()->bounds().height(), 7);

    struct Case {
        double progress;
        const char* label;
        double share;
    };
    // Labels are padded to four characters. For 45.6 the text is rounded to 46% while the fill
    // keeps the exact share, 0.456. Having 0 after 100 checks that the bar also shrinks again.
    for (const Case& c : {Case{7, "  7%", 0.07}, Case{100, "100%", 1}, Case{0, "  0%", 0},
                          Case{45.6, " 46%", 0.456}}) {
        overlay.setDownloadProgress(c.progress);
        EXPECT_EQ(bar->progress(), c.progress);
        EXPECT_EQ(bar->progressLabel()->text(), QString::fromLatin1(c.label));
        EXPECT_DOUBLE_EQ(bar->progressLayer()->frame().left(), 0);
        // The width comes out of floating point arithmetic, hence a tolerance instead of an exact
        // match.
        EXPECT_NEAR(bar->progressLayer()->frame().width(), c.share * track, 1e-9);
    }
}

TEST(ShelfBookStateCoverViewTest, TheBarLaysOutIconTrackAndLabelAcrossItsWidth) {
    ZOZuruDownloadProgressView bar(QRectF(0, 0, 102, 20));
    // The bar has no window here, so the layout is requested by hand before the frames are read.
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.stateIndicator()->center(), QPointF(10, 10));
    EXPECT_EQ(bar.progressLabel()->frame(), QRectF(72, 10 - 6, 30, 12));
    // The three parts fill the width: 20 for the icon, 52 for the track and 30 for the label make
    // 102. The track is centred in height, (20 - 7) / 2 = 6.5.
    EXPECT_EQ(bar.progressUnderLayer()->frame(), QRectF(20, 6.5, 52, 7));
}

TEST(ShelfBookStateCoverViewTest, PausedShowsTheStartIconAndRunningThePauseIcon) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    ZOZuruDownloadProgressView* bar = overlay.progressView();
    // Read before any state is set: an untouched bar counts as running and shows the pause icon.
    EXPECT_EQ(bar->stateIndicator()->image(), icon("icon_book_download_pause"));
    overlay.setFileState(ShelfFileStatePaused);
    EXPECT_TRUE(bar->paused());
    EXPECT_EQ(bar->stateIndicator()->image(), icon("icon_book_download_start"));
    overlay.setFileState(ShelfFileStateDownloading);
    EXPECT_FALSE(bar->paused());
    EXPECT_EQ(bar->stateIndicator()->image(), icon("icon_book_download_pause"));
}

TEST(ShelfBookStateCoverViewTest, TheMaskAndTheBarFollowTheOverlaysSize) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setFrame(QRectF(0, 0, 150, 200));
    // The mask stays half a point inside the overlay on each side, so 150 by 200 gives 149 by 199.
    // The bar keeps its height of 20 at the bottom, starting at 200 - 20 = 180.
    EXPECT_EQ(overlay.mask()->frame(), QRectF(0.5, 0.5, 149, 199));
    EXPECT_EQ(overlay.progressView()->frame(), QRectF(0, 180, 150, 20));
}

TEST(ShelfBookStateCoverViewTest, AnEditionChangeKeepsTheStateInTheNewColours) {
    ShelfBookStateCoverView overlay(kCoverFrame);
    overlay.setFileState(ShelfFileStateUpdateAvailable);
    overlay.setFileState(ShelfFileStateDownloading);
    EXPECT_EQ(overlay.progressView()->progressLayer()->backgroundColor(), uitest::kPersonalColor);
    {
        // The switch lasts as long as this object: the closing brace ends it, and the last
        // expectation sees the personal colour again.
        const uitest::EditionSwitch enterprise;
        EXPECT_EQ(overlay.progressView()->progressLayer()->backgroundColor(),
                  uitest::kEnterpriseColor);
        // The update mark has to survive the recolouring too; without it the label would read
        // "下载中..." instead.
        EXPECT_EQ(overlay.fileState(), 7);
        EXPECT_EQ(overlay.stateLabel()->text(), QStringLiteral("更新中..."));
        EXPECT_FALSE(overlay.progressView()->isHidden());
    }
    EXPECT_EQ(overlay.progressView()->progressLayer()->backgroundColor(), uitest::kPersonalColor);
}

} // namespace

} // namespace shelfbookstatecoverviewtest
