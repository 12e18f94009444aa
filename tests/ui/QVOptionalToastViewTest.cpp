/*
 * Checks the title, message and custom-view dialogs: first their layout, then showing, button and
 * background taps, closure actions and the guard on the delegate. The factory picks the kind from
 * its arguments and lays out the box at once, so layout tests need no window. Expected frames are
 * built from the view's own text measurement plus fixed distances, which keeps them independent of
 * the font. In the interaction tests keyWindow() comes before showing, and advance() lets a
 * dismissal finish before the superview is checked.
 */
#include "platform/views/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"
#include "platform/views/TextView.h"
#include "tests/ui/ToastTestSupport.h"

#include <gtest/gtest.h>

namespace qvoptionaltoastviewtest {

namespace {

using namespace toasttest;
using platform::Label;

const QString kTitle = QStringLiteral("提示");
// Long enough to wrap at the title's width of 240, which the test asserts before relying on it.
const QString kLongTitle =
    QStringLiteral("当前不是最新版本，是否去升级？新版本修复了阅读器的若干问题并改进了书架");
const QString kMessage = QStringLiteral("当前不是最新版本，是否去升级？");

// Measures at 240, the title's width in the 272-wide box with 16 at each side, using the same
// function as the view.
qreal titleHeight(const QString& title, qreal size) {
    return QVOptionalToastView::heightForString(title, platform::systemFont(size), 240);
}

// For dialogs that never reach a window and so would otherwise have no owner to delete them.
std::unique_ptr<QVOptionalToastView> own(QVOptionalToastView* toast) {
    return std::unique_ptr<QVOptionalToastView>(toast);
}

// ---- Layout of the plain kinds ----

TEST(QVOptionalToastViewTest, KindOneTitleSizeDecidesFontAlignmentAndSeparator) {
    struct Case {
        QString title;
        qreal fontSize;
        qreal y;
        platform::TextAlignment alignment;
    };
    const Case cases[] = {
        {kTitle, 17, 30, platform::TextAlignment::Center},
        {kLongTitle, 16, 25, platform::TextAlignment::Left},
    };
    const qreal oneLine = std::ceil(platform::fontLineHeight(platform::systemFont(17)));
    // These two checks guard the cases: if the long title fitted on one line, its smaller font and
    // left alignment could not be expected.
    ASSERT_EQ(titleHeight(kTitle, 17), oneLine);
    ASSERT_GT(titleHeight(kLongTitle, 17), oneLine) << "the long title needs two lines";
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        auto toast = own(QVBaseToastView::toastViewOptionWithTitle(
            c.title, &delegate, QStringLiteral("取消"), QStringLiteral("去升级")));
        EXPECT_EQ(toast->toastType(), 1);
        const Label* title = toast->titleLabel();
        // Whether the title wraps is judged at size 17, but the long title is drawn at 16, so its
        // height is measured again at the size of the case.
        const qreal h = titleHeight(c.title, c.fontSize);
        EXPECT_EQ(title->frame(), QRectF(16, c.y, 240, h)) << c.title.toStdString();
        EXPECT_EQ(platform::fontSize(title->font()), c.fontSize);
        EXPECT_EQ(title->textAlignment(), c.alignment);
        EXPECT_EQ(title->text(), c.title);
        // Equal space above and below the title. A height of 21 at y 30 gives a line at 81,
        // buttons at 97 and a box of 97 + 40 + 15 = 152.
        const qreal lineY = up(c.y + h + c.y);
        EXPECT_EQ(toast->separatorLine()->frame(), QRectF(12, lineY, 248, 1))
            << "as far below the title as the title lies below the top";
        const qreal buttonY = up(lineY + 1 + 15);
        EXPECT_EQ(toast->cancelButton()->frame(), QRectF(12, buttonY, 117, 40));
        EXPECT_EQ(toast->doneButton()->frame(), QRectF(143, buttonY, 117, 40));
        EXPECT_EQ(toast->contentView()->frame().size(), QSizeF(272, up(buttonY + 40 + 15)));
    }
}

TEST(QVOptionalToastViewTest, BoxHeightsAndDoneFramesOfTheOneButtonKinds) {
    RecordingDelegate delegate;
    const qreal h17 = titleHeight(kTitle, 17);
    // These kinds start the title at 29, whereas the two-button kind without a message uses 30 or
    // 25.
    const qreal titleBottom = 29 + h17;

    auto three =
        own(QVBaseToastView::toastViewOptionWithTitle(kTitle, &delegate, QStringLiteral("知道了")));
    EXPECT_EQ(three->toastType(), 3);
    // The offsets all count from the title's bottom: line at 28, button at 44.5, box end at 100.5.
    // That leaves 16 under the 40-high button.
    EXPECT_EQ(three->contentView()->frame().height(), up(titleBottom + 100.5));
    EXPECT_EQ(three->doneButton()->frame(), QRectF(12, up(titleBottom + 44.5), 248, 40));
    EXPECT_EQ(three->cancelButton()->frame(), QRectF()) << "cancel keeps its zero frame";
    EXPECT_EQ(three->separatorLine()->frame().y(), up(titleBottom + 28));
    // The lone button of this kind is grey, while the kind with a message below has a white title.
    EXPECT_EQ(three->doneButton()->currentTitleColor(), QColor(0x68, 0x68, 0x68));

    auto five = own(QVBaseToastView::toastViewOptionWithTitle(kTitle, kMessage, &delegate,
                                                              QStringLiteral("知道了")));
    const qreal h = QVOptionalToastView::heightForString(kMessage, platform::systemFont(14), 240);
    // The message view is 20 taller than its text. It is also wider than the 240 used for
    // measuring: 252 with 10 at each side.
    const QRectF message(10, up(titleBottom + 7), 252, 20 + h);
    EXPECT_EQ(five->subTitleLabel()->frame(), message);
    // The 20 of padding is taken off again, so the button keeps its distance from the text and not
    // from the padded view. With the message ending at 94, the button starts at 94 + 44.5 - 20 =
    // 118.5.
    EXPECT_EQ(five->doneButton()->frame(), QRectF(12, up(message.bottom() + 44.5 - 20), 248, 40));
    EXPECT_EQ(five->contentView()->frame().height(), up(message.bottom() + 100.5 - 20));
    EXPECT_EQ(platform::fontSize(five->doneButton()->titleLabel()->font()), 15);
    EXPECT_EQ(five->doneButton()->currentTitleColor(), QColor(Qt::white));
}

TEST(QVOptionalToastViewTest, KindSixMessagePadsScrollsAndShrinksWhenEmpty) {
    RecordingDelegate delegate;
    const qreal titleBottom = 29 + titleHeight(kTitle, 17);
    // Borrows the delegate by reference; it is declared first and so outlives the dialogs made
    // here.
    const auto make = [&](const QString& message) {
        return own(QVBaseToastView::toastViewOptionWithTitle(
            kTitle, message, &delegate, QStringLiteral("取消"), QStringLiteral("确定")));
    };

    auto empty = make(QString());
    const qreal messageTop = up(titleBottom + 7);
    // An empty message gets no padding either, so its height is 0 and not 20.
    EXPECT_EQ(empty->subTitleLabel()->frame(), QRectF(10, messageTop, 252, 0));
    // Without padding there is nothing to subtract: the line lies a full 28 below the message top,
    // where a filled message uses 28 - 20.
    const qreal unpaddedLine = up(messageTop + 28);
    EXPECT_EQ(empty->separatorLine()->frame().y(), unpaddedLine);
    EXPECT_EQ(empty->contentView()->frame().height(), up(messageTop + 100.5));

    // A message of 500 points shows 200 of them plus the pad and scrolls the rest.
    QString tall;
    // Grows the text phrase by phrase until it measures at least 500, so the test needs no
    // knowledge of how many lines that takes.
    while (QVOptionalToastView::heightForString(tall, platform::systemFont(14), 240) < 500) {
        tall += QStringLiteral("这是一段很长的说明文字，");
    }
    auto scrolling = make(tall);
    const QRectF message = scrolling->subTitleLabel()->frame();
    // 200 of visible text plus 20 of padding; the content is larger than the frame, which is what
    // makes it scroll.
    EXPECT_EQ(message.height(), 220);
    EXPECT_EQ(scrolling->subTitleLabel()->textAlignment(), platform::TextAlignment::Left);
    EXPECT_GT(scrolling->subTitleLabel()->contentSize().height(), message.height());
    EXPECT_EQ(scrolling->separatorLine()->frame().y(), up(message.bottom() + 28 - 20));
    const qreal buttons = up(message.bottom() + 44.5 - 20);
    EXPECT_EQ(scrolling->cancelButton()->frame(), QRectF(12, buttons, 117, 40));
    EXPECT_EQ(scrolling->doneButton()->frame(), QRectF(143, buttons, 117, 40));

    auto oneLine = make(QStringLiteral("短"));
    // Only a message on a single line is centred; the wrapping one above is aligned left.
    EXPECT_EQ(oneLine->subTitleLabel()->textAlignment(), platform::TextAlignment::Center);
}

// A button without a title shrinks to zero width and the other takes the whole row. When both
// titles are missing neither gives way, and the two normal slots stay.
TEST(QVOptionalToastViewTest, ButtonFramesPerMissingTitle) {
    struct Case {
        QString cancel;
        QString done;
        QRectF cancelFrame; // x, width (y filled below)
        QRectF doneFrame;
    };
    const QString c = QStringLiteral("取消");
    const QString d = QStringLiteral("确定");
    // Kind 1 slots (x 12 / 143, 117 wide, whole row 12 and 248).
    const Case kindOne[] = {
        {c, d, {12, 0, 117, 40}, {143, 0, 117, 40}},
        {c, QString(), {12, 0, 248, 40}, {0, 0, 0, 40}},
        {QString(), d, {0, 0, 0, 40}, {12, 0, 248, 40}},
        {QString(), QString(), {12, 0, 117, 40}, {143, 0, 117, 40}},
    };
    RecordingDelegate delegate;
    for (const Case& k : kindOne) {
        auto toast =
            own(QVBaseToastView::toastViewOptionWithTitle(kTitle, &delegate, k.cancel, k.done));
        // The case frames hold y as 0 and are moved down by the real row position. The done button
        // can supply it in each case, since it keeps its y even at zero width.
        const qreal y = toast->doneButton()->frame().y();
        EXPECT_EQ(toast->cancelButton()->frame(), k.cancelFrame.translated(0, y));
        EXPECT_EQ(toast->doneButton()->frame(), k.doneFrame.translated(0, y));
        EXPECT_EQ(toast->cancelButton()->currentTitle(), k.cancel);
    }
    // Kind 10 slots (x 13 / 143, 116 wide, whole row 13 and 246).
    const Case kindTen[] = {
        {c, d, {13, 0, 116, 40}, {143, 0, 116, 40}},
        {c, QString(), {13, 0, 246, 40}, {0, 0, 0, 40}},
        {QString(), d, {0, 0, 0, 40}, {13, 0, 246, 40}},
    };
    for (const Case& k : kindTen) {
        auto toast = own(QVBaseToastView::toastViewOptionCustomViewWithTitle(
            kTitle, kMessage, nullptr, &delegate, k.cancel, k.done));
        const qreal y = toast->doneButton()->frame().y();
        EXPECT_EQ(toast->cancelButton()->frame(), k.cancelFrame.translated(0, y));
        EXPECT_EQ(toast->doneButton()->frame(), k.doneFrame.translated(0, y));
        // The box closes 15 below the 40-high buttons, whichever of them is showing.
        EXPECT_EQ(toast->contentView()->frame().height(), up(y + 40 + 15));
    }
}

TEST(QVOptionalToastViewTest, KindTenClipsATallCustomViewToTheScreen) {
    RecordingDelegate delegate;
    // Far taller than the screen and narrower than its slot, so both the height limit and the
    // stretching to 238 are exercised.
    auto* custom = new platform::View(QRectF(0, 0, 100, 2000));
    auto toast = own(QVBaseToastView::toastViewOptionCustomViewWithTitle(
        kTitle, kMessage, custom, &delegate, QStringLiteral("取消"), QStringLiteral("确定")));
    const QRectF title = toast->titleLabel()->frame();
    EXPECT_EQ(title.y(), 25);
    EXPECT_EQ(platform::fontSize(toast->titleLabel()->font()), 20);
    const QRectF message = toast->subTitleLabel()->frame();
    EXPECT_EQ(message.y(), up(title.bottom() + 17));
    EXPECT_EQ(message.x(), 11);
    const qreal top = up(message.bottom() + 14);
    // The custom view gets the screen height less 160 and less everything above it. On a screen of
    // 568 with top at 120 that would be 568 - 160 - 120 = 288.
    const qreal height = platform::Screen::mainScreen().bounds().height() - 160 - top;
    // The dialog wraps the custom view in a container of its own, reachable only as its superview.
    platform::View* container = custom->superview();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->frame(), QRectF(17, top, 238, height));
    EXPECT_TRUE(container->clipsToBounds());
    // The view is resized to the container, losing its own 100 x 2000, so clipping alone does not
    // decide what it shows.
    EXPECT_EQ(custom->frame(), QRectF(0, 0, 238, height));
    EXPECT_EQ(toast->separatorLine()->frame(),
              QRectF(13, up(container->frame().bottom() + 16), 246, 1));

