// The risky-login check offscreen: its form, the code field's limit, the SMS countdown on the
// test clock, and the submit against the store server.

#include "src/account/CheckUserViewController.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/TestIsolation.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

#include <QtNetwork/QTcpServer>

#include <gtest/gtest.h>

namespace checkuserviewcontrollertest {

namespace {

using accountweb::settle;

// Drives the login check screen with injected taps and typed codes and judges it by its labels,
// the progress HUD and the store server's request log. The fixture holds the server and the
// window; open() or present() puts a screen there, submit() enters a code, and waitForHud() blocks
// until the answer shows. Codes are read back from the server by hook. Waiting for an answer and
// moving the countdown are separate: waitForHud() polls, advance() moves the test clock. The
// shared UserManager outlives a single test, so its reset is registered here, by an initializer
// that runs before the tests use it.
const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Events are processed after the clock moves, so that work the step made due is done before the
// next expectation reads the screen.
void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

// Only the phone varies: the SMS form shows it masked, and liveSmsCode() must be asked for the
// same number to find the code.
QVUserModel riskyUser(const QString& phone) {
    QVUserModel user;
    user.setUserName(QStringLiteral("riskyuser"));
    user.setPassword(QStringLiteral("risky-1234"));
    user.setPhone(phone);
    return user;
}

// No phone is set, as the picture form's message does not show one. The user name must stay the
// one the picture-code hook is asked for below.
QVUserModel pictureUser() {
    QVUserModel user;
    user.setUserName(QStringLiteral("pictureuser"));
    user.setPassword(QStringLiteral("picture-1234"));
    return user;
}

int calls(const testsupport::StoreServer& server, const QString& functionId) {
    int count = 0;
    for (const QVariant& entry : server.requestLog()) {
        // The comparison adds 1 or 0. An entry without a functionId reads as an empty string and
        // is not counted for a named function.
        count += entry.toMap().value(QStringLiteral("functionId")).toString() == functionId;
    }
    return count;
}

// The framework builds a new fixture for each test, so the server and window start fresh. Members
// go in reverse order: stage_ is destroyed first, while server_ is still there for its screens.
class CheckUser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        // The HUD is shared by the whole process. One left over from an earlier test could satisfy
        // waitForHud() before this test has done anything.
        platform::ProgressHud::dismiss();
    }

    // Puts the check straight on the stage's own navigation, with no presented flow around it.
    // Cases that need to see the login flow close use present() instead.
    CheckUserViewController* open(int type, const QString& phone = QStringLiteral("13812345678")) {
        auto* screen = new CheckUserViewController(riskyUser(phone), type);
        stage_.push(screen);
        return screen;
    }

    // The login flow as the login screen shows it: presented, the check pushed on its stack.
    CheckUserViewController* present(const QVUserModel& user, int type) {
        auto* screen = new CheckUserViewController(user, type);
        // The flow starts with an empty root controller, so the check is pushed above something.
        auto* flow = new platform::NavigationController(new platform::ViewController());
        stage_.top()->presentViewController(flow, false);
        flow->pushViewController(screen, false);
        // Layout and pending events are finished here, so that the buttons have their frames
        // before a test taps them.
        stage_.window->layoutIfNeeded();
        testsupport::processEvents();
        return screen;
    }

    // Polls for an exact match and gives false when the time runs out. A HUD that already shows
    // the same text matches at once, so a caller expecting one message twice must dismiss the
    // first.
    bool waitForHud(const QString& text) const {
        return testsupport::waitUntil([&] { return hudText() == text; }, accountweb::kLoadWaitMs);
    }

