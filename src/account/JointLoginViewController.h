#pragma once
// The login screen of the login service (while the server's joint-login switch is on): account
// and password, the answer to a picture captcha when the service asks for one, or WeChat when
// the messaging platform's app can be used. It hands the account to the session manager and
// follows the outcome the manager posts: success closes it, a captcha adds the captcha row, a
// messaging-platform account without binding or a risky login offers the login service's
// binding or risk-check page. Main thread only.

#include "src/account/LoginFormViewController.h"
#include "src/account/ThirdPartyLoginBtn.h"
#include "src/login-protocol/UQLoginRefreshAuthCodeProtocol.h"

#include <memory>

class JointLoginViewController : public LoginFormViewController,
                                 public UQLoginRefreshAuthCodeProtocol {
    Q_OBJECT

public:
    static constexpr char kAuthCodeLabel[] = "验证码";
    static constexpr char kAuthCodePlaceholder[] = "请输入验证码";
    static constexpr char kMissingAuthCodeMessage[] = "请输入验证码！";
    static constexpr char kRefreshFailedMessage[] = "刷新验证码失败";
    static constexpr char kRefreshTooFastMessage[] = "您刷新验证码过快了～";
    static constexpr char kWeChatIcon[] = "icon_wechat_login";
    static constexpr char kWeChatTitle[] = "微信登录";
    static constexpr char kBindQuestion[] = "您的微信账号还未绑定Quiva账号，是否继续？";
    static constexpr char kRiskQuestion[] =
        "您的账号存在风险，为了账号安全需要验证登录，是否继续？";
    static constexpr char kConfirmTitle[] = "确定";

    explicit JointLoginViewController(QObject* parent = nullptr);
    ~JointLoginViewController() override;

    bool isNeedAuthCode() const { return isNeedAuthCode_; }
    platform::TextField* tf_authCode() const { return tf_authCode_; }
    platform::Button* authCodeButton() const { return authCodeButton_; }
    ThirdPartyLoginBtn* weiXinLoginBtn() const { return weiXinLoginBtn_; }
    QString authCode() const { return authCode_; }
    QString encryptKey() const { return encryptKey_; }

    void loginAccount() override;
    void weiXinLogin();
    void refreshAuthCode(platform::Button* sender);

    // ---- Captcha refresh answers of the login client ----
    void onRefreshAuthCodeSuccessWithEncryptKey(const QString& encryptKey,
                                                const QByteArray& picData) override;
    void onRefreshAuthCodeFailed(qint32 status, const QString& errorMessage) override;
    void onRefreshAuthCodeError(const NetError& error) override;
    void refreshRequestAuthCodeTooFast(const QString& errorMessage) override;

protected:
    bool hasCaptchaRow() const override { return isNeedAuthCode_; }
    platform::TableViewCell* extraCell(int row, const QString& identifier) override;
    void buildFooterExtras(platform::View& footer) override;
    void placeResetPwdLink(platform::View& footer) override;
    void viewDidLoad() override;

private:
    class Receiver;
    void loginCallBack(const platform::Notification& notification);
    void showCaptchaPicture(const QString& encryptKey, const QByteArray& picData);
    void offerCheckUser(const QVariantMap& response, bool bind);

    std::shared_ptr<Receiver> receiver_;
    bool isNeedAuthCode_ = false;
    QPointer<platform::TextField> tf_authCode_;
    QPointer<platform::Button> authCodeButton_;
    QPointer<ThirdPartyLoginBtn> weiXinLoginBtn_;
    platform::Image authCodePicture_;
    QString authCode_;
    QString encryptKey_;
};