    // With neither text nor custom view, the title moves up to 1 and the line follows 12 below the
    // empty message.
    auto untitled = own(QVBaseToastView::toastViewOptionCustomViewWithTitle(
        QString(), QString(), nullptr, &delegate, QString(), QStringLiteral("确定")));
    EXPECT_EQ(untitled->titleLabel()->frame().y(), 1);
    EXPECT_EQ(untitled->separatorLine()->frame().y(),
              up(untitled->subTitleLabel()->frame().bottom() + 12));
}

TEST(QVOptionalToastViewTest, SettersChangeTitlesAndEnabling) {
    RecordingDelegate delegate;
    auto toast = own(QVBaseToastView::toastViewOptionWithTitle(
        kTitle, &delegate, QStringLiteral("取消"), QStringLiteral("确定")));
    // Calls go through the base class, as callers holding only a QVBaseToastView would make them,
    // and must still reach the option dialog.
    QVBaseToastView* base = toast.get();
    base->setDoneButtonTitle(QStringLiteral("好"), platform::Control::StateNormal);
    base->setCancelButtonTitle(QStringLiteral("不"), platform::Control::StateNormal);
    base->setDoneButtonEnabled(false);
    EXPECT_EQ(toast->doneButton()->currentTitle(), QStringLiteral("好"));
    // The stored title has to follow the button's, or the two would disagree after a change.
    EXPECT_EQ(toast->doneTitle(), QStringLiteral("好"));
    EXPECT_EQ(toast->cancelButton()->currentTitle(), QStringLiteral("不"));
    EXPECT_FALSE(toast->doneButton()->isEnabled());
    // Disabling also switches the title to the light grey of the disabled state.
    EXPECT_EQ(toast->doneButton()->currentTitleColor(), QColor(0xbf, 0xbf, 0xbf));
    base->setCancelButtonEnabled(false);
    EXPECT_FALSE(toast->cancelButton()->isEnabled());

    // A receiver that is no option dialog ignores every operation.
    class Other : public QVBaseToastView {};
    Other other;
    other.show();
    other.dismiss(true);
    other.setDoneButtonEnabled(false);
    EXPECT_EQ(other.superview(), nullptr);
}

