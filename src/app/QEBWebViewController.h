#pragma once
// The app's generic web page: links in posts, banners, activities, agreements and help pages
// open in it. A slide-in page (a panel on a tablet, pushed on a phone) over the app's web view,
// titled by the page unless given a title, with an options menu (refresh, share, open in the
// desktop's browser). Pages of the store's own hosts, and pages the app asks to be logged in
// (needLogin), are first sent through the account's login bridge and loaded in their
// logged-in form under the app's own user agent; any other page loads directly under the
// system's agent, whatever markers its address carries, so no login token ever leaves for an
// outside host. Leaving the page restores the app's agent. Main thread only.

#include "src/app/NKNavigationController.h"
#include "src/app/RightSlideViewController.h"
#include "src/share/QEBSocialShareUI.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

class RXWebView;

namespace platform {
class View;
}

class QEBWebViewController : public RightSlideViewController,
                             public platform::WebViewDelegate,
                             public NKNavigationControllerDelegate {
    Q_OBJECT

public:
    // The marker of a login-bridge link and its kind.
    static constexpr char kFromKey[] = "from";
    static constexpr char kLoginBridgeMarker[] = "loginBridge";
    static constexpr char kTypeKey[] = "type";
    static constexpr char kMoreImage[] = "NaviBar_icon_more";
    static constexpr int kNotConnectedCode = -1009;
    static constexpr char kNotConnectedText[] = "请连接至互联网后刷新页面";
    static constexpr double kHudSeconds = 1.5;
    static constexpr char kTitleScript[] = "document.title";
    static constexpr int kWebBackgroundGrey = 252;
    // The options menu.
    static constexpr char kRefreshTitle[] = "刷新";
    static constexpr char kShareTitle[] = "分享";
    static constexpr char kOpenInBrowserTitle[] = "用 Safari 打开";
    static constexpr char kCancelTitle[] = "取消";
    // The share panel offers the microblog, a chat and the moments of the messaging platform;
    // the microblog text names the page.
    static constexpr char kSinaTextFormat[] = "分享网页:%@ ";
    // A web page's share claims no points.
    static constexpr int kNoPointsShareType = 3;
    static constexpr char kPageViewFormat[] = "%@_iOS";

    // An address text (percent-escaped once when it is no valid address) and a fixed title
    // (empty: the page's own).
    QEBWebViewController(const QString& url, const QString& title, QObject* parent = nullptr);
    // An address in a panel of `slideParentVC` (none: the caller's host).
    QEBWebViewController(const QUrl& url, platform::ViewController* slideParentVC,
                         QObject* parent = nullptr);
    ~QEBWebViewController() override;

    // Whether `url` is on one of the three own hosts: the gateway's (as the gateway and as the
    // server root) and the mobile site's.
    static bool isOwnHost(const QUrl& url);

    bool isQVURL() const { return isQVURL_; }
    bool showOptionsMenu() const { return showOptionsMenu_; }
    // Before the view loads.
    void setShowOptionsMenu(bool show) { showOptionsMenu_ = show; }
    bool needLogin() const { return needLogin_; }
    void setNeedLogin(bool need) { needLogin_ = need; }
    QString vcTitle() const { return vcTitle_; }
    void setVcTitle(const QString& title) { vcTitle_ = title; }
    RXWebView* webView() const;
    QUrl urlToLoad() const { return urlToLoad_; }
    void setUrlToLoad(const QUrl& url) { urlToLoad_ = url; }
    // The share panel of the last "分享"; the page keeps it.
    QEBSocialShareUI* shareUI() const { return shareUI_; }
    // The web view's current address when it has one, else urlToLoad.
    QUrl currentURL() const;

    // A slid-in outside page is as wide as its host's view; others the panel's width.
    double requireWidth() const override;
    std::optional<bool> canDragBackInThisView() const override { return false; }

    void setupOptionItem();
    // The options sheet, in the page's view.
    void showMoreOptions();
    void refresh();
    void showSharePanel();
    void openInBrowser();

    // ---- Web view delegate ----
    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The enterprise welcome card waiting for a web page to close comes back (once).
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QString pageTitle() const;

    bool isQVURL_ = false;
    bool showOptionsMenu_ = false;
    bool needLogin_ = false;
    QString vcTitle_;
    QPointer<RXWebView> webView_;
    QUrl urlToLoad_;
    QPointer<QEBSocialShareUI> shareUI_;
};
