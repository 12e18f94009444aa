#pragma once
// The web page of a store campaign, sending a book (kind 1) or one-click buying (kind 2): it
// asks the gateway for the campaign's address logged in as the current user, loads it, and
// carries out the page's links of the app's scheme (back to the store, to the bought books, a
// login, buying listed books at once, a book's detail page). Those links are obeyed only from
// pages on the store's own hosts: a page followed elsewhere could otherwise order books, open
// pages or change the next logged-in address. Links of other schemes load in the page.
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/ui/RXWebView.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

class BannerActivityDAO;
class BookModel;
class CartPayConfirmDao;

class BannerActivityVC : public WithRXRequestTableViewController,
                         public platform::WebViewDelegate,
                         public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kAppScheme[] = "zurozad.oruzoza";
    static constexpr char kComeToBookStore[] = "comeToBookStore";
    static constexpr char kComeToBookShelfAlreadyBought[] = "comeToBookShelfAlreadyBought";
    static constexpr char kHighPraise[] = "highPraise";
    static constexpr char kOneClickBuy[] = "oneClickBuy";
    static constexpr char kOpenBookDetail[] = "openBookDetail";
    static constexpr char kSendBookValue[] = "sendbook";
    static constexpr char kBookIdsMark[] = "bookIds=";
    static constexpr char kBookIdsEnd[] = "&t";
    static constexpr char kSourceFormat[] = "%1&operationSource=%2";
    static constexpr char kPageViewFormat[] = "%1_iOS";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kCartEvent[] = "书城_子模块";
    static constexpr char kCartEventLabel[] = "购物车_结算_PV";
    static constexpr double kDelay = 0.3;

    // `initWithStyle:bannerActivityType:operationSource:`: asks for the campaign's address at
    // once.
    BannerActivityVC(platform::TableView::Style style, qint32 bannerActivityType,
                     qint32 operationSource, QObject* parent = nullptr);
    ~BannerActivityVC() override;

    qint32 bannerActivityType() const { return bannerActivityType_; }
    qint32 operationSource() const { return operationSource_; }
    RXWebView* webView() const;
    const QString& bannerTitle() const { return bannerTitle_; }
    const QString& baseLoadUrl() const { return baseLoadUrl_; }
    const QString& urlValue() const { return urlValue_; }
    const QString& sendBookBookIds() const { return sendBookBookIds_; }
    BannerActivityDAO* bannerActivityDAO() const { return bannerActivityDAO_.get(); }
    CartPayConfirmDao* cartPayConfirmDao() const { return cartPayConfirmDao_.get(); }
    // The address the last reply loads (or is about to load, 0.3 s after it came).
    const QString& addressToLoad() const { return addressToLoad_; }

    // Asks for the address again after a login.
    void loginSuccess();
    // Closes the page; with "comeToBookStore" the store tab is selected 0.3 s later.
    void onBackBtnPressed(const QString& reason = QString());
    void OnTabGoShelf();
    void OnTapOneClickBuyWithBookIds(const QStringList& bookIds);
    static QList<std::shared_ptr<BookModel>> parseBooksInCart(const QVariant& bookInfos);
    // Whether an address of the app's scheme may be obeyed from the page at `pageUrl`: only
    // from the store's own hosts.
    static bool isTrustedSource(const QUrl& pageUrl);

    bool webViewShouldStartLoadWithRequest(platform::WebView* webView,
                                           const platform::WebViewRequest& request,
                                           NavigationType navigationType) override;
    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;
    // A load of the page has started and not yet ended.
    bool isPageLoading() const { return pageLoading_; }

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    int numberOfRows(platform::TableView* tableView, int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void onAddressReply(const QVariantMap& reply);
    void onConfirmReply(const QVariantMap& reply);
    bool followAppLink(const QString& address);

    qint32 bannerActivityType_;
    qint32 operationSource_;
    QPointer<RXWebView> webView_;
    QString bannerTitle_;
    QString baseLoadUrl_;
    QString urlValue_;
    QString sendBookBookIds_;
    QString addressToLoad_;
    bool pageLoading_ = false;
    std::unique_ptr<BannerActivityDAO> bannerActivityDAO_;
    std::unique_ptr<CartPayConfirmDao> cartPayConfirmDao_;
};