    // The one-button dialog shown last, or nullptr.
    QVOptionalToastView* shownDialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : stage_.window->subviews()) {
            if (auto* dialog = qobject_cast<QVOptionalToastView*>(view)) {
                // The loop goes on after a match, so a later subview replaces an earlier one and
                // the last dialog added is the answer.
                found = dialog;
            }
        }
        return found;
    }

    // Asks the server through its test hook. An answer without smsCode becomes an empty string,
    // which callers read as no live code.
    QString liveSmsCode(const QString& phone) const {
        return server_
            .hook("GET", QStringLiteral("/account/sms"), {{QStringLiteral("phone"), phone}})
            .json.value(QStringLiteral("smsCode"))
            .toString();
    }

    // The button starts disabled, and its state follows the text. The change handler is called by
    // hand after setText() so that the button is brought up to date before the tap.
    void submit(CheckUserViewController* screen, const QString& code) {
        screen->tf_code()->setText(code);
        screen->onTextDidChange();
        platform::EventInjector(stage_.window.get()).tapView(screen->comfirmButton());
    }

    // Visibility is checked first, so a status text kept by a dismissed HUD does not count. An
    // empty result therefore means that no message is on screen.
    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    testsupport::StoreServer server_;
    accountweb::Stage stage_;
};

TEST(CheckUserMask, PhoneNumbersAreMaskedFromTheFourthCharacter) {
    // Up to four characters after the first three become stars: 13812345678 keeps 138 and 5678,
    // while 13812 keeps 138 and gets two stars. With nothing after the third character the whole
    // number is starred, so 138 is not shown in clear. An empty number stays empty.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("13812345678"), QStringLiteral("138****5678")},
        {QStringLiteral("1381234"), QStringLiteral("138****")},
        {QStringLiteral("13812"), QStringLiteral("138**")},
        {QStringLiteral("138"), QStringLiteral("***")},
        {QStringLiteral("1"), QStringLiteral("*")},
        {QString(), QString()},
    };
    for (const auto& [phone, masked] : cases) {
        EXPECT_EQ(CheckUserViewController::maskedPhone(phone), masked) << phone.toStdString();
    }
}

TEST_F(CheckUser, TheFormSaysWhatToDoAndIsLaidOut) {
    CheckUserViewController* sms = open(CheckUserViewController::kSmsCheck);
    EXPECT_EQ(sms->title(), text("登录验证"));
    EXPECT_EQ(sms->messageLabel()->text(),
              text("您的账号138****5678存在安全风险，请进行验证码登录验证。"));
    EXPECT_EQ(sms->rightButton()->currentTitle(), text("获取验证码"));
    EXPECT_EQ(sms->rightButton()->currentTitleColor(), QEBConstants::themeMainColor());
    EXPECT_EQ(sms->tf_code()->placeholder(), text("请输入验证码"));
    EXPECT_EQ(sms->comfirmButton()->currentTitle(), text("提  交"));
    EXPECT_FALSE(sms->comfirmButton()->isEnabled());
    // Pushed on a navigation: a back item.
    EXPECT_NE(sms->navigationItem()->leftBarButtonItem(), nullptr);
    // The rows follow from margins of 16 and heights of 44: 16 + 44 + 16 = 76 for the code row,
    // and 76 + 44 + 16 = 136 for the submit button.
    const qreal width = sms->view()->bounds().width();
    EXPECT_EQ(sms->messageLabel()->frame(), QRectF(16, 16, width - 32, 44));
    EXPECT_EQ(sms->rightButton()->frame(), QRectF(width - 116, 76, 100, 44));
    // At a width of 320 the field is 172 wide and ends at 188. The button starts at 204, which
    // leaves a gap of 16, and ends at 304, 16 from the edge.
    EXPECT_EQ(sms->tf_code()->frame(), QRectF(16, 76, width - 116 - 32, 44));
    EXPECT_EQ(sms->comfirmButton()->frame(), QRectF(16, 136, width - 32, 44));
}