// ---- Showing, buttons and the background ----

TEST(QVOptionalToastViewTest, ShowCentresTheBoxInTheKeyWindowAndDoneDismisses) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, kMessage, &delegate, QStringLiteral("取消"), QStringLiteral("确定"));
    showNow(toast);
    EXPECT_EQ(toast->superview(), window.get());
    EXPECT_EQ(toast->frame(), window->bounds());
    // The tolerance allows for a colour channel kept in whole steps; 166 / 255, for example, is
    // 0.651.
    EXPECT_NEAR(toast->backgroundColor().alphaF(), 0.65, 0.01);
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    // The centre is taken from the application frame, so its x and y are added to the halves. It
    // need not be the centre of the window.
    EXPECT_EQ(onScreen(toast->contentView()).center(),
              QPointF(app.x() + up(app.width() / 2), app.y() + up(app.height() / 2)));
    EXPECT_EQ(toast->alpha(), 1);

    tap(window.get(), toast->doneButton());
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("finish")});
    // The dialog is still alive here, as its dismissal is under way but not finished. A second
    // dismissal must neither restart it nor report anything again.
    toast->dismiss(true); // ignored: the button already dismisses
    advance(300);
    EXPECT_TRUE(!toast || toast->superview() == nullptr);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("finish")});
}

