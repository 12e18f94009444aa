#pragma once
// The login service's page that finishes a login it did not accept directly: binding a
// messaging-platform account, or proving a risky login. The page ends by navigating to the
// callback address with its result in the query; the screen catches that navigation (it is
// never loaded), hands the token back to the login service and closes when the session
// manager reports the login as successful. Main thread.

#include "net/WithRXRequestTableViewController.h"
#include "ui/RXWebView.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QVUserModel;

namespace platform {
struct Notification;
}

class JointCheckUserViewController : public WithRXRequestTableViewController,
                                     public platform::WebViewDelegate {
    Q_OBJECT

public:
    static constexpr char kStatusKey[] = "status";
    static constexpr char kStatusTrue[] = "true";
    static constexpr char kTokenKey[] = "token";
    static constexpr char kSafeTokenKey[] = "safe_token";
    static constexpr char kErrorMsgKey[] = "error_msg";
    static constexpr char kErorMsgKey[] = "eror_msg";
    static constexpr char kPageNameFormat[] = "%1_iOS";
    // The openers' titles.
    static constexpr char kBindingTitle[] = "用户绑定";
    static constexpr char kRiskTitle[] = "风险用户认证";
    // Query names of the page address.
    static constexpr char kAppIdParam[] = "appid";
    static constexpr char kTokenParam[] = "token";
    static constexpr char kBindingCallbackParam[] = "succcb";
    static constexpr char kRiskCallbackParam[] = "returnurl";

    enum class PageKind { Binding, Risk };

    JointCheckUserViewController(platform::TableView::Style style, const QVUserModel& loginUser,
                                 const QString& baseLoadUrl, QObject* parent = nullptr);
    ~JointCheckUserViewController() override;

    // The binding or risk page for a jump address of the login service: the jump address with
    // "appid", "token" and the callback address ("succcb" for binding, "returnurl" for a risky
    // login) escaped in its query. Empty when the jump address is no http(s) address on the
    // login service's host, or the token is empty.
    static QString pageAddress(const QString& jumpUrl, qint16 appId, const QString& jumpToken,
                               PageKind kind);
    // The callback's query read as the page writes it: pieces split at "&" and at "=", values
    // as they stand (not percent-decoded), a piece without "=" ignored, a later name winning.
    static QVariantMap callbackParameters(const QString& urlText);

    RXWebView* webView() const { return webView_; }
    const QString& baseLoadUrl() const { return baseLoadUrl_; }
    const std::shared_ptr<QVUserModel>& loginUser() const { return loginUser_; }

    // Closes the screen: hides the slide panel it is in, else pops it, else (the root of a
    // presented navigation) dismisses that navigation.
    void onBackBtnPressed();
    void loginCallBack(const platform::Notification& notification);

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QString pageName() const;
    void handleCallback(const QString& urlText);

    std::shared_ptr<QVUserModel> loginUser_;
    QString baseLoadUrl_;
    QPointer<RXWebView> webView_;
};