TEST_F(CheckUser, ThePictureFormSaysWhatToDoAndIsLaidOut) {
    CheckUserViewController* picture = open(CheckUserViewController::kPictureCheck);
    const qreal width = picture->view()->bounds().width();
    EXPECT_EQ(picture->messageLabel()->text(),
              text("您的账号存在安全风险，请输入验证码进行登录验证。"));
    // The picture is 42 high at 77, one point inside the field's row of 76 to 120 at the top and
    // the bottom. The field is two points narrower than in the SMS form, which keeps the gap at
    // 16.
    EXPECT_EQ(picture->rightButton()->frame(), QRectF(width - 118, 77, 100, 42));
    EXPECT_EQ(picture->tf_code()->frame(), QRectF(16, 76, width - 118 - 32, 44));
}

TEST_F(CheckUser, TheCodeFieldTakesTenCharactersAndEnablesTheSubmit) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    platform::TextField* field = screen->tf_code();
    field->becomeFirstResponder();
    // Nine characters leave room for one more: the 0 below is the tenth and is taken, the 1 is the
    // eleventh and is dropped.
    field->insertText(QStringLiteral("123456789"));
    EXPECT_TRUE(screen->comfirmButton()->isEnabled());
    EXPECT_EQ(screen->comfirmButton()->backgroundColor(), QEBConstants::themeMainColor());
    field->insertText(QStringLiteral("0"));
    field->insertText(QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
    // Inserting several characters at once must not get past the limit either.
    field->insertText(QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
    // Ten deletions empty the field exactly, which also shows that a full field still accepts
    // deleting.
    for (int i = 0; i < 10; ++i) {
        field->deleteBackward();
    }
    EXPECT_FALSE(screen->comfirmButton()->isEnabled());
    EXPECT_EQ(screen->comfirmButton()->backgroundColor(), QColor(229, 229, 229));
}

TEST_F(CheckUser, ABlankCodeIsRefusedWithoutALogin) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    ASSERT_TRUE(server_.clearRequestLog());
    // Three spaces are not an empty string, so a plain emptiness check would let them through. The
    // action is called directly, so the button's state plays no part.
    screen->tf_code()->setText(QStringLiteral("   "));
    screen->comfirmLoginAccount();
    EXPECT_EQ(hudText(), text("请输入验证码"));
    // A login sent by mistake needs time to reach the server's log; counting at once could give
    // zero too early.
    settle();
    EXPECT_EQ(calls(server_, QStringLiteral("unionLoginNew")), 0);
}

TEST_F(CheckUser, TheSmsButtonCountsDownOnTheClockAndComesBackAsResend) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    platform::Button* button = screen->rightButton();
    platform::EventInjector(stage_.window.get()).tapView(button);
    // The countdown starts with the tap itself, before any answer from the server is awaited.
    EXPECT_EQ(button->currentTitle(), text("重新发送(120s)"));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), QColor(204, 204, 204));
    advance(1000);
    EXPECT_EQ(button->currentTitle(), text("重新发送(119s)"));
    // 119 - 118 = 1, the last value shown before the button comes back.
    advance(118000);
    EXPECT_EQ(button->currentTitle(), text("重新发送(1s)"));
    advance(1000);
    EXPECT_EQ(button->currentTitle(), text("发送手机验证码"));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->currentTitleColor(), QEBConstants::themeMainColor());
    // Five more seconds must change nothing: the countdown has ended and does not run on below
    // zero or start again.
    advance(5000);
    EXPECT_EQ(button->currentTitle(), text("发送手机验证码"));
}

