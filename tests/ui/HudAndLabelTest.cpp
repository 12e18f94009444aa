/*
 * Tests the app's shared messages and dialogs, namely the progress HUD with its paging animation,
 * prompts, alerts and the info dialog, along with label measuring and the popover look. Much of
 * this state is shared by the whole process, so the fixtures and some tests put it back before
 * they end. Delays and fades are driven by advancing test time, in milliseconds, instead of
 * waiting.
 */
#include "platform/components/BlockAlertView.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QVInfoDialog.h"
#include "ui/RXAppearance.h"
#include "ui/RXExtention.h"
#include "ui/RichTextLabelHelper.h"
#include "ui/RichTextLabelLevel.h"
#include "ui/SimpleAlertView.h"
#include "ui/SingleLine.h"
#include "util/SimpleAlert.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>

#include <cmath>

namespace hudandlabeltest {

namespace {

using platform::ProgressHud;

class HudTest : public ::testing::Test {
protected:
    // The HUD is shared between tests, so it is dismissed here and time is moved on for its fade
    // to finish. This runs before the fixture's window is destroyed, so nothing is still being
    // shown in it.
    void TearDown() override {
        RXExtention::dismissPagingAnimation();
        ProgressHud::dismiss();
        uitest::advance(1000);
    }
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
};

// The animation borrows the shared HUD, so dismissing it must not close a message that someone
// else put up. The second show in a row adds no second view, which the count of visible subviews
// in the box confirms.
TEST_F(HudTest, PagingAnimationShowsOnceAndDismissesOnlyItself) {
    // Nothing showing: dismissing leaves another message alone.
    ProgressHud::showWithStatus(QStringLiteral("loading"));
    RXExtention::dismissPagingAnimation();
    uitest::advance(300);
    EXPECT_TRUE(ProgressHud::sharedView()->isShowing());

    RXExtention::showPagingAnimation();
    RXExtention::showPagingAnimation();
    uitest::advance(100);
    ASSERT_TRUE(RXExtention::isShowingPagingAnimation());
    platform::ImageView* animation = RXExtention::pagingAnimationView();
    platform::View* box = ProgressHud::sharedView()->hudView();
    EXPECT_EQ(animation->superview(), box);
    // Hidden subviews are left out, because the HUD's own parts may stay in the box while the
    // animation is shown.
    int shown = 0;
    for (platform::View* view : box->subviews()) {
        shown += view->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(shown, 1) << "one animation and nothing else in the box";
    EXPECT_EQ(animation->animationImages().size(), 9u);
    EXPECT_FALSE(animation->animationImages().front().isNull());
    EXPECT_DOUBLE_EQ(animation->animationDuration(), 0.7);
    EXPECT_EQ(ProgressHud::sharedView()->maskType(), ProgressHud::MaskType::Clear);

    RXExtention::dismissPagingAnimation();
    uitest::advance(1000);
    EXPECT_FALSE(RXExtention::isShowingPagingAnimation());
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_FALSE(ProgressHud::isVisible());

    // The HUD's own messages still carry their text afterwards.
    ProgressHud::showErrorWithStatus(QStringLiteral("failed"));
    EXPECT_EQ(ProgressHud::sharedView()->status(), QStringLiteral("failed"));
    EXPECT_FALSE(ProgressHud::sharedView()->statusLabel()->isHidden());
}

// Each call replaces what the shared HUD shows, with no dismissal in between. The mask is checked
// after the two prompts: None leaves the screen usable, unlike the Clear mask of the paging
// animation.
TEST_F(HudTest, PromptsLetTouchesThrough) {
    RXExtention::showWithPrompt(QStringLiteral("note"));
    EXPECT_EQ(ProgressHud::sharedView()->maskType(), ProgressHud::MaskType::None);
    EXPECT_EQ(ProgressHud::sharedView()->mode(), ProgressHud::Mode::Info);
    RXExtention::showWithPlainPrompt(QStringLiteral("plain"), 2);
    EXPECT_EQ(ProgressHud::sharedView()->mode(), ProgressHud::Mode::Text);
    EXPECT_EQ(ProgressHud::sharedView()->maskType(), ProgressHud::MaskType::None);
    RXExtention::showErrorWithStatusDuration(QStringLiteral("bad"), 9);
    EXPECT_EQ(ProgressHud::sharedView()->mode(), ProgressHud::Mode::Error);
    RXExtention::dismissWithSuccess(QStringLiteral("good"));
    EXPECT_EQ(ProgressHud::sharedView()->mode(), ProgressHud::Mode::Success);
}

// A label line is the font's line height plus the spacing. With a font line of 17 and a target of
// 24, the spacing is 7, the top margin is (17 - 14) / 2 = 1.5, and the bottom margin is 1.5 + 7 =
// 8.5, rounded to 9.
TEST(RichTextLabelHelperTest, HeightsAreWholeLabelLines) {
    platform::RichTextLabel label(QRectF(0, 0, 120, 20));
    label.setNumberOfLines(0);
    const QFont font = platform::systemFont(14);
    const double fontLine = platform::fontLineHeight(font);
    RichTextLabelHelper::setFontAndLineHeight(label, font, fontLine + 7);
    EXPECT_DOUBLE_EQ(label.lineSpacing(), 7);
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::lineHeight(label), fontLine + 7);
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::textTopMargin(label), std::round(fontLine - 14) * 0.5);
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::textBottomMargin(label),
                     std::round(RichTextLabelHelper::textTopMargin(label) + 7));

