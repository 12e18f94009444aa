#pragma once
// The login screen of the gateway's account login (while the server's joint-login switch is
// off): account and password, sent by the session manager; a risky login (31: an SMS code to
// the bound phone, 32: a picture code) offers the verification page, any other failure says
// why. No captcha row and no WeChat entry. Main thread only.

#include "src/account/LoginFormViewController.h"
#include "src/net/NetError.h"

class LoginViewController : public LoginFormViewController {
    Q_OBJECT

public:
    static constexpr char kRiskQuestion[] =
        "您的账号存在风险，为了账号安全需要验证登录，是否继续？";
    static constexpr char kConfirmTitle[] = "确定";
    static constexpr char kFailedTitle[] = "未能登录";
    static constexpr char kFailedButton[] = "确定";
    static constexpr char kPhoneKey[] = "phone";
    static constexpr char kCodeKey[] = "code";
    // Gateway codes of a risky login.
    static constexpr qint64 kRiskSmsCode = 31;
    static constexpr qint64 kRiskPictureCode = 32;

    explicit LoginViewController(QObject* parent = nullptr);
    ~LoginViewController() override;

    qint32 checkType() const { return checkType_; }
    void setCheckType(qint32 checkType) { checkType_ = checkType; }

    void loginAccount() override;
    void _onLoginFailed(const QVariantMap& reply, const NetError& error);

protected:
    void placeResetPwdLink(platform::View& footer) override;

private:
    qint32 checkType_ = 0;
};