TEST_F(CheckUser, AnSmsCodeProvesTheLoginAfterAWrongAndAnExpiredOne) {
    const QString phone = QStringLiteral("13812345678");
    CheckUserViewController* screen = present(riskyUser(phone), CheckUserViewController::kSmsCheck);
    platform::ViewController* presenter = stage_.top();
    ASSERT_NE(presenter->presentedViewController(), nullptr);

    // Nothing sent yet: no live code.
    submit(screen, QStringLiteral("123456"));
    ASSERT_TRUE(waitForHud(text("验证码已失效，请点击重新获取")));

    platform::EventInjector(stage_.window.get()).tapView(screen->rightButton());
    ASSERT_TRUE(waitForHud(text("验证码已成功发送～")));
    const QString code = liveSmsCode(phone);
    ASSERT_EQ(code.size(), 6);
    // Waiting for the answer has not moved the countdown, so it still stands at its first value.
    EXPECT_EQ(screen->rightButton()->currentTitle(), text("重新发送(120s)"));

    QString wrong = code;
    // Changes the first digit only, to the next one or from 9 to 0. The result is still six digits
    // and is certain to differ from the live code, whatever the server drew.
    wrong[0] = code[0] == u'9' ? u'0' : QChar(code[0].unicode() + 1);
    submit(screen, wrong);
    ASSERT_TRUE(waitForHud(text("输入的验证码不正确，请重新输入。")));
    // The SMS check carries the entered code in encryptKey; the picture check uses authCode.
    EXPECT_EQ(screen->loginUser()->encryptKey(), wrong);
    EXPECT_EQ(screen->tf_code()->text(), wrong) << "the input stays";

    submit(screen, code);
    ASSERT_TRUE(waitForHud(text("登录成功")));
    EXPECT_EQ(screen->verifyCode(), code);
    // The flow stays up while the success message shows and closes on the test clock.
    advance(1000);
    EXPECT_EQ(presenter->presentedViewController(), nullptr) << "the login flow closes";
    EXPECT_TRUE(UserManager::sharedUserManager().isLoggedIn());
}

TEST_F(CheckUser, AnExpiredCodeEndsTheCountdownAtTheNextTick) {
    const QString phone = QStringLiteral("13812345678");
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck, phone);
    platform::Button* button = screen->rightButton();
    platform::EventInjector(stage_.window.get()).tapView(button);
    ASSERT_TRUE(waitForHud(text("验证码已成功发送～")));
    advance(10000);
    EXPECT_EQ(button->currentTitle(), text("重新发送(110s)"));
    // The live code used up by five wrong answers: the sixth hears it has expired.
    for (int i = 0; i < 5; ++i) {
        // Every round expects the same message, so the last one must go first, or the wait would
        // end before the new answer.
        platform::ProgressHud::dismiss();
        submit(screen, QStringLiteral("00000%1").arg(i));
        ASSERT_TRUE(waitForHud(text("输入的验证码不正确，请重新输入。")));
    }
    // The hook may have no code left to give. A fixed one is then entered, since a blank field
    // would be stopped by the form and never reach the server.
    submit(screen, liveSmsCode(phone).isEmpty() ? QStringLiteral("000000") : liveSmsCode(phone));
    ASSERT_TRUE(waitForHud(text("验证码已失效，请点击重新获取")));
    // The expired answer does not touch the title by itself; the countdown notices it one second
    // later, with 109 seconds still to run.
    EXPECT_EQ(button->currentTitle(), text("重新发送(110s)"));
    advance(1000);
    EXPECT_EQ(button->currentTitle(), text("发送手机验证码"));
    EXPECT_TRUE(button->isUserInteractionEnabled());

    // A new code at once is one within the minute: the server says so in a dialog.
    platform::EventInjector(stage_.window.get()).tapView(button);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return shownDialog() != nullptr; }, accountweb::kLoadWaitMs));
    EXPECT_EQ(shownDialog()->title(), text("提示"));
    EXPECT_EQ(shownDialog()->subTitle(), text("手机验证码已经发送过，请耐心等待"));
    EXPECT_EQ(button->currentTitle(), text("重新发送(120s)")) << "a failed send counts down";
}