    // Two lines of text measure 2 x font line + 7 (17, 7 → 41); the label answers two whole
    // label lines (48).
    label.setText(QStringLiteral("first line\nsecond line"));
    const QSizeF fits = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(120, 1000), 0);
    EXPECT_DOUBLE_EQ(fits.height(), 2 * (fontLine + 7));
    // Within the label's own bounds: 20 high holds one line, 200 both.
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::heightToFitWidth(label), fontLine + 7);
    // The label's own height limits how many lines count. At 20 high the answer is one line of 24,
    // more than the label's height; at 200 both lines fit and give 48.
    label.setFrame(QRectF(0, 0, 120, 200));
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::heightToFitWidth(label), 2 * (fontLine + 7));
    // A limit of one line.
    EXPECT_DOUBLE_EQ(RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                         label, QSizeF(120, 1000), 1)
                         .height(),
                     fontLine + 7);
    // This variant resizes the label itself: the frame keeps its origin, takes the full width of
    // 100 rather than the text's width, and gets the height of two lines.
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(label, QSizeF(100, 1000), 0);
    EXPECT_EQ(label.frame(), QRectF(0, 0, 100, 2 * (fontLine + 7)));

    RichTextLabelHelper::updateTextColor(label, Qt::red);
    EXPECT_EQ(label.textColor(), QColor(Qt::red));
    EXPECT_EQ(RichTextLabelHelper::hp_string(label), QStringLiteral("first line\nsecond line"));
}

// A negative level leaves the label as it was. The others set a font and a target line height,
// stored as spacing: level 2 asks for 24, so the spacing is 24 less the font's line height. The
// device is looked at when the level is applied, so a label set up earlier needs another call.
TEST(RichTextLabelHelperTest, CatalogueLevels) {
    platform::RichTextLabel label;
    const QFont before = label.font();
    RichTextLabelLevel::setupLevelAttributes(label, -1);
    EXPECT_EQ(label.font(), before);
    RichTextLabelLevel::setupLevelAttributes(label, 2);
    EXPECT_EQ(label.font(), platform::systemFont(16));
    EXPECT_DOUBLE_EQ(label.lineSpacing(), 24 - platform::fontLineHeight(platform::systemFont(16)));
    RichTextLabelLevel::setupLevelAttributes(label, 0);
    EXPECT_EQ(label.font(), platform::boldSystemFont(16));
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    RichTextLabelLevel::setupLevelAttributes(label, 1);
    EXPECT_EQ(label.font(), platform::systemFont(18));
    EXPECT_DOUBLE_EQ(label.lineSpacing(), 26 - platform::fontLineHeight(platform::systemFont(18)));
}

// The margin is half of what the line height adds to the font size. If the line height were 28 for
// size 20, the margin would be 4 and a label asked for at y 50 would start at 46, which puts the
// glyphs at 50. The given height of 999 is ignored in favour of one line.
TEST(RichTextLabelHelperTest, OneLineLabelsArePlacedByTheirGlyphs) {
    const QFont font = platform::systemFont(20);
    const double margin = (platform::fontLineHeight(font) - 20) * 0.5;
    EXPECT_DOUBLE_EQ(ChineseTextMargin::zhTextMargin(font), margin);
    const auto label = SingleLine::initWithFrameFont(QRectF(10, 50, 80, 999), font);
    EXPECT_EQ(label->frame(), QRectF(10, 50 - margin, 80, platform::fontLineHeight(font)));
    EXPECT_EQ(label->numberOfLines(), 1);
    label->setText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(SingleLine::widthThatFitFont(*label),
                     QFontMetricsF(font).horizontalAdvance(QStringLiteral("abc")));
}

