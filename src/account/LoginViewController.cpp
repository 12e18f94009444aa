/*
 * Sends account and password to the user manager and acts on a single reply callback. A reply with
 * code 0 closes the form; the rest goes to _onLoginFailed(), which either offers a verification
 * page or shows the error text. loginUser_ carries the data through all of this: loginAccount()
 * fills it, the risk branch adds the phone, and the verification page receives it.
 */
#include "src/account/LoginViewController.h"

#include "src/account/AccountScreenFactory.h"
#include "src/account/LoginScreenNotifications.h"
#include "src/account/UserManager.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ConstraintMaker.h"
#include "platform/views/Button.h"

LoginViewController::LoginViewController(QObject* parent)
    : LoginFormViewController(parent) {}

LoginViewController::~LoginViewController() = default;

void LoginViewController::placeResetPwdLink(platform::View&) {
    platform::Button* login = loginButton();
    const qreal inset = isPushOut() ? 32 : 16;
    platform::ConstraintMaker::makeConstraints(
        *resetPwdAttributedLabel(), [login, inset](platform::ConstraintMaker& make) {
            make.centerX().equalToSuperview();
            // Starting 4 below a button that ends at 52, the link covers 56 to 98 and fits the
            // 120-point footer.
            make.top().equalTo(*login, platform::LayoutAttribute::Bottom).offset(4);
            make.left().equalToSuperview().offset(inset);
            make.right().equalToSuperview().offset(-inset);
            make.height().equalTo(kLinkHeight);
        });
}

void LoginViewController::loginAccount() {
    captureFields();
    if (pwd_.isEmpty()) {
        showMessage(QString::fromUtf8(kMissingPasswordMessage));
        return;
    }
    loginUser_.setUserName(account_);
    loginUser_.setPassword(pwd_);
    // loginUser_ is reused between attempts, so the captcha answer is cleared explicitly.
    loginUser_.setAuthCode(QString());
    // The reply may arrive after the screen has closed; the guarded pointer then makes the
    // callback do nothing.
    QPointer<LoginViewController> self(this);
    UserManager::sharedUserManager().loginWithUser(
        loginUser_, [self](const QVariantMap& reply, const NetError& error) {
            if (!self) {
                return;
            }
            const QVariant code = reply.value(QLatin1String(kCodeKey));
            // Comparing as text accepts both a numeric 0 and the string "0". A reply without a
            // code is treated as a failure.
            const bool codeIsZero = code.isValid() && code.toString() == u"0";
            if (!reply.isEmpty() && error.isNull() && codeIsZero) {
                self->closeAfterLogin();
            } else {
                self->_onLoginFailed(reply, error);
            }
        });
}

void LoginViewController::_onLoginFailed(const QVariantMap& reply, const NetError& error) {
    // The error must come from the QVE API as well as match a code, since equal numbers from
    // another source could mean something else.
    if (error.isQVEAPIError() && (error.code == kRiskSmsCode || error.code == kRiskPictureCode)) {
        checkType_ = error.code == kRiskSmsCode ? 0 : 1;
        const QString phone = reply.value(QLatin1String(kPhoneKey)).toString();
        QPointer<LoginViewController> self(this);
        QVBaseToastView::toastViewOptionWithTitle(
            QString::fromUtf8(kRiskQuestion),
            QVToastButtonItem{QString::fromUtf8(kCancelTitle), {}},
            QVToastButtonItem{
                QString::fromUtf8(kConfirmTitle),
                [self, phone] {
                    if (!self) {
                        return;
                    }
                    // The phone is stored before `details` is built, because the variant holds a
                    // copy of loginUser_ and would miss a later change. Nothing is stored if the
                    // user cancels.
                    self->loginUser_.setPhone(phone);
                    QVariantMap details{{QLatin1String(kCheckUserLoginUserKey),
                                         QVariant::fromValue(self->loginUser_)},
                                        {QLatin1String(kCheckUserCheckTypeKey),
                                         QVariant::fromValue(quint32(self->checkType_))}};
                    self->openCheckUser(AccountScreenFactory::account().makeCheckUserViewController(
                                            self->loginUser_, self->checkType_),
                                        details);
                }})
            ->show();
        return;
    }
    QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kFailedTitle), error.localizedDescription,
        QVToastButtonItem{QString::fromUtf8(kFailedButton), {}})
        ->show();
}
