/*
 * Hosts a web page and turns its app-scheme links into native actions. A tapped link passes
 * through webViewShouldStartLoadWithRequest, which works out whether its source may act, to
 * decideOnLink, which buys, asks a guest, opens a book or lets the load go on. A link stored with
 * setBuyUrl takes the same route from webViewDidFinishLoad. The web view reports here only while
 * its delegate is set, which the appear and disappear methods control.
 */
#include "src/subscription/ReadCardIntroduceVC.h"

#include "src/account/StoreHosts.h"
#include "src/account/UserManager.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/payment/IAPManager.h"
#include "src/net/ServerReply.h"
#include "src/ui/RXWebView.h"

#include "platform/components/BlockAlertView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"

namespace {

QString introduceText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The text after the link's last "=" (the whole link when it has none).
QString readCardLinkTail(const QString& link) {
    // Without "=", lastIndexOf gives -1 and mid(0) returns the whole link; "a=1&id=42" gives "42".
    return link.mid(link.lastIndexOf(QLatin1Char('=')) + 1);
}

} // namespace

ReadCardIntroduceVC::ReadCardIntroduceVC(const QString& readCardIntroduceUrl, const QString& title,
                                         QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , readCardIntroduceUrl_(readCardIntroduceUrl)
    , bannerTitle_(title) {
    setObjectName(QStringLiteral("ReadCardIntroduceVC"));
    setHidesBottomBarWhenPushed(true);
    setTitle(bannerTitle_.isEmpty() ? introduceText(kDefaultTitle) : bannerTitle_);
}

ReadCardIntroduceVC::~ReadCardIntroduceVC() {
    // webView_ is null when loadView never ran. Clearing the delegate keeps the web view from
    // calling a destroyed screen.
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

void ReadCardIntroduceVC::loadView() {
    WithRXRequestTableViewController::loadView();
    auto* web = new RXWebView(view()->bounds());
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setDelegate(this);
    view()->addSubview(web);
    webView_ = web;
}

void ReadCardIntroduceVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    const QUrl address(readCardIntroduceUrl_);
    // An address QUrl rejects is percent-encoded and tried again. The excluded characters keep the
    // separators and existing escapes intact, so "%20" does not become "%2520".
    webView_->loadRequest(
        address.isValid()
            ? address
            : QUrl(QString::fromLatin1(QUrl::toPercentEncoding(readCardIntroduceUrl_, ":/?&=#%"))));
}

void ReadCardIntroduceVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // Undoes the detaching in viewWillDisappear; without it, links would no longer reach
    // decideOnLink after returning from a pushed page.
    if (webView_) {
        webView_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void ReadCardIntroduceVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate(nullptr);
    }
}

void ReadCardIntroduceVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

QString ReadCardIntroduceVC::pageViewName() const {
    return QString::fromLatin1(kPageViewFormat).arg(title());
}

int ReadCardIntroduceVC::numberOfRows(platform::TableView*, int) {
    // The base class is a table screen, but the web view supplies all the content.
    return 0;
}

bool ReadCardIntroduceVC::decideOnLink(const QUrl& url, const QString& urlText, bool trusted) {
    // Links of other schemes load as usual, whatever `trusted` says.
    if (url.scheme().compare(QLatin1String(kAppScheme), Qt::CaseInsensitive) != 0) {
        return true;
    }
    // Refused before productID_ is written, so such a link cannot change the product a guest is
    // being asked about.
    if (!trusted) {
        return false;
    }
    productID_ = readCardLinkTail(urlText);
    // The engine lowercases what stands where a host would: the words match in any case.
    if (urlText.contains(QLatin1String(kBuyWord), Qt::CaseInsensitive)) {
        if (UserManager::sharedUserManager().isLoggedIn()) {
            purchase(productID_);
        } else {
            askGuest();
        }
        return false;
    }
    if (urlText.contains(QLatin1String(kDetailWord), Qt::CaseInsensitive)) {
        // A tail that is not a number becomes book id 0.
        const qint64 bookId = readCardLinkTail(urlText).toLongLong();
        if (platform::NavigationController* navigation = navigationController()) {
            navigation->pushViewController(
                ScreenFactory::shared().makeBookSlideVC2(bookId).release(), true);
        }
        return false;
    }
    return true;
}

bool ReadCardIntroduceVC::webViewShouldStartLoadWithRequest(platform::WebView* web,
                                                            const platform::WebViewRequest& request,
                                                            NavigationType) {
    // The address tested is that of the page holding the link, not the link's own target; a null
    // web view counts as not trusted.
    const bool trusted =
        request.isMainFrame && web && StoreHosts::isStoreAddress(web->requestURL());
    return decideOnLink(request.url, request.urlText, trusted);
}

void ReadCardIntroduceVC::webViewDidFinishLoad(platform::WebView*) {
    // Runs after every finished load, so the usual case is that nothing is pending.
    if (buyUrl_.isEmpty()) {
        return;
    }
    // Handled once: a reload must not start a second purchase.
    const QString pending = buyUrl_;
    buyUrl_.clear();
    decideOnLink(QUrl(pending), pending, true);
}

void ReadCardIntroduceVC::purchase(const QString& productId) {
    IAPManager::sharedInstance().requestPurchaseWithProductID(productId);
}

void ReadCardIntroduceVC::askGuest() {
    auto* alert = new platform::BlockAlertView(QString(), introduceText(kGuestMessage));
    alert->setCancelButtonWithTitle(introduceText(kGuestCancel));
    // This button only asks for the login; the handler does not resume the purchase afterwards.
    alert->addButtonWithTitle(introduceText(kGuestLogin), [] {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    });
    // The alert may outlive this screen, so the buy handler checks that it still exists. It reads
    // productID_ when tapped, not when the alert was built.
    QPointer<ReadCardIntroduceVC> self(this);
    alert->addButtonWithTitle(introduceText(kGuestBuy), [self] {
        if (self) {
            self->purchase(self->productID_);
        }
    });
    alert->show();
}