TEST(QVOptionalToastViewTest, WithoutAWindowShowDoesNothing) {
    RecordingDelegate delegate;
    auto toast =
        own(QVBaseToastView::toastViewOptionWithTitle(kTitle, &delegate, QStringLiteral("确定")));
    // No key window was created, so there is nothing to attach to. The call returns quietly and
    // the unique_ptr remains the owner.
    toast->show();
    EXPECT_EQ(toast->superview(), nullptr);
}

TEST(QVOptionalToastViewTest, BackgroundTapReportsOnceAndInsideTheBoxNothing) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, kMessage, &delegate, QStringLiteral("取消"), QStringLiteral("确定"));
    showNow(toast);
    const QRectF box = onScreen(toast->contentView());
    // 8 below the box's top edge is above the title, so the tap hits the bare box and not a label
    // or button.
    platform::EventInjector(window.get()).tap(QPointF(box.center().x(), box.top() + 8));
    advance(400);
    EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(u',').toStdString();
    platform::EventInjector(window.get()).tap(QPointF(20, 20));
    advance(400);
    // The tap is only reported. Closing on a background touch is left to the delegate, and this
    // one just records.
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("background")});
    EXPECT_EQ(toast->superview(), window.get()) << "the dialog stays";
}

// ---- Closure dialogs ----

