/*
 * Shows a web page whose address first passes through the login bridge, then sorts every
 * navigation the web view asks about. The web view is made in loadView, viewDidLoad adds the bar
 * buttons and asks the bridge, and the bridge's answer starts the page load. As the web view's
 * delegate, the controller lets ordinary addresses through and turns app-scheme links into a step
 * back or a share. The delegate is set while the page is on show and cleared when it leaves, so a
 * hidden page reacts to no link.
 */
#include "src/commerce/gifts/LuckyDrawVC.h"

#include "src/account/QVEMLoginManager.h"
#include "src/account/StoreHosts.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ShellManagers.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXWebView.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

constexpr char kLuckyMarker[] = "zurozad.oruzoza://";

QString luckyText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

LuckyDrawVC::LuckyDrawVC(const QString& luckyDrawUrl, const QString& title, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , luckyDrawUrl_(luckyDrawUrl) {
    setObjectName(QStringLiteral("LuckyDrawVC"));
    setTitle(title);
    setHidesBottomBarWhenPushed(true);
}

LuckyDrawVC::~LuckyDrawVC() {
    // The web view can still exist here, so its delegate is cleared before the object it points to
    // is gone.
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QString LuckyDrawVC::secureDrawUrl(const QString& url) {
    QUrl address(url);
    // Only plain HTTP on a store host is rewritten. An HTTPS or foreign address goes back exactly
    // as it came, without being re-encoded.
    if (address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
        !StoreHosts::isStoreAddress(address)) {
        return url;
    }
    // The HTTPS port of the store's root when the page lives there, else the scheme's own.
    const QUrl root(ServerAddresses::root());
    const bool sameHost = root.host().compare(address.host(), Qt::CaseInsensitive) == 0 &&
                          root.scheme() == QLatin1String("https");
    address.setScheme(QStringLiteral("https"));
    address.setPort(sameHost ? root.port() : -1);
    return address.toString(QUrl::FullyEncoded);
}

QVariantMap LuckyDrawVC::shareParameters(const QString& link) {
    const QLatin1String marker(kLuckyMarker);
    // The search runs from the end, so a link holding the marker twice yields what follows the
    // second one. Without a marker the whole text is read.
    const qsizetype at = link.lastIndexOf(marker, -1, Qt::CaseInsensitive);
    QString tail = at < 0 ? link : link.mid(at + marker.size());
    // The parameters follow the link's name, when it has one ("share?shareType=…").
    if (const qsizetype query = tail.indexOf(QLatin1Char('?')); query >= 0) {
        tail = tail.mid(query + 1);
    }
    QVariantMap parameters;
    for (const QString& piece : tail.split(QLatin1Char('&'))) {
        // A piece without "=" is skipped. "a=b=c" stores "c" under "a", since the key ends at the
        // first "=" and the value starts after the last.
        const qsizetype first = piece.indexOf(QLatin1Char('='));
        if (first < 0) {
            continue;
        }
        const qsizetype last = piece.lastIndexOf(QLatin1Char('='));
        // Decoding comes after the split, so an escaped "&" or "=" inside a value cannot break it
        // up. A "+" stays a plus, and a repeated key keeps its last value.
        parameters.insert(piece.left(first),
                          QUrl::fromPercentEncoding(piece.mid(last + 1).toUtf8()));
    }
    return parameters;
}

void LuckyDrawVC::loadView() {
    WithRXRequestTableViewController::loadView();
    auto* web = new RXWebView(view()->bounds());
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setDelegate(this);
    view()->addSubview(web);
    webView_ = web;
}

void LuckyDrawVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    // The button callbacks hold a QPointer, which turns null when the controller is destroyed, so
    // a late press does nothing.
    QPointer<LuckyDrawVC> self(this);
    const auto back = [self](platform::Control*, platform::Event*) {
        if (self) {
            self->onBackBtnPressed();
        }
    };
    navigationItem()->setLeftBarButtonItem(
        isShowBackBookStore_ ? new NaviBarItem(this, back, luckyText(kBackToStoreTitle), QString())
                             : NaviBarItem::backItemWithTarget(this, back));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->onDrawAgain();
            }
        },
        luckyText(kDrawAgainTitle), QString()));
    loadLoggedIn();
}

