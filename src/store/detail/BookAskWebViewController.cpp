/*
 * Shows the Q&A pages in two steps: a POST to the seed link returns the address of the list page,
 * and that address, extended by the picked category's query, is loaded into the web view. When a
 * page has finished loading, a script reads its address, and showPage() sets the title and the
 * drop-down by comparing it with listUrl_. Login and a picked category both go through
 * reloadHomeListPage(), which replaces the web view and lets one address request run at a time.
 */
#include "src/store/detail/BookAskWebViewController.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/data/ServerValue.h"
#include "src/net/NetError.h"
#include "src/net/ServerReply.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/detail/BookAskWebVCTitleView.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXWebView.h"
#include "src/util/NSURLQueries.h"
#include "src/util/QEBConstants.h"
#include "src/util/URICode.h"

#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

// What a legacy "percent escapes with UTF-8" leaves as it is: every character a URL may hold
// except "%", which is escaped again.
QString escapedUtf8(const QString& text) {
    // Neither the space nor "%" is in the list, so "a b" becomes "a%20b", while "a%20b" becomes
    // "a%2520b".
    return URICode::percentEscape(text, QByteArrayLiteral("!#$&'()*+,-./:;=?@_~"));
}

QColor pageGrey() {
    const int grey = BookAskWebViewController::kBackgroundGrey;
    return QColor(grey, grey, grey);
}

} // namespace

BookAskWebViewController::BookAskWebViewController(const QString& url, QObject* parent)
    : WithRXRequestViewController(parent)
    , seedUrl_(escapedUtf8(url)) {
    setObjectName(QStringLiteral("BookAskWebViewController"));
    setHidesBottomBarWhenPushed(true);
}

// The web view and the notification center refer to this controller, so both are detached before
// it goes away, and a running address request is cancelled.
BookAskWebViewController::~BookAskWebViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (loadHomeURLTask_ != 0) {
        platform::HttpClient::shared().cancel(loadHomeURLTask_);
    }
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

void BookAskWebViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    view()->setBackgroundColor(pageGrey());
    setupNavigationBar();
    reloadHomeListPage();
    const QPointer<BookAskWebViewController> self(this);
    // Login success loads the list again. This is also how the page recovers after
    // didFailHomeAddress() has asked for a login.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [self](const platform::Notification&) {
            if (self) {
                self->reloadHomeListPage();
            }
        },
        this);
}

void BookAskWebViewController::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void BookAskWebViewController::viewDidDisappear(bool animated) {
    WithRXRequestViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void BookAskWebViewController::setupNavigationBar() {
    auto* titleView = new BookAskWebVCTitleView(QRectF(0, 0, kTitleWidth, kTitleHeight));
    // The item's title is read once here as the initial title, so it has to be set before the view
    // loads.
    titleView->setInitialTitle(navigationItem()->title());
    const QPointer<BookAskWebViewController> self(this);
    titleView->setDidSelectCategory([self](const std::shared_ptr<BookAskCategoryItem>& item) {
        if (self) {
            // Stored before the reload. If an address request is already running, the reload
            // returns early, but the choice still counts, because didLoadHomeAddress() reads
            // selectedCategory_ when the reply comes.
            self->selectedCategory_ = item;
            self->reloadHomeListPage();
        }
    });
    navigationItem()->setTitleView(titleView);
    titleMenu_ = titleView;

    auto* back = NaviBarItem::backItemWithTarget(
        this, [this](platform::Control*, platform::Event*) { onBack(); });
    auto* close = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onClose(); },
        QString::fromUtf8(kCloseTitle), QString());
    // Hidden until onBack() has gone back in the web history once; every fresh web view hides it
    // again.
    close->customView()->setHidden(true);
    closeItem_ = close;
    navigationItem()->setLeftBarButtonItems(
        {back, platform::BarButtonItem::fixedSpace(kItemSpace), close});
}

void BookAskWebViewController::onBack() {
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
        if (closeItem_) {
            closeItem_->customView()->setHidden(false);
        }
        return;
    }
    onClose();
}

void BookAskWebViewController::onClose() {
    // A page shown in a right slide is closed by its slide host; otherwise it is popped from the
    // navigation stack. With neither of them nothing happens.
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
    } else if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
}