TEST_F(CheckUser, AFailedConnectionIsReportedAsSuch) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    // A port where nothing listens any more: the connection is refused.
    quint16 port = 0;
    {
        // Listening without a port number takes a free one. The block's end destroys the probe and
        // closes the port, while the number is kept.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QByteArray serverRoot = qgetenv("ZOZURU_SERVER");
    qputenv("ZOZURU_SERVER", QByteArrayLiteral("https://127.0.0.1:") + QByteArray::number(port));
    platform::EventInjector(stage_.window.get()).tapView(screen->rightButton());
    // Restored right after the tap, when the request already has its address, and before the
    // assertion, which would leave the function on failure and pass the dead address on to later
    // tests.
    qputenv("ZOZURU_SERVER", serverRoot);
    ASSERT_TRUE(waitForHud(text("A connection failure occurred")));
    EXPECT_EQ(screen->smsMsgDao().resultDic().value(QStringLiteral("errCode")),
              QStringLiteral("1"));
    // A lost connection is told by the HUD alone; the dialog is for a refusal that the server
    // itself words.
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(screen->rightButton()->currentTitle(), text("重新发送(120s)"))
        << "a failed send still counts down";
}

TEST_F(CheckUser, APictureCodeIsShownAndSentAsTheAuthCode) {
    CheckUserViewController* screen =
        present(pictureUser(), CheckUserViewController::kPictureCheck);
    platform::ViewController* presenter = stage_.top();
    platform::Button* button = screen->rightButton();
    // The first picture loads without a tap, as soon as the screen is shown.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !button->backgroundImageForState(platform::Control::StateNormal).isNull(); },
        accountweb::kLoadWaitMs));
    const QImage first = button->backgroundImageForState(platform::Control::StateNormal).qimage();
    EXPECT_GT(first.width(), 0);

    // A tap on the picture brings a new one.
    platform::EventInjector(stage_.window.get()).tapView(button);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Images are compared by content, so loading the same picture again would not end the
            // wait.
            return button->backgroundImageForState(platform::Control::StateNormal).qimage() !=
                   first;
        },
        accountweb::kLoadWaitMs));

    // Read only after the second picture has arrived, since that is the one the user would be
    // answering. The uuid and login name together select the code.
    const QString code = server_
                             .hook("GET", QStringLiteral("/account/picture-code"),
                                   {{QStringLiteral("uuid"), ZODOdevUtils::uuid()},
                                    {QStringLiteral("loginName"), QStringLiteral("pictureuser")}})
                             .json.value(QStringLiteral("pictureCode"))
                             .toString();
    ASSERT_FALSE(code.isEmpty());
    submit(screen, code);
    ASSERT_TRUE(waitForHud(text("登录成功")));
    EXPECT_EQ(screen->loginUser()->authCode(), code);
    EXPECT_TRUE(screen->loginUser()->encryptKey().isEmpty());
    advance(1000);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

} // namespace

namespace {

// A window that goes with an SMS check covered by a picture check (its code field focused)
// leaves nothing behind that the next window's screens reach (the next push once crashed in
// QGraphicsScene::addItem on a freed text-field item).
TEST_F(CheckUser, AWindowGoingWithCoveredChecksLeavesTheNextWindowSound) {
    {
        accountweb::Stage stage;
        auto* sms = new CheckUserViewController(riskyUser(QStringLiteral("13812345678")), 0);
        stage.push(sms);
        sms->tf_code()->becomeFirstResponder();
        auto* picture = new CheckUserViewController(pictureUser(), 1);
        stage.push(picture);
        picture->tf_code()->becomeFirstResponder();
        // Lets the focus changes and pushes finish while the first window still exists.
        testsupport::processEvents();
    }
    // Whatever the first window left in the event queue runs here, before a second window is
    // built.
    testsupport::processEvents();
    accountweb::Stage next;
    auto* again = new CheckUserViewController(riskyUser(QStringLiteral("13812345678")), 0);
    next.push(again);
    again->tf_code()->becomeFirstResponder();
    next.push(new CheckUserViewController(pictureUser(), 1));
    next.window->layoutIfNeeded();
    testsupport::processEvents();
    // The stage's root controller and the two checks.
    EXPECT_EQ(next.navigation->viewControllers().size(), 3);
}

} // namespace

} // namespace checkuserviewcontrollertest
