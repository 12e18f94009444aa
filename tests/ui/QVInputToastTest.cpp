/*
 * Drives the three input dialogs, for a code, a password and a real name, through typing,
 * deleting, return and taps, and compares what the recording delegate was told. One test measures
 * layout on dialogs that are not shown; the others show them in a key window and move the clock on
 * by hand. Confirming leaves a dialog open, so the tests check that it is still in the window,
 * while the forgotten-password path closes it. The last test swaps the process-wide device profile
 * and restores it before returning.
 */
#include "platform/core/DeviceProfile.h"
#include "platform/views/Animation.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Screen.h"
#include "platform/views/TextView.h"
#include "src/ui/CustomTextField.h"
#include "tests/ui/ToastTestSupport.h"

#include <gtest/gtest.h>

namespace qvinputtoasttest {

namespace {

using namespace toasttest;
using platform::TextField;
using platform::TextRange;

const QString kCancel = QStringLiteral("取消");
const QString kDone = QStringLiteral("确定");
// The border of a field at rest, which a shaken field must return to.
const QColor kGreyBorder(0xd7, 0xd7, 0xd7);

// The three makers share one signature so that a table can hold them as function pointers. The
// layout test owns their results through unique_ptr; tests that show a dialog watch it through a
// QPointer, which turns null if the dialog is destroyed.
QVOptionalToastView* passwordToast(RecordingDelegate* delegate) {
    return QVBaseToastView::toastViewOptionPasswordWithTitle(
        QStringLiteral("请输入密码"), QStringLiteral("购买需要验证登录密码"),
        QStringLiteral("登录密码"), delegate, kCancel, kDone);
}

QVOptionalToastView* realnameToast(RecordingDelegate* delegate) {
    return QVBaseToastView::toastViewOptionRealnameVerifyWithTitle(
        QStringLiteral("实名认证"),
        platform::StyledText(QStringLiteral("根据规定，请填写真实身份信息")),
        QStringLiteral("信息仅用于身份验证"), delegate, kCancel, kDone);
}

QVOptionalToastView* codeToast(RecordingDelegate* delegate) {
    return QVBaseToastView::toastViewOptionVerifyWithTitle(
        QStringLiteral("请输入验证码"), QStringLiteral("验证码"), delegate, kCancel, kDone);
}

TextField* nameFieldOf(QVOptionalToastView* toast) {
    // Gives null when no view has the tag or the view is not a text field, so a dialog without a
    // name field can be told apart.
    return dynamic_cast<TextField*>(
        toast->contentView()->viewWithTag(QVOptionalToastView::kNameFieldTag));
}

// Ends editing and hides the keyboard, so no test leaves it up.
struct KeyboardDown {
    // The tests declare this after the window, so it runs while the window still exists. The
    // responder resigns first, then the keyboard hides, and the advance lets that play out before
    // the next test.
    ~KeyboardDown() {
        if (platform::View* responder = platform::View::currentFirstResponder()) {
            responder->resignFirstResponder();
        }
        platform::KeyboardEvents::shared().hide();
        advance(500);
    }
};

TEST(QVInputToastTest, FieldFramesAndBoxHeights) {
    RecordingDelegate delegate;
    std::unique_ptr<QVOptionalToastView> code(codeToast(&delegate));
    EXPECT_EQ(code->toastType(), 2);
    const qreal codeTitle = code->titleLabel()->frame().bottom();
    const QRectF field = code->inputField()->frame();
    EXPECT_EQ(field, QRectF(12, up(codeTitle + 22.5), 158, 43));
    // The field ends at 12 + 158 = 170, so the button spans 180 to 260, the same right edge as the
    // done button at 143 + 117.
    EXPECT_EQ(code->canTapButton()->frame(), QRectF(field.right() + 10, field.y(), 80, 41));
    // Starts 41 below the field's top although the field is 43 high, so the two overlap by 2
    // points.
    EXPECT_EQ(code->tipLabel()->frame(), QRectF(12, field.y() + 41, 246, 20));
    EXPECT_EQ(code->cancelButton()->frame(), QRectF(12, up(field.bottom() + 44.5), 117, 40));
    EXPECT_EQ(code->doneButton()->frame(), QRectF(143, up(field.bottom() + 44.5), 117, 40));
    // Leaving up() aside, the 166 is 22.5 to the field, 43 for it, 44.5 to the buttons, 40 for
    // them and 16 below.
    EXPECT_EQ(code->contentView()->frame().height(), up(codeTitle + 166));
    EXPECT_EQ(code->inputField()->placeholder(), QStringLiteral("验证码"));
    EXPECT_EQ(code->inputField()->borderColor(), kGreyBorder);
    // The code dialog starts with done enabled and checks for an empty code on the tap; the other
    // two start with it disabled.
    EXPECT_TRUE(code->doneButton()->isEnabled());

    std::unique_ptr<QVOptionalToastView> password(passwordToast(&delegate));
    const QRectF message = password->subTitleLabel()->frame();
    EXPECT_EQ(message.y(), up(password->titleLabel()->frame().bottom() + 21) - 9 - 3);
    const QRectF secret = password->inputField()->frame();
    EXPECT_EQ(secret, QRectF(16, up(message.bottom() + 16.5) - 9 - 2, 240, 43));
    EXPECT_TRUE(password->inputField()->isSecureTextEntry());
    // The field's right edge is 256, so the button runs from 187 to 254, ending 2 points inside
    // it. Its 16 + 13 leaves 14 points before the buttons at 43.
    EXPECT_EQ(password->canTapButton()->frame(),
              QRectF(secret.right() - 69, secret.bottom() + 16, 67, 13));
    EXPECT_EQ(password->canTapButton()->currentTitle(), QStringLiteral("忘记密码"));
    EXPECT_EQ(password->cancelButton()->frame(), QRectF(16, secret.bottom() + 43, 113, 40));
    EXPECT_EQ(password->doneButton()->frame(), QRectF(143, secret.bottom() + 43, 113, 40));
    EXPECT_FALSE(password->doneButton()->isEnabled());
    EXPECT_EQ(password->contentView()->frame().height(), up(secret.bottom() + 100));

    std::unique_ptr<QVOptionalToastView> realname(realnameToast(&delegate));
    TextField* name = nameFieldOf(realname.get());
    ASSERT_NE(name, nullptr);
    const QRectF realMessage = realname->subTitleLabel()->frame();
    EXPECT_EQ(name->frame(), QRectF(83, up(realMessage.bottom() + 12) - 9, 177, 43));
    EXPECT_EQ(realname->inputField()->frame(),
              QRectF(83, up(name->frame().bottom() + 24), 177, 43));
    // The tip exactly fills the 24 points between the name field and the one below it.
    EXPECT_EQ(realname->nameTipLabel()->frame(), QRectF(83, name->frame().bottom(), 179, 24));
    EXPECT_EQ(realname->cancelButton()->frame().width(), 116);
    EXPECT_EQ(realname->doneButton()->frame().x(), 143);
    EXPECT_FALSE(realname->doneButton()->isEnabled());
    EXPECT_EQ(realname->contentView()->frame().height(),
              up(realname->doneButton()->frame().bottom() + 15));
}

TEST(QVInputToastTest, PasswordDoneFollowsTypingDeletingAndClearing) {
    auto window = keyWindow();
    KeyboardDown keyboard;
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = passwordToast(&delegate);
    showNow(toast);
    TextField* field = toast->inputField();
    ASSERT_TRUE(field->becomeFirstResponder());

    // The steps share one field and build on each other's text, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {"type one character", [&] { field->insertText(QStringLiteral("a")); }, true},
        {"type two more", [&] { field->insertText(QStringLiteral("bc")); }, true},
        {"delete the first only",
         [&] {
             // Removes the "a" of "abc". Done is expected to go off although "bc" is left: a
             // deletion that starts at position 0 counts as emptying the field.
             field->setSelectedRange(TextRange{0, 1});
             field->deleteBackward();
         },
         false},
        {"type again", [&] { field->insertText(QStringLiteral("x")); }, true},
        {"delete the last",
         [&] {
             // A zero-length range at the end is a plain caret, so only the last character goes
             // and done stays on.
             field->setSelectedRange(TextRange{field->text().size(), 0});
             field->deleteBackward();
         },
         true},
        {"select all and delete",
         [&] {
             // Also starts at position 0, this time with nothing left over.
             field->setSelectedRange(TextRange{0, field->text().size()});
             field->deleteBackward();
         },
         false},
        {"type before clearing", [&] { field->insertText(QStringLiteral("z")); }, true},
        {"clear", [&] { toast->textFieldShouldClear(field); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(toast->doneButton()->isEnabled(), step.enabled) << step.what;
    }
}

TEST(QVInputToastTest, EmptyCodeAndPasswordShowTipsAndTellNobody) {
    auto window = keyWindow();
    KeyboardDown keyboard;
    struct Case {
        QVOptionalToastView* (*make)(RecordingDelegate*);
        QString tip;
    };
    const Case cases[] = {
        {codeToast, QStringLiteral("验证码不能为空，请输入验证码")},
        {passwordToast, QStringLiteral("密码不能为空，请输入密码")},
    };
    for (const Case& c : cases) {
        RecordingDelegate delegate;
        QPointer<QVOptionalToastView> toast = c.make(&delegate);
        showNow(toast);
        // The password dialog's done starts disabled while empty, so it is forced on to let the
        // tap reach the check for an empty field.
        toast->doneButton()->setEnabled(true);
        tap(window.get(), toast->doneButton());
        advance(400);
        EXPECT_EQ(toast->tipLabel()->text(), c.tip);
        // An empty field must stop at the tip and tell the delegate nothing.
        EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(u',').toStdString();
        EXPECT_EQ(toast->superview(), window.get()) << "an input dialog stays open on done";
        // Taken out without animation, so the next row starts with a window free of this dialog.
        toast->dismiss(false);
        EXPECT_EQ(toast->superview(), nullptr) << "its owner dismisses it";
    }
}

TEST(QVInputToastTest, CodeKeystrokesReportAndConfirmHandsTheCodeOver) {
    auto window = keyWindow();
    KeyboardDown keyboard;
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = codeToast(&delegate);
    showNow(toast);
    TextField* field = toast->inputField();
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(500); // the box moves out of the keyboard's way
    field->insertText(QStringLiteral("4"));
    field->insertText(QStringLiteral("2"));
    field->deleteBackward();
    // One report for each edit: "4", "42", then "4" again after the deletion. The field holds text
    // after all three, hence 1 each time.
    EXPECT_EQ(delegate.calls, QStringList(3, QStringLiteral("hasCharacter:1")));
    // Emptied so that the next comparison sees only what the return key causes.
    delegate.calls.clear();
    // Return confirms just as done would, handing over the "4" that is left.
    field->pressReturn();
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("code:4")});
    tap(window.get(), toast->canTapButton());
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("captcha"));
    EXPECT_EQ(toast->superview(), window.get());
}

