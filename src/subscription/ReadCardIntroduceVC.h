#pragma once
// The read-card purchase page: a store web page (the card information page, or a banner's page)
// whose app-scheme links buy a card's store product ("buyZestReadCard", the product id after the
// link's last "=") or open a card book's detail page ("openZestReadCardDetail", the book id after
// the last "="). A visitor is asked first whether to log in or buy for this device alone. A link
// handed over before the page loads (a push or an app link, setBuyUrl) is handled once, when the
// first load finishes. Links are obeyed only from the main frame of a page on the store's own
// hosts, so a foreign page or frame cannot start a purchase; others are refused and do nothing.
// Main thread.

#include "src/net/WithRXRequestTableViewController.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class RXWebView;

class ReadCardIntroduceVC : public WithRXRequestTableViewController,
                            public platform::WebViewDelegate {
    Q_OBJECT

public:
    static constexpr char kAppScheme[] = "zurozad.oruzoza";
    static constexpr char kBuyWord[] = "buyZestReadCard";
    static constexpr char kDetailWord[] = "openZestReadCardDetail";
    static constexpr char kDefaultTitle[] = "购买Zest卡";
    static constexpr char kGuestMessage[] =
        "游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。";
    static constexpr char kGuestCancel[] = "取消购买";
    static constexpr char kGuestLogin[] = "登录Quiva账号（推荐）";
    static constexpr char kGuestBuy[] = "游客模式购买";
    static constexpr char kPageViewFormat[] = "%1_iOS";
    static constexpr int kBackgroundGrey = 242;

    // `initWithReadCardIntroduceUrl:andTitle:`; an empty title shows "购买Zest卡".
    ReadCardIntroduceVC(const QString& readCardIntroduceUrl, const QString& title,
                        QObject* parent = nullptr);
    ~ReadCardIntroduceVC() override;

    const QString& readCardIntroduceUrl() const { return readCardIntroduceUrl_; }
    const QString& bannerTitle() const { return bannerTitle_; }
    const QString& buyUrl() const { return buyUrl_; }
    // The pending link, handled when a load finishes.
    void setBuyUrl(const QString& buyUrl) { buyUrl_ = buyUrl; }
    // The product id of the last app-scheme link.
    const QString& productID() const { return productID_; }
    RXWebView* webView() const { return webView_; }

    // What the page does with a link it is asked to load; false refuses the load. `trusted`
    // says whether its app-scheme links may act: they came from the main frame of a store page,
    // or were handed over by the app itself.
    bool decideOnLink(const QUrl& url, const QString& urlText, bool trusted);

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;

    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void purchase(const QString& productId);
    // A visitor chooses: cancel, log in, or buy for this device.
    void askGuest();
    QString pageViewName() const;

    QString readCardIntroduceUrl_;
    QString bannerTitle_;
    QString buyUrl_;
    QString productID_;
    QPointer<RXWebView> webView_;
};
