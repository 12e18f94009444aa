// The risky-login check offscreen: its form, the code field's limit, the SMS countdown on the
// test clock, and the submit against the store server.

#include "src/account/CheckUserViewController.h"
#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/QEBConstants.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/TestIsolation.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

#include <gtest/gtest.h>

namespace {

using accountweb::settle;

const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void advance(qint64 ms) {
    testsupport::testClock().advance(ms);
    testsupport::processEvents();
}

QVUserModel riskyUser(const QString& phone) {
    QVUserModel user;
    user.setUserName(QStringLiteral("risky"));
    user.setPassword(QStringLiteral("123456"));
    user.setPhone(phone);
    return user;
}

int calls(const testsupport::StoreServer& server, const QString& functionId) {
    int count = 0;
    for (const QVariant& entry : server.requestLog()) {
        count += entry.toMap().value(QStringLiteral("functionId")).toString() == functionId;
    }
    return count;
}

class CheckUser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::ProgressHud::dismiss();
    }

    CheckUserViewController* open(int type, const QString& phone = QStringLiteral("13812345678")) {
        auto* screen = new CheckUserViewController(riskyUser(phone), type);
        stage_.push(screen);
        return screen;
    }

    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    testsupport::StoreServer server_;
    accountweb::Stage stage_;
};

TEST(CheckUserMask, PhoneNumbersAreMaskedFromTheFourthCharacter) {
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
    const qreal width = sms->view()->bounds().width();
    EXPECT_EQ(sms->messageLabel()->frame(), QRectF(16, 16, width - 32, 44));
    EXPECT_EQ(sms->rightButton()->frame(), QRectF(width - 116, 76, 100, 44));
    EXPECT_EQ(sms->tf_code()->frame(), QRectF(16, 76, width - 116 - 32, 44));
    EXPECT_EQ(sms->comfirmButton()->frame(), QRectF(16, 136, width - 32, 44));
}

TEST_F(CheckUser, ThePictureFormSaysWhatToDoAndIsLaidOut) {
    CheckUserViewController* picture = open(CheckUserViewController::kPictureCheck);
    const qreal width = picture->view()->bounds().width();
    EXPECT_EQ(picture->messageLabel()->text(),
              text("您的账号存在安全风险，请输入验证码进行登录验证。"));
    EXPECT_EQ(picture->rightButton()->frame(), QRectF(width - 118, 77, 100, 42));
    EXPECT_EQ(picture->tf_code()->frame(), QRectF(16, 76, width - 118 - 32, 44));
}

TEST_F(CheckUser, TheCodeFieldTakesTenCharactersAndEnablesTheSubmit) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    platform::TextField* field = screen->tf_code();
    field->becomeFirstResponder();
    field->insertText(QStringLiteral("123456789"));
    EXPECT_TRUE(screen->comfirmButton()->isEnabled());
    EXPECT_EQ(screen->comfirmButton()->backgroundColor(), QEBConstants::themeMainColor());
    field->insertText(QStringLiteral("0"));
    field->insertText(QStringLiteral("1"));
    EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
    field->insertText(QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
    for (int i = 0; i < 10; ++i) {
        field->deleteBackward();
    }
    EXPECT_FALSE(screen->comfirmButton()->isEnabled());
    EXPECT_EQ(screen->comfirmButton()->backgroundColor(), QColor(229, 229, 229));
}

TEST_F(CheckUser, ABlankCodeIsRefusedWithoutALogin) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    ASSERT_TRUE(server_.clearRequestLog());
    screen->tf_code()->setText(QStringLiteral("   "));
    screen->comfirmLoginAccount();
    EXPECT_EQ(hudText(), text("请输入验证码"));
    settle();
    EXPECT_EQ(calls(server_, QStringLiteral("unionLoginNew")), 0);
}

TEST_F(CheckUser, TheSmsButtonCountsDownOnTheClockAndComesBackAsResend) {
    CheckUserViewController* screen = open(CheckUserViewController::kSmsCheck);
    platform::Button* button = screen->rightButton();
    platform::EventInjector(stage_.window.get()).tapView(button);
    EXPECT_EQ(button->currentTitle(), text("重新发送(120s)"));
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), QColor(204, 204, 204));
    advance(1000);
    EXPECT_EQ(button->currentTitle(), text("重新发送(119s)"));
    advance(118000);
    EXPECT_EQ(button->currentTitle(), text("重新发送(1s)"));
    advance(1000);
    EXPECT_EQ(button->currentTitle(), text("发送手机验证码"));
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->currentTitleColor(), QEBConstants::themeMainColor());
    advance(5000);
    EXPECT_EQ(button->currentTitle(), text("发送手机验证码"));
}

} // namespace
