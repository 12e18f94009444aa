#pragma once
// The book Q&A pages: asks the banner's link for the address of the Q&A list page, loads it
// in a web view and offers the Q&A categories in a drop-down title; a picked category loads
// the list again filtered by it. Links open in the same web view; the title tells a list
// page, an article and a paper book's page (another host) apart. Back goes back in the web
// history (then "关闭" shows), else closes. Every reload (first load, login, category) starts
// a fresh web view. Main thread.

#include "src/app/NKNavigationController.h"
#include "src/net/WithRXRequestViewController.h"
#include "src/store/detail/BookAskCategoryItem.h"
#include "src/store/detail/BookAskWebVCTitleView.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXWebView.h"

#include "platform/components/WebView.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <memory>

struct NetError;

class BookAskWebViewController : public WithRXRequestViewController,
                                 public platform::WebViewDelegate,
                                 public NKNavigationControllerDelegate {
    Q_OBJECT

public:
    static constexpr char kCloseTitle[] = "关闭";
    static constexpr char kUrlKey[] = "url";
    static constexpr char kEmptyAddressText[] = "服务器开小差啦,请稍后重试哈～";
    static constexpr char kLoginText[] = "请登录后重试哈～";
    static constexpr char kArticleTitle[] = "文章详情";
    static constexpr char kPaperBookTitle[] = "纸书详情";
    static constexpr char kLocationScript[] = "location.href";
    static constexpr char kPageViewName[] = "书问_iOS";
    static constexpr qint64 kNeedLoginCode = 33;
    static constexpr int kCancelledCode = -999;
    static constexpr int kNotConnectedCode = -1009;
    static constexpr int kBackgroundGrey = 252;
    static constexpr double kTitleWidth = 120;
    static constexpr double kTitleHeight = 44;
    static constexpr double kItemSpace = 16;

    // `url`: the banner's link, percent-escaped as UTF-8 here.
    explicit BookAskWebViewController(const QString& url, QObject* parent = nullptr);
    ~BookAskWebViewController() override;

    BookAskWebVCTitleView* titleMenu() const { return titleMenu_; }
    NaviBarItem* closeItem() const { return closeItem_; }
    RXWebView* webView() const { return webView_; }
    const QString& seedUrl() const { return seedUrl_; }
    const QUrl& listUrl() const { return listUrl_; }
    const std::shared_ptr<BookAskCategoryItem>& selectedCategory() const {
        return selectedCategory_;
    }
    bool isLoadingHomeURL() const { return loadHomeURLTask_ != 0; }

    // A fresh web view, then the list address from the seed link, then the list page.
    void reloadHomeListPage();
    void onBack();
    void onClose();
    std::optional<bool> canDragBackInThisView() const override { return false; }

    void webViewDidFinishLoad(platform::WebView* webView) override;
    void webViewDidFailLoadWithError(platform::WebView* webView,
                                     const platform::WebViewError& error) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupNavigationBar();
    void didLoadHomeAddress(const QVariant& reply);
    void didFailHomeAddress(const NetError& error);
    void showPage(const QUrl& address);

    QPointer<BookAskWebVCTitleView> titleMenu_;
    QPointer<NaviBarItem> closeItem_;
    QPointer<RXWebView> webView_;
    QString seedUrl_;
    QUrl listUrl_;
    std::shared_ptr<BookAskCategoryItem> selectedCategory_;
    quint64 loadHomeURLTask_ = 0;
};