TEST(QVOptionalToastViewTest, ClosureCancelAloneRunsOnceThenDismisses) {
    auto window = keyWindow();
    int cancels = 0;
    bool onScreenWhenRun = false;
    // Declared before it is assigned, because the closure below captures it by reference and reads
    // it when the tap comes.
    QPointer<QVOptionalToastView> toast;
    toast = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, kMessage,
        QVToastButtonItem{QStringLiteral("取消"),
                          [&] {
                              ++cancels;
                              // Records whether the dialog was still attached when the action ran,
                              // which fixes the order: action first, dismissal after.
                              onScreenWhenRun = toast && toast->superview() != nullptr;
                          }},
        std::nullopt);
    ASSERT_NE(toast->delegateWrapper(), nullptr);
    showNow(toast);
    // An absent done item acts like a missing title: cancel gets the full 248 and done shrinks to
    // zero width.
    EXPECT_EQ(toast->cancelButton()->frame().width(), 248) << "the cancel button spans the row";
    EXPECT_EQ(toast->doneButton()->frame().width(), 0);

    tap(window.get(), toast->cancelButton());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(onScreenWhenRun) << "the action runs before the dismissal";
    advance(400);
    EXPECT_TRUE(!toast || toast->superview() == nullptr);
    // Counted again after the dismissal has finished, so closing must not run the action a second
    // time.
    EXPECT_EQ(cancels, 1);
}