TEST(QVInputToastTest, AShakenFieldIsRedUntilTheNextKeystroke) {
    auto window = keyWindow();
    KeyboardDown keyboard;
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = codeToast(&delegate);
    showNow(toast);
    TextField* field = toast->inputField();
    ASSERT_TRUE(field->becomeFirstResponder());
    toast->shakeVerifyToastTextField();
    EXPECT_EQ(field->borderColor(), QColor(Qt::red));
    EXPECT_TRUE(field->hasAnimations());
    // Outlasts the shake, to show that the red does not end with the animation but waits for an
    // edit.
    advance(1000);
    EXPECT_EQ(field->borderColor(), QColor(Qt::red)) << "still red after the shake";
    field->insertText(QStringLiteral("7"));
    EXPECT_EQ(field->borderColor(), kGreyBorder);

    toast->shakeVerifyToastTextField();
    // Called directly, as the field would ask before clearing, because this path does not go
    // through a keystroke.
    toast->textFieldShouldClear(field);
    EXPECT_EQ(field->borderColor(), kGreyBorder) << "a clear restores it too";
}

TEST(QVInputToastTest, RealnameDoneNeedsBothFieldsAndReturnMovesThenConfirms) {
    auto window = keyWindow();
    KeyboardDown keyboard;
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = realnameToast(&delegate);
    showNow(toast);
    TextField* name = nameFieldOf(toast);
    TextField* id = toast->inputField();

    // The lower field is filled first, to show that it cannot enable done by itself.
    ASSERT_TRUE(id->becomeFirstResponder());
    id->insertText(QStringLiteral("11010519491231002X"));
    EXPECT_FALSE(toast->doneButton()->isEnabled()) << "the name is still empty";
    ASSERT_TRUE(name->becomeFirstResponder());
    name->insertText(QStringLiteral("张三"));
    EXPECT_TRUE(toast->doneButton()->isEnabled());

    // Empties the name so that return is tested on an empty field: it must still move on instead
    // of stopping there.
    name->setText(QString());
    name->pressReturn();
    EXPECT_TRUE(id->isFirstResponder()) << "return in the name field moves on";
    id->pressReturn();
    // Nothing stands before the slash because the name is empty; return in the second field
    // confirms without asking for one.
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("name:/11010519491231002X")});
    EXPECT_EQ(toast->superview(), window.get());
}

