// Screenshot entries of the login and registration screens, for a phone or a tablet: the login
// service's login screen empty, with the captcha row, and pushed out as a tablet pane's card;
// the gateway's login screen; and the three registration steps (the captcha box of step 1, the
// countdown of step 2, the password of step 3).

#include "src/account/AccountNotifications.h"
#include "src/account/JointLoginViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterSetPasswordViewController.h"
#include "src/account/RegisterVerifyMessageCodeViewController.h"
#include "src/account/RegisterVerifyPhoneViewController.h"
#include "src/app/PortraitNavigationController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>

namespace accountloginscreensentry {

namespace {

// A captcha picture as the login service draws one: four letters over a noisy band.
QByteArray captchaPng() {
    // The picture is built in memory at a fixed size, so the sample captcha needs no file on disk
    // and no reply from a service.
    QImage image(150, 84, QImage::Format_ARGB32);
    image.fill(QColor(236, 242, 250));
    {
        // The inner block ends the painter before the image is encoded below, so nothing is still
        // painting on it when save reads it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 150, 200), 2));
        // The six lines start 13 apart on the left and end 9 apart on the right, so they draw
        // together across the picture: the first runs from y 10 to 30, the last from 75 to 75,
        // which is level.
        for (int i = 0; i < 6; ++i) {
            painter.drawLine(QPointF(0, 10 + i * 13), QPointF(150, 30 + i * 9));
        }
        QFont font;
        font.setPixelSize(44);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(40, 70, 130));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("7kQ3"));
    }
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// `screen` as the root of a presented portrait navigation, or (pushed out) as the root of the
// window's own navigation, as a tablet pane holds it.
QImage shoot(platform::ViewController* screen, bool pushedOut = false,
             const std::function<void()>& after = {}) {
    // Declared before the window and so destroyed after it: the still frame lasts for the window's
    // whole life.
    screenshot::StillFrame still;
    platform::Window window;
    window.makeKeyAndVisible();
    if (pushedOut) {
        window.setRootViewController(new PortraitNavigationController(screen));
    } else {
        // A modal screen needs something to be presented from. This plain controller serves as
        // that root and is laid out before the presentation starts.
        auto* root = new platform::ViewController;
        window.setRootViewController(root);
        window.layoutIfNeeded();
        root->presentViewController(new PortraitNavigationController(screen), false);
    }
    window.layoutIfNeeded();
    // Work queued while the screen came up runs before the hook, so the hook acts on a screen that
    // is already in place.
    QCoreApplication::processEvents();
    // The default hook is an empty function, which tests false. Callers with nothing to add after
    // layout leave it out.
    if (after) {
        after();
    }
    // Taken while the window is still alive. The screen pointers that the hooks capture are used
    // before this point and not after shoot returns.
    return screenshot::snapshot(window);
}

// One function serves both pictures. Without the captcha the hook returns at once and the form
// stays empty; with it the hook plays a login attempt and then the answer that asks for a captcha.
QImage jointLogin(bool captcha) {
    auto* screen = new JointLoginViewController;
    return shoot(screen, false, [screen, captcha] {
        if (!captcha) {
            return;
        }
        // The form is filled before loginAccount is called, so the attempt starts from a completed
        // account and password.
        screen->tf_account()->setText(QStringLiteral("reader01"));
        screen->tf_pwd()->setText(QStringLiteral("secret"));
        screen->loginButton()->setEnabled(true);
        screen->loginAccount();
        // The login answer is posted by hand under the login callback's name. Its response map
        // nests the picture bytes and the key beside the code, so the keys here must stay the
        // constants from AccountNotifications.h.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgUserLoginCallback), nullptr,
            QVariantMap{{QString::fromLatin1(kLoginCallbackCodeKey), 7},
                        {QString::fromLatin1(kLoginCallbackResponseKey),
                         QVariantMap{{QString::fromLatin1(kLoginCallbackPicDataKey), captchaPng()},
                                     {QString::fromLatin1(kLoginCallbackEncryptKeyKey),
                                      QStringLiteral("key")}}}});
        // Gives anything queued by the notification a turn before shoot takes the snapshot.
        QCoreApplication::processEvents();
    });
}

// The push-out flag and the last account name are set before shoot puts the screen in a window, so
// they are in place when it is first laid out.
QImage pushedOutLogin() {
    auto* screen = new JointLoginViewController;
    screen->setIsPushOut(true);
    screen->loadLastUserAccountName();
    return shoot(screen, true);
}

// The account is typed in the hook, after the first layout, and the password is left empty.
QImage gatewayLogin() {
    auto* screen = new LoginViewController;
    return shoot(screen, false,
                 [screen] { screen->tf_account()->setText(QStringLiteral("reader01")); });
}

// The captcha answer is handed straight to the screen's success handler, so no request has to
// finish first. The enabled state of the next button is computed from the two fields, which is why
// it comes after both texts are set.
QImage registrationPhone() {
    auto* screen = new RegisterVerifyPhoneViewController;
    return shoot(screen, false, [screen] {
        screen->onNeedAuthCodeSuccessWithEncryptKey(QStringLiteral("key"), captchaPng());
        screen->phoneTextField()->setText(QStringLiteral("13800138000"));
        screen->authCodeTextField()->setText(QStringLiteral("7kQ3"));
        screen->nextButton()->setEnabled(screen->phoneAndAuthCodeNotEmpty());
    });
}

// The number and the expiry are set before the screen is shown. The hook then calls the tick
// itself, so the picture does not depend on when a timer fires.
QImage registrationCode() {
    auto* screen = new RegisterVerifyMessageCodeViewController;
    screen->setPhoneNumber(QStringLiteral("13800138000"));
    screen->setExpireTime(60);
    return shoot(screen, false, [screen] {
        // The first tick of the countdown.
        screen->showTime();
    });
}

// Here the complete button is switched on directly, unlike step 1, which asks the screen whether
// its fields are filled.
QImage registrationPassword() {
    auto* screen = new RegisterSetPasswordViewController;
    screen->setPhoneNumber(QStringLiteral("13800138000"));
    return shoot(screen, false, [screen] {
        screen->passwdTextField()->setText(QStringLiteral("abc123"));
        screen->completeButton()->setEnabled(true);
    });
}

// An entry takes a function without arguments that returns the picture. jointLogin needs its
// captcha flag, so a small lambda supplies it; the functions without parameters are passed by
// name.
const screenshot::Entry kJoint("account-joint-login",
                               "The login service's login screen, empty, presented modally",
                               [] { return jointLogin(false); });
const screenshot::Entry kJointCaptcha(
    "account-joint-login-captcha",
    "The login service's login screen after a captcha answer: the fourth row with the picture",
    [] { return jointLogin(true); });
const screenshot::Entry kJointPushedOut(
    "account-joint-login-pushed-out",
    "The login service's login screen pushed out in a pane (tablet): no cancel, rows as a card",
    pushedOutLogin);
const screenshot::Entry
    kGateway("account-login", "The gateway's account and password login screen, an account typed",
             gatewayLogin);
const screenshot::Entry kStep1("account-register-phone",
                               "Phone registration step 1 with the captcha box shown",
                               registrationPhone);
const screenshot::Entry kStep2("account-register-code",
                               "Phone registration step 2 counting down to a new SMS code",
                               registrationCode);
const screenshot::Entry kStep3("account-register-password",
                               "Phone registration step 3: the password and its rule",
                               registrationPassword);

} // namespace

} // namespace accountloginscreensentry
