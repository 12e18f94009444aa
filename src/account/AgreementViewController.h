#pragma once
// The user agreement page of the store ("/register_protocol.htm" on the gateway host over
// HTTPS), pushed from registration. Main thread.

#include "platform/components/WebView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

class AgreementViewController : public platform::ViewController, public platform::WebViewDelegate {
    Q_OBJECT

public:
    static constexpr char kTitleKey[] = "Quiva阅读用户协议";
    static constexpr char kPageName[] = "注册_Quiva阅读用户协议_iOS";
    static constexpr char kPagePath[] = "/register_protocol.htm";
    static constexpr int kBackgroundGrey = 252;
    // A phone's page reaches under the bottom edge by this much.
    static constexpr qreal kPhoneExtraHeight = 50;

    explicit AgreementViewController(QObject* parent = nullptr);
    ~AgreementViewController() override;

    platform::WebView* webView() const { return webView_; }
    void back();
    // The page's address: empty when no gateway is configured.
    static QUrl pageAddress();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<platform::WebView> webView_;
};