TEST(QVInputToastTest, ForgottenPasswordTellsTheDelegateAndClosesAtOnce) {
    auto window = keyWindow();
    RecordingDelegate delegate;
    QPointer<QVOptionalToastView> toast = passwordToast(&delegate);
    showNow(toast);
    toast->forgetPassword();
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("forget")});
    // Checked with no clock advance in between, so the closing cannot wait for an animation. The
    // dialog may be destroyed or merely removed, and a null QPointer covers the first.
    EXPECT_TRUE(!toast || toast->superview() == nullptr);
}

// The box's centre with the keyboard up: the application frame's centre less half the
// keyboard, and 18 points more for kind 9 on a frame at most 480 high.
qreal keyboardCentreOffset(const char* device) {
    // Profile and screen are shared by the whole process. They are switched before the window is
    // made, so that it is laid out for the chosen device.
    platform::DeviceProfile::setCurrent(QString::fromLatin1(device));
    platform::Screen::mainScreen().profileDidChange();
    qreal offset = 0;
    {
        auto window = keyWindow();
        KeyboardDown keyboard;
        RecordingDelegate delegate;
        QPointer<QVOptionalToastView> toast = realnameToast(&delegate);
        showNow(toast);
        platform::EventInjector::keyboardShow();
        advance(600);
        const QRectF app = platform::Screen::mainScreen().applicationFrame();
        const qreal keyboardHeight = platform::KeyboardEvents::shownFrame().height();
        // For example, a frame at y 20 and 460 high with a keyboard 216 high gives 20 + 230 - 108
        // = 142.
        const qreal expected = app.y() + up(app.height() / 2) - keyboardHeight / 2;
        // Since y grows downwards, a positive result means the box sits that much higher than the
        // plain halfway point.
        offset = expected - onScreen(toast->contentView()).center().y();
        // Hiding must undo both the shift and any extra, or the box would stay off centre.
        platform::EventInjector::keyboardHide();
        advance(600);
        EXPECT_EQ(onScreen(toast->contentView()).center().y(), app.y() + up(app.height() / 2))
            << "back in the centre when the keyboard hides";
        toast->dismiss(false);
    }
    // Reset only after the inner block has ended, so window and keyboard are torn down under the
    // profile they were made with.
    platform::DeviceProfile::resetCurrent();
    platform::Screen::mainScreen().profileDidChange();
    return offset;
}

TEST(QVInputToastTest, RealnameMovesEighteenHigherOnASmallScreen) {
    // The ordinary device is the control: it must show no extra, so the 18 below comes from the
    // small screen alone.
    EXPECT_EQ(keyboardCentreOffset("phone"), 0);
    EXPECT_EQ(keyboardCentreOffset("phone-small"), 18);
}

} // namespace

} // namespace qvinputtoasttest
