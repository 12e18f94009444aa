/*
 * Checks how ResultSectionView places its icon, title, description and two buttons for different
 * sizes, devices and layout flags, and how ErrorView uses the same parts to offer a reload.
 * Setters change content and visibility, while frames are read after a layout pass, so the layout
 * tests call relayout() first. The ErrorView tests follow the exchange between the red button and
 * the delegate: a tap asks the delegate, its answer can disable the button, and a new error text
 * enables it again.
 */
#include "ui/ResultSectionView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ErrorView.h"

#include <gtest/gtest.h>

namespace resultsectionviewtest {

namespace {

using platform::DeviceProfile;

// Marks the layout as stale and then runs it at once, so frames can be read without a window or an
// event loop.
void relayout(platform::View& view) {
    view.setNeedsLayout();
    view.layoutIfNeeded();
}

class Target : public QObject {
public:
    int taps = 0;
    void onTap() { ++taps; }
};

TEST(ResultSectionViewTest, NewViewShowsOnlyTheIcon) {
    ResultSectionView view(QRectF(0, 0, 320, 500));
    relayout(view);
    EXPECT_FALSE(view.iconView()->isHidden());
    EXPECT_TRUE(view.titleLb()->isHidden());
    EXPECT_TRUE(view.descriptionLb()->isHidden());
    EXPECT_TRUE(view.greenBtn()->isHidden());
    EXPECT_TRUE(view.redBtn()->isHidden());
    // In a width of 320 the icon keeps 36 points free on each side: 320 - 2 * 36 = 248.
    EXPECT_EQ(view.iconView()->frame(), QRectF(36, 64, 248, 128));
    EXPECT_EQ(view.greenBtn()->tintColor(), QColor(119, 178, 36));
    EXPECT_EQ(view.redBtn()->tintColor(), uitest::kPersonalColor);
    // The red button follows the edition on a view that already exists, with no new layout pass.
    uitest::EditionSwitch enterprise;
    EXPECT_EQ(view.redBtn()->tintColor(), uitest::kEnterpriseColor);
}

TEST(ResultSectionViewTest, LittleTitleMovesUpIntoTheTitlesPlace) {
    ResultSectionView view(QRectF(0, 0, 320, 500));
    view.setTitle(QStringLiteral("暂无书籍"), QStringLiteral("快去书城选购吧"));
    relayout(view);
    const QRectF title = view.titleLb()->frame();
    // The title starts where the icon ends, at 64 + 128 = 192, with margins of 32 on each side.
    // The description follows 8 below it, at 192 + 18 + 8 = 218, and moves up to 192 once the
    // title is hidden.
    EXPECT_EQ(title, QRectF(32, 64 + 128, 256, 18));
    EXPECT_DOUBLE_EQ(view.descriptionLb()->frame().top(), title.bottom() + 8);
    view.setLittleTitle(QStringLiteral("\n您的已购列表暂无书籍，快去书城选购吧"));
    relayout(view);
    EXPECT_TRUE(view.titleLb()->isHidden());
    EXPECT_FALSE(view.descriptionLb()->isHidden());
    EXPECT_DOUBLE_EQ(view.descriptionLb()->frame().top(), title.top());
    EXPECT_DOUBLE_EQ(view.descriptionLb()->frame().width(), 256);
}

TEST(ResultSectionViewTest, ButtonsByIdiom) {
    struct Case {
        const char* device;
        qreal width;
        qreal height;
        qreal buttonWidth;
        qreal bottom;
        qreal gap;
    };
    // On the phone the red button sits at x = (320 - 256) / 2 = 32 and y = 500 - 48 - 44 = 408,
    // and the green one ends 16 above it, at 392. The two tablet rows differ in view width alone
    // and show that the button stays 368 wide and is centred.
    const Case cases[] = {{"phone", 320, 500, 256, 48, 16},
                          {"tablet", 600, 900, 368, 72, 24},
                          {"tablet", 1000, 900, 368, 72, 24}};
    for (const Case& c : cases) {
        // Declared before the view, so the view is built, laid out and destroyed under the named
        // device.
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        ResultSectionView view(QRectF(0, 0, c.width, c.height));
        Target target;
        view.setRedBtnTitle(QStringLiteral("去书城"), &target, &Target::onTap);
        view.setGreenBtnTitle(QStringLiteral("去书城搜索"), &target, &Target::onTap);
        relayout(view);
        const QRectF red = view.redBtn()->frame();
        const QRectF green = view.greenBtn()->frame();
        EXPECT_EQ(
            red, QRectF((c.width - c.buttonWidth) / 2, c.height - c.bottom - 44, c.buttonWidth, 44))
            << c.device << c.width;
        EXPECT_DOUBLE_EQ(green.bottom(), red.top() - c.gap);
        EXPECT_FALSE(view.redBtn()->isHidden());
        // Sends the action straight to the control, without a touch. The target is new in each
        // round, so one tap is the full count.
        view.redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        EXPECT_EQ(target.taps, 1);
    }
}

TEST(ResultSectionViewTest, CompactAndModalIconTops) {
    // The modal flag fixes the icon top at 32 whether the layout is compact or not. The red button
    // ignores that flag and follows the compact one: 400 - 105 - 44 = 251 against 400 - 48 - 44 =
    // 308.
    struct Case {
        bool compact;
        bool modal;
        qreal iconTop;
        qreal redTop;
    };
    // Compact in 400 points: B = (400 - 128 - 44 - 18) / 2 = 105, icon top 105 - 24.
    const Case cases[] = {
        {true, false, 81, 400 - 105 - 44},
        {false, false, 64, 400 - 48 - 44},
        {true, true, 32, 400 - 105 - 44},
        {false, true, 32, 400 - 48 - 44},
    };
    for (const Case& c : cases) {
        ResultSectionView view(QRectF(0, 0, 320, 400));
        view.setCompactLayout(c.compact);
        view.setIsModalForIpad(c.modal);
        relayout(view);
        EXPECT_DOUBLE_EQ(view.iconView()->frame().top(), c.iconTop) << c.compact << c.modal;
        // The button has no title here and so is hidden, but it still gets its frame.
        EXPECT_DOUBLE_EQ(view.redBtn()->frame().top(), c.redTop);
    }
}

TEST(ResultSectionViewTest, LongDescriptionIsCutAt128Points) {
    ResultSectionView view(QRectF(0, 0, 320, 800));
    view.setLittleTitle(QString(QStringLiteral("这是一段很长的说明文字。")).repeated(60));
    relayout(view);
    EXPECT_DOUBLE_EQ(view.descriptionLb()->frame().height(), 128);
    // A short text after the long one checks that the height is measured anew and does not stay at
    // the 128 limit.
    view.setLittleTitle(QStringLiteral("短"));
    relayout(view);
    EXPECT_LT(view.descriptionLb()->frame().height(), 40);
}

class Reloader : public QObject, public ErrorViewDelegate {
public:
    int reloads = 0;
    // Returning true tells the view that a reload has begun, and the view then disables its
    // button.
    bool onErrorViewWillReload(ErrorView*) override {
        ++reloads;
        return true;
    }
};

// Overrides nothing, so the view gets the interface's default answer, which leaves the button
// enabled.
class Indifferent : public QObject, public ErrorViewDelegate {};

TEST(ErrorViewTest, ReloadDisabledUntilTheNextErrorText) {
    ErrorView view(QRectF(0, 0, 320, 500));
    EXPECT_FALSE(view.redBtn()->isHidden());
    EXPECT_EQ(view.redBtn()->titleForState(platform::Control::StateNormal),
              QStringLiteral("重新加载"));
    EXPECT_FALSE(view.iconView()->image().isNull());
    EXPECT_EQ(view.backgroundColor(), QColor(242, 242, 242));
    // The reload button starts out grey, not in the edition's colour.
    EXPECT_EQ(view.redBtn()->tintColor(), QColor(165, 165, 165));

    Reloader reloader;
    view.setDelegate(&reloader);
    auto window = uitest::keyWindow();
    // The window treats a subview as its own, but this one lives on the stack. It has to be taken
    // out again before the window is destroyed.
    window->addSubview(&view);
    view.setNeedsLayout();
    // Injected taps go through the window, so the button needs its final frame before the first
    // one.
    window->layoutIfNeeded();
    platform::EventInjector touches(window.get());
    touches.tapView(view.redBtn());
    EXPECT_EQ(reloader.reloads, 1);
    EXPECT_FALSE(view.redBtn()->isEnabled());
    touches.tapView(view.redBtn());
    EXPECT_EQ(reloader.reloads, 1) << "a disabled button starts no second load";

    // A new error text ends the waiting state: the button works again, and the text goes into the
    // description while the title stays hidden.
    view.setErrorDesc(QStringLiteral("亲,网络不给力,请稍后重试"));
    EXPECT_TRUE(view.redBtn()->isEnabled());
    EXPECT_FALSE(view.redBtn()->isHidden());
    EXPECT_TRUE(view.titleLb()->isHidden());
    EXPECT_EQ(view.descriptionLb()->text(), QStringLiteral("亲,网络不给力,请稍后重试"));
    touches.tapView(view.redBtn());
    EXPECT_EQ(reloader.reloads, 2);
    // Gives up the returned pointer without deleting it, because the view is a local variable.
    view.takeFromSuperview().release();
}

TEST(ErrorViewTest, WithoutAReloadingDelegateTheButtonStaysEnabled) {
    ErrorView view(QRectF(0, 0, 320, 500));
    view.redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(view.redBtn()->isEnabled()) << "no delegate";
    Indifferent indifferent;
    view.setDelegate(&indifferent);
    view.redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(view.redBtn()->isEnabled());
    {
        // The delegate dies while it is still set. The view does not own it and must report null
        // afterwards, so that a later tap calls nothing.
        Reloader gone;
        view.setDelegate(&gone);
    }
    EXPECT_EQ(view.delegate(), nullptr);
    view.redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(view.redBtn()->isEnabled());
}

TEST(ErrorViewTest, ReloadButtonTakesTheThemeColourAtTheNextSwitch) {
    ErrorView view(QRectF(0, 0, 320, 500));
    // The grey from construction lasts until an edition switch, which gives the button the theme
    // colour.
    uitest::EditionSwitch enterprise;
    EXPECT_EQ(view.redBtn()->tintColor(), uitest::kEnterpriseColor);
}

} // namespace

} // namespace resultsectionviewtest