void LuckyDrawVC::loadLoggedIn(std::function<void()> then) {
    QPointer<LuckyDrawVC> self(this);
    const QString fallback = luckyDrawUrl_;
    // The bridge is given the HTTPS form, while the fallback is the draw address as it was passed
    // in, with no token in it.
    QVEMLoginManager::sharedManager().requestTokenForUrl(
        secureDrawUrl(luckyDrawUrl_), [self, fallback, then](const QString& url, bool success) {
            // If the page went away while the bridge was working, nothing is loaded and `then`
            // does not run either.
            if (!self || !self->webView_) {
                return;
            }
            // A failed bridge still shows the draw, not logged in.
            self->webView_->loadRequest(QUrl(success ? url : fallback));
            if (then) {
                then();
            }
        });
}

void LuckyDrawVC::onDrawAgain() {
    if (!webView_) {
        return;
    }
    // The blank view comes back once the fresh load ends (the web view shows itself then).
    webView_->stopLoading();
    // With the delegate off, the old page can no longer trigger a share or a step back while the
    // new address is being fetched.
    webView_->setDelegate(nullptr);
    webView_->setHidden(true);
    // The controller becomes the QObject parent while the web view is off the view tree, so it
    // still has an owner if the page is destroyed before the bridge answers.
    webView_->setParent(this);
    webView_->removeFromSuperview();
    QPointer<LuckyDrawVC> self(this);
    // The callback runs right after loadRequest, not at the end of the load, so the view rejoins
    // the tree still hidden.
    loadLoggedIn([self] {
        if (self && self->webView_ && self->isViewLoaded()) {
            self->view()->addSubview(self->webView_);
            self->webView_->setDelegate(self);
        }
    });
}

void LuckyDrawVC::onBackBtnPressed() {
    // Inside a slide panel the panel's host has to close it; popping is only for a page that was
    // pushed.
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
    } else if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
}

bool LuckyDrawVC::webViewShouldStartLoadWithRequest(platform::WebView* web,
                                                    const platform::WebViewRequest& request,
                                                    NavigationType) {
    if (request.url.scheme().compare(QLatin1String(kAppScheme), Qt::CaseInsensitive) != 0) {
        return true;
    }
    // The app's links come from the store's own draw page only: a frame or a page a link led
    // elsewhere could otherwise post shares of its own or leave the page.
    if (!request.isMainFrame || !web || !StoreHosts::isStoreAddress(web->requestURL())) {
        return false;
    }
    // The engine lowercases what stands where a host would: words match in any case.
    const QString& link = request.urlText;
    // The back word is tested first, so a link carrying both words goes back and shares nothing.
    if (link.contains(QLatin1String(kComeBackToAcountScore), Qt::CaseInsensitive)) {
        onBackBtnPressed();
        return false;
    }
    if (link.contains(QLatin1String(kShareTypeKey), Qt::CaseInsensitive)) {
        const QVariantMap parameters = shareParameters(link);
        // A missing or unknown share type starts no share, yet the link is still consumed below
        // and the web view does not try to open it.
        const QString shareType = parameters.value(QString::fromLatin1(kShareTypeKey)).toString();
        if (shareType == luckyText(kSinaShare)) {
            ShellManagers::shared().shareToSinaWithParam(parameters);
        } else if (shareType == luckyText(kWechatFriendShare) ||
                   shareType == luckyText(kWechatTimelineShare)) {
            ShellManagers::shared().shareToWechatWithParam(parameters);
        }
        return false;
    }
    return true;
}

int LuckyDrawVC::numberOfRows(platform::TableView*, int) {
    // The base class brings a table; it stays empty because the web view is the content.
    return 0;
}

QString LuckyDrawVC::pageViewName() const {
    // Begin and end of a page view both compute this name from the title, so a title changed while
    // the page is on show would leave the two calls with different names.
    return QString::fromLatin1(kPageViewFormat).arg(title());
}

void LuckyDrawVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (webView_) {
        // Restores the delegate that viewWillDisappear cleared, for instance when a page pushed on
        // top of this one is popped.
        webView_->setDelegate(this);
    }
}

void LuckyDrawVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void LuckyDrawVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate(nullptr);
    }
}

void LuckyDrawVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}