void BookAskWebViewController::reloadHomeListPage() {
    // While a request runs, the current web view is the one waiting for its address, so it must
    // not be replaced.
    if (loadHomeURLTask_ != 0) {
        return;
    }
    if (webView_) {
        // The delegate is cleared first, so the old web view no longer reports to this controller;
        // deleteLater() then deletes it once control is back in the event loop.
        webView_->setDelegate(nullptr);
        webView_->removeFromSuperview();
        webView_->deleteLater();
    }
    if (closeItem_) {
        // The new web view starts without a history to go back in.
        closeItem_->customView()->setHidden(true);
    }
    auto* web = new RXWebView(view()->bounds());
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setScalesPageToFit(true);
    web->setBackgroundColor(pageGrey());
    web->setDelegate(this);
    view()->addSubview(web);
    webView_ = web;
    // The loading animation covers the wait for the address as well, before the web view has
    // anything to load. The paths that report an error hide it again.
    web->setLoadingAnimationsHidden(false);

    const QPointer<BookAskWebViewController> self(this);
    loadHomeURLTask_ = ZODOdevAPIClient::defaultClient().POST(
        seedUrl_, QString(), QVariant(),
        [self](const QVariant& reply) {
            if (self) {
                // Reset before the reply is handled, so a reload started during the handling is
                // not turned away by the check for a running request.
                self->loadHomeURLTask_ = 0;
                self->didLoadHomeAddress(reply);
            }
        },
        [self](const NetError& error, const QVariant&) {
            if (self) {
                self->loadHomeURLTask_ = 0;
                self->didFailHomeAddress(error);
            }
        });
}

void BookAskWebViewController::didLoadHomeAddress(const QVariant& reply) {
    const QString address = escapedUtf8(
        ServerValue::toText(ServerValue::at(reply.toMap(), QString::fromLatin1(kUrlKey))));
    // A missing or empty address ends the load here; listUrl_ keeps its earlier value.
    if (address.isEmpty()) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kEmptyAddressText), 0);
        if (webView_) {
            webView_->setLoadingAnimationsHidden(true);
        }
        return;
    }
    // Without a picked category the address is loaded with no added query.
    const QVariantMap query =
        selectedCategory_ ? selectedCategory_->categoryQuery() : QVariantMap();
    // Kept in a member because showPage() later recognises the list page by it.
    listUrl_ = NSURLQueries::qeb_URLByAppendQuery(QUrl(address, QUrl::TolerantMode), query);
    if (webView_) {
        webView_->loadRequest(listUrl_);
    }
}

void BookAskWebViewController::didFailHomeAddress(const NetError& error) {
    // A cancelled request is no failure to tell the user about.
    if (error.code == kCancelledCode) {
        return;
    }
    if (webView_) {
        webView_->setLoadingAnimationsHidden(true);
    }
    // The code means "login needed" only for an error of the API itself, so both are checked. The
    // notification asks for the login, and the text tells the user why the page stays empty.
    if (error.isQVEAPIError() && error.code == kNeedLoginCode) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kLoginText), 0);
        return;
    }
    RXExtention::showErrorWithStatusDuration(error.localizedDescription, 0);
}

void BookAskWebViewController::webViewDidFinishLoad(platform::WebView* webView) {
    const QPointer<BookAskWebViewController> self(this);
    const QPointer<platform::WebView> loaded(webView);
    webView->evaluateJavaScript(QString::fromLatin1(kLocationScript),
                                [self, loaded](const QVariant& result, bool ok) {
                                    // The script answers later, and a reload may have replaced the
                                    // web view by then; an answer from an old one must not change
                                    // the title.
                                    if (self && loaded && loaded == self->webView_.data() && ok) {
                                        self->showPage(QUrl(result.toString()));
                                    }
                                });
}

void BookAskWebViewController::showPage(const QUrl& address) {
    if (address.isEmpty() || !titleMenu_) {
        return;
    }
    const bool sameHost = address.host().compare(listUrl_.host(), Qt::CaseInsensitive) == 0;
    // A page counts as a list when it is exactly the loaded address, or when it is on the same
    // host and carries the category id in its query. That way a list reached by a link inside the
    // page is recognised too.
    const bool listPage =
        address == listUrl_ || (sameHost && NSURLQueries::qeb_urlQueries(address).contains(
                                                QString::fromLatin1(BookAskCategoryItem::kIdKey)));
    // Categories can be picked on list pages only.
    titleMenu_->setPopoverEnabled(listPage);
    if (listPage) {
        // An id of 1 or more shows the category's name; an id of 0, like no choice at all, shows
        // the item's title.
        titleMenu_->setTitle(selectedCategory_ && selectedCategory_->catagoryid() >= 1
                                 ? selectedCategory_->catagoryname()
                                 : navigationItem()->title());
    } else {
        // Within the list's host the page is taken for an article, on another host for a paper
        // book.
        titleMenu_->setTitle(QString::fromUtf8(sameHost ? kArticleTitle : kPaperBookTitle));
    }
}

void BookAskWebViewController::webViewDidFailLoadWithError(platform::WebView*,
                                                           const platform::WebViewError& error) {
    // Only a missing connection is shown to the user; other load errors pass silently.
    if (error.code == kNotConnectedCode) {
        RXExtention::showErrorWithStatusDuration(error.localizedDescription, 0);
    }
}
