#pragma once
// The points lottery page: the store's lucky-draw web page shown logged in through the login
// bridge, with the left button back ("去书城" when opened from the store) and the right button
// "去抽奖" that reloads it logged in afresh. The page's app-scheme links go back to the points
// page ("comeBackToAcountScore") or share to the microblog or the messaging platform
// ("shareType"); they are obeyed only from the main frame of a page on the store's own hosts,
// any other app-scheme link is refused. A draw address over plain HTTP on a store host is
// asked for over HTTPS, so the bridge's token never travels in the clear. Main thread.

#include "src/net/WithRXRequestTableViewController.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

class RXWebView;

class LuckyDrawVC : public WithRXRequestTableViewController, public platform::WebViewDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isShowBackBookStore READ isShowBackBookStore WRITE setIsShowBackBookStore)

public:
    static constexpr char kAppScheme[] = "zurozad.oruzoza";
    static constexpr char kComeBackToAcountScore[] = "comeBackToAcountScore";
    static constexpr char kShareTypeKey[] = "shareType";
    static constexpr char kSinaShare[] = "新浪微博";
    static constexpr char kWechatFriendShare[] = "微信好友";
    static constexpr char kWechatTimelineShare[] = "微信朋友圈";
    static constexpr char kBackToStoreTitle[] = "去书城";
    static constexpr char kDrawAgainTitle[] = "去抽奖";
    static constexpr char kPageViewFormat[] = "%1_iOS";

    // `initWithLuckyDrawUrl:andTitle:`.
    LuckyDrawVC(const QString& luckyDrawUrl, const QString& title, QObject* parent = nullptr);
    ~LuckyDrawVC() override;

    const QString& luckyDrawUrl() const { return luckyDrawUrl_; }
    RXWebView* webView() const { return webView_; }
    bool isShowBackBookStore() const { return isShowBackBookStore_; }
    // Before the view loads.
    void setIsShowBackBookStore(bool show) { isShowBackBookStore_ = show; }

    // The address asked of the login bridge: `url` itself, or over HTTPS when it is a store
    // address over plain HTTP.
    static QString secureDrawUrl(const QString& url);
    // The share parameters of an app-scheme link: those after its last "zurozad.oruzoza://",
    // "&"-separated, each key the text before its first "=" and each value the text after its
    // last "=", percent-decoded as UTF-8.
    static QVariantMap shareParameters(const QString& link);

    // Leaves the page: the slide panel closes, or the page is popped.
    void onBackBtnPressed();
    // Reloads the draw logged in afresh.
    void onDrawAgain();

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;

    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Asks the bridge for a logged-in address and loads what it answers; `then` runs after.
    void loadLoggedIn(std::function<void()> then = {});
    QString pageViewName() const;

    QString luckyDrawUrl_;
    QPointer<RXWebView> webView_;
    bool isShowBackBookStore_ = false;
};