TEST(QVOptionalToastViewTest, ClosureBackgroundTapRunsNothingAndLeavesTheDialog) {
    auto window = keyWindow();
    QStringList ran;
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, QVToastButtonItem{QStringLiteral("取消"), [&] { ran << "cancel"; }},
        QVToastButtonItem{QStringLiteral("确定"), [&] { ran << "done"; }});
    EXPECT_EQ(toast->toastType(), 1);
    showNow(toast);
    // Closure dialogs have no closure for the background, so the tap ends without any action and
    // the dialog stays.
    platform::EventInjector(window.get()).tap(QPointF(10, 10));
    advance(400);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(toast->superview(), window.get());
}

// Both dialogs are created before either is shown. If they shared one wrapper, the second could
// overwrite the first one's action, and the recorded order would reveal it.
TEST(QVOptionalToastViewTest, TwoClosureDialogsKeepTheirOwnActions) {
    auto window = keyWindow();
    QStringList ran;
    QPointer<QVOptionalToastView> first = QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("一"), kMessage, std::nullopt,
        QVToastButtonItem{QStringLiteral("确定"), [&] { ran << "first"; }});
    QPointer<QVOptionalToastView> second = QVBaseToastView::toastViewOptionWithTitle(
        QStringLiteral("二"), QVToastButtonItem{QStringLiteral("好"), [&] { ran << "second"; }});
    // Having a message makes this the two-button kind even though cancel is absent; a title with a
    // single item gives the one-button kind.
    EXPECT_EQ(first->toastType(), 6);
    EXPECT_EQ(first->doneButton()->frame().width(), 248) << "done alone spans the row";
    EXPECT_EQ(second->toastType(), 3);
    EXPECT_NE(first->delegateWrapper(), second->delegateWrapper());
    showNow(first);
    tap(window.get(), first->doneButton());
    advance(400);
    EXPECT_TRUE(!first || first->superview() == nullptr);
    showNow(second);
    tap(window.get(), second->doneButton());
    advance(400);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(QVOptionalToastViewTest, ClosureItemWithoutActionStillDismisses) {
    auto window = keyWindow();
    auto* custom = new platform::View(QRectF(0, 0, 200, 60));
    // The {} leaves both actions empty. A tap has to skip the missing action and still go on to
    // dismiss.
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionCustomViewWithTitle(
        kTitle, QString(), custom, QVToastButtonItem{QStringLiteral("取消"), {}},
        QVToastButtonItem{QStringLiteral("确定"), {}});
    EXPECT_EQ(toast->toastType(), 10);
    showNow(toast);
    tap(window.get(), toast->cancelButton());
    advance(400);
    EXPECT_TRUE(!toast || toast->superview() == nullptr);
}

// ---- The delegate guard ----

TEST(QVOptionalToastViewTest, AGoneOrReplacedDelegateIsSkipped) {
    auto window = keyWindow();
    auto* gone = new RecordingDelegate;
    QPointer<QVOptionalToastView> toast = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, gone, QStringLiteral("取消"), QStringLiteral("确定"));
    showNow(toast);
    // Deleted while the dialog is on screen and without telling it, so the dialog must notice by
    // itself that the delegate is gone before the tap is reported.
    delete gone;
    tap(window.get(), toast->doneButton());
    advance(400);
    EXPECT_TRUE(!toast || toast->superview() == nullptr) << "the button still dismisses";

    // A delegate of another type in the first one's place is not called either.
    class OtherDelegate : public RecordingDelegate {};
    // Both are recorders, so a call that slips through to either one would show up in its list.
    RecordingDelegate first;
    OtherDelegate other;
    QPointer<QVOptionalToastView> replaced = QVBaseToastView::toastViewOptionWithTitle(
        kTitle, &first, QStringLiteral("取消"), QStringLiteral("确定"));
    // OtherDelegate adds nothing to its base, but its own type differs from that of the delegate
    // given at creation. That difference alone must stop the call.
    replaced->setDelegate(&other);
    showNow(replaced);
    tap(window.get(), replaced->cancelButton());
    EXPECT_TRUE(other.calls.isEmpty());
    // The first delegate is still alive but no longer set, so it must not hear of the tap either.
    EXPECT_TRUE(first.calls.isEmpty());
}

} // namespace

} // namespace qvoptionaltoastviewtest