TEST(PopoverLookTest, EveryPopoverTakesTheAppsLook) {
    // The default look is shared by the whole process and reached by reference. It is copied first
    // and put back before the checks, so no failing check can leave the changed look to later
    // tests.
    const platform::PopoverAppearance saved = platform::PopoverPresenter::defaultAppearance();
    RXAppearance::setupDefaultPopoverAppearance();
    const platform::PopoverAppearance look = platform::PopoverPresenter::defaultAppearance();
    platform::PopoverPresenter::defaultAppearance() = saved;
    EXPECT_EQ(look.outerStrokeColor, QColor(242, 242, 242));
    EXPECT_EQ(look.fillTopColor, QColor(252, 252, 252));
    EXPECT_EQ(look.fillBottomColor, QColor(252, 252, 252));
    EXPECT_NEAR(look.outerShadowColor.alphaF(), 0.2, 0.01);
    EXPECT_EQ(look.outerShadowBlurRadius, 2);
    EXPECT_EQ(look.outerShadowOffset, QSizeF(0, 2));
    EXPECT_EQ(look.outerCornerRadius, 5);
    EXPECT_EQ(look.innerCornerRadius, 0);
    EXPECT_EQ(look.arrowBase, 25);
    EXPECT_EQ(look.arrowHeight, 13);
    EXPECT_EQ(look.contentInsets, platform::EdgeInsets::uniform(10));
}

// The first alert also installs the presenter that the plain alerts go through, so the order of
// the two halves matters. The presenter is static state and is removed at the end; otherwise later
// tests would get this kind of alert too.
TEST(SimpleAlertViewTest, OneButtonAlertInTheClosureDialog) {
    auto window = uitest::keyWindow();
    SimpleAlertView::alertWithMessage(QStringLiteral("message"));
    platform::BlockAlertView* alert = uitest::shownAlert(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QString::fromUtf8("提示"));
    EXPECT_EQ(alert->message(), QStringLiteral("message"));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QString::fromUtf8("确定"));
    alert->dismissWithClickedButtonIndex(0, false);

    // The helpers' plain alerts now show the same way, until the presenter is taken away.
    SimpleAlert::show(QString(), QStringLiteral("plain"), QString());
    int alerts = 0;
    for (platform::View* view : window->subviews()) {
        alerts += qobject_cast<platform::BlockAlertView*>(view) != nullptr ? 1 : 0;
    }
    EXPECT_GE(alerts, 1);
    SimpleAlert::setPresenter({});
    uitest::advance(1000);
}

class InfoDialogTest : public ::testing::Test {
protected:
    // The dialog is a single shared instance that outlives the test and sits in the fixture's
    // window, so it is hidden while that window still exists.
    void TearDown() override {
        QVInfoDialog::sharedInstance().hide();
        testsupport::processEvents();
    }
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
};

// The box is 260 by 100 and centred in the window. With a spinner, spinner and text are stacked at
// y 40 and 70; without one, the text sits in the middle at y 50.
TEST_F(InfoDialogTest, ASecondShowIsIgnoredAndHidingHidesTheSpinner) {
    QVInfoDialog& dialog = QVInfoDialog::sharedInstance();
    dialog.showDialogWithInfoSecondIndicator(QStringLiteral("first"), 2, true);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(dialog.superview(), window.get());
    EXPECT_FALSE(dialog.loadingView()->isHidden());
    EXPECT_EQ(dialog.loadingView()->center(), QPointF(130, 40));
    EXPECT_EQ(dialog.infoLabel()->center(), QPointF(130, 70));
    EXPECT_EQ(dialog.blackView()->frame().size(), QSizeF(260, 100));
    EXPECT_EQ(dialog.blackView()->frame().topLeft(),
              QPointF((window->bounds().width() - 260) / 2, (window->bounds().height() - 100) / 2));

    // While the dialog shows, another show changes neither text nor duration: it still closes
    // after the first call's 2 seconds, not after 5. Changing the text of a shown dialog takes
    // setInfo.
    dialog.showDialogWithInfoSecondIndicator(QStringLiteral("second"), 5, false);
    EXPECT_EQ(dialog.infoLabel()->text(), QStringLiteral("first"));
    dialog.setInfo(QStringLiteral("changed"));
    EXPECT_EQ(dialog.infoLabel()->text(), QStringLiteral("changed"));

    uitest::advance(2000);
    EXPECT_FALSE(dialog.isShowing());
    EXPECT_EQ(dialog.superview(), nullptr);

    dialog.showDialogWithInfoSecondIndicator(QStringLiteral("third"), 0, false);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(dialog.infoLabel()->text(), QStringLiteral("third"));
    EXPECT_TRUE(dialog.loadingView()->isHidden()) << "hiding the dialog hid the spinner";
    EXPECT_EQ(dialog.infoLabel()->center(), QPointF(130, 50));
    uitest::advance(60'000);
    EXPECT_TRUE(dialog.isShowing()) << "0 seconds stays until hidden";
    dialog.hide();
    EXPECT_FALSE(dialog.isShowing());
}

} // namespace

} // namespace hudandlabeltest
