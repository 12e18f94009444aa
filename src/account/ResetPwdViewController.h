#pragma once
// The login service's mobile page for recovering a forgotten password; the whole recovery
// happens inside the page. Pushed by both login screens. Main thread.

#include "net/WithRXRequestViewController.h"
#include "ui/RXWebView.h"

#include <QtCore/QPointer>

class ResetPwdViewController : public WithRXRequestViewController {
    Q_OBJECT

public:
    static constexpr char kTitleKey[] = "找回密码";
    static constexpr char kPageName[] = "找回密码_iOS";
    static constexpr char kPagePath[] = "/findloginpassword/fillAccountName.action";
    static constexpr int kBackgroundGrey = 252;

    explicit ResetPwdViewController(QObject* parent = nullptr);
    ~ResetPwdViewController() override;

    RXWebView* webView() const { return webView_; }
    void back();
    // The page's address: empty when no login service is configured.
    static QUrl pageAddress();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<RXWebView> webView_;
};
