/*
 * Shows one web page and decides how its address is first requested. The constructors only store
 * the address, title and slide parent; loadView then builds the web view, and viewDidLoad picks
 * between a direct load and the login bridge, setting the user agent before either request. That
 * choice is kept in isQVURL_, which requireWidth also reads. Callers therefore set needLogin, the
 * options flag and the address before the view loads. Callbacks that may come late hold a QPointer
 * to the page and do nothing once it is gone.
 */
#include "src/app/QEBWebViewController.h"

#include "src/account/QVEMLoginManager.h"
#include "src/app/AppManager.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ShellManagers.h"
#include "src/enterprise/ToBWelcomeScreenView.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXWebView.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/BlockActionSheet.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Application.h"

#include <QtCore/QUrlQuery>

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The address of a text; a text that is no valid address is percent-escaped (UTF-8) once.
QUrl addressOf(const QString& address) {
    // Strict parsing rejects characters such as a raw space, which sends the text to the escaping
    // below.
    QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        return url;
    }
    // The kept characters include the URL delimiters and "%", so the address keeps its structure
    // and existing escapes are not escaped twice: "a b%20c" becomes "a%20b%20c". A text that still
    // has no scheme or stays invalid gives an empty QUrl, for which viewDidLoad requests nothing.
    url = QUrl(QString::fromLatin1(QUrl::toPercentEncoding(address, "!#$&'()*+,/:;=?@[]~%")),
               QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

// Compares whole host names without regard to case, so a subdomain of the base's host does not
// match. The empty check keeps a base without a host from matching an address that has none
// either.
bool sameHost(const QUrl& url, const QString& base) {
    const QString host = QUrl(base).host();
    return !host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

QEBWebViewController::QEBWebViewController(const QString& url, const QString& title,
                                           QObject* parent)
    : QEBWebViewController(addressOf(url), nullptr, parent) {
    vcTitle_ = title;
}

// Both constructors end here; the text one passes a null slide parent and adds its title
// afterwards. The slide parent is kept through RXRightSlideChild, where requireWidth finds it
// again.
QEBWebViewController::QEBWebViewController(const QUrl& url, platform::ViewController* slideParentVC,
                                           QObject* parent)
    : RightSlideViewController(parent)
    , urlToLoad_(url) {
    setObjectName(QStringLiteral("QEBWebViewController"));
    RXRightSlideChild::setSlideParentVC(*this, slideParentVC);
    setHidesBottomBarWhenPushed(true);
}

QEBWebViewController::~QEBWebViewController() {
    // Leaving any web page gives the app its own agent back, and a login cookie lost while the
    // page showed is mended by a silent login.
    AppManager::setUserAgentToZORovo();
    ShellManagers::shared().checkAndHandleLocalCookieError();
}

RXWebView* QEBWebViewController::webView() const {
    return webView_;
}

bool QEBWebViewController::isOwnHost(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // Only web schemes count: an address with another scheme is refused even when its host is an
    // own one.
    if (scheme != u"http" && scheme != u"https") {
        return false;
    }
    return sameHost(url, ServerAddresses::gateway()) || sameHost(url, ServerAddresses::root()) ||
           sameHost(url, ServerAddresses::webDomain());
}

QUrl QEBWebViewController::currentURL() const {
    const QUrl current = webView_ ? webView_->requestURL() : QUrl();
    // Before loadView there is no web view, and before the first request it has no address; both
    // cases fall back to the address given to the page.
    return current.isEmpty() ? urlToLoad_ : current;
}

double QEBWebViewController::requireWidth() const {
    platform::ViewController* host = RXRightSlideChild::slideParentVC(*this);
    // isQVURL_ becomes true in viewDidLoad, so the answer for a bridged page can change once its
    // view has loaded.
    if (host && !isQVURL_) {
        return host->view()->bounds().width();
    }
    return RightSlideViewController::requireWidth();
}

// ---- View ----

void QEBWebViewController::loadView() {
    // The base goes first, since the web view takes its frame from view() and is added to it.
    RightSlideViewController::loadView();
    auto* web = new RXWebView(view()->bounds());
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setScalesPageToFit(true);
    web->setBackgroundColor(QColor(kWebBackgroundGrey, kWebBackgroundGrey, kWebBackgroundGrey));
    web->setDelegate(this);
    view()->addSubview(web);
    webView_ = web;
    setTitle(vcTitle_);
}

void QEBWebViewController::viewDidLoad() {
    RightSlideViewController::viewDidLoad();
    setupOptionItem();
    if (urlToLoad_.isEmpty()) {
        return;
    }
    const QUrlQuery query(urlToLoad_);
    QString bridgeType;
    // The type counts only together with the marker: "from=loginBridge&type=x" gives "x", while
    // "type=x" alone leaves bridgeType empty. An own page without the marker still goes through
    // the bridge, with that empty type.
    if (query.queryItemValue(text(kFromKey), QUrl::FullyDecoded) == text(kLoginBridgeMarker)) {
        bridgeType = query.queryItemValue(text(kTypeKey), QUrl::FullyDecoded);
    }
    // The bridge hands the user's token to the page: only the own hosts, or a page the app
    // itself asked to be logged in, go through it; a marker on any other page is ignored.
    if (!needLogin_ && !isOwnHost(urlToLoad_)) {
        // The agent is switched before the request so that the page is asked for under it.
        AppManager::setUserAgentToOrigin();
        webView_->loadRequest(urlToLoad_);
        return;
    }
    AppManager::setUserAgentToZORovo();
    isQVURL_ = true;
    // The token answer may arrive after the page was closed, hence the guarded pointer. The
    // callback's second argument is ignored: whatever address comes back is loaded.
    const QPointer<QEBWebViewController> self(this);
    QVEMLoginManager::sharedManager().requestTokenForUrl(
        urlToLoad_.toString(QUrl::FullyEncoded), bridgeType, [self](const QString& address, bool) {
            if (self && self->webView_) {
                self->webView_->loadRequest(QUrl(address));
            }
        });
}

void QEBWebViewController::viewDidAppear(bool animated) {
    RightSlideViewController::viewDidAppear(animated);
    // Only pages with a fixed title are logged; a title "Help" is logged as "Help_iOS".
    // viewDidDisappear builds the same name to end the entry, so vcTitle_ must not change while
    // the page shows.
    if (!vcTitle_.isEmpty()) {
        platform::AnalyticsClient::pageViews().beginLogPageView(
            PrintfFormat::format(kPageViewFormat, {vcTitle_}));
    }
}

void QEBWebViewController::viewWillDisappear(bool animated) {
    RightSlideViewController::viewWillDisappear(animated);
    // The cast gives null both when there is no welcome view and when it is of another class, so
    // both are passed over. Clearing the flag after show() keeps the next closing page from
    // bringing the card back again.
    auto* card =
        qobject_cast<ToBWelcomeScreenView*>(AppManager::sharedManager().welcomeScreenView());
    if (card && card->isNeedShowAgain()) {
        card->show();
        card->setIsNeedShowAgain(false);
    }
}

void QEBWebViewController::viewDidDisappear(bool animated) {
    RightSlideViewController::viewDidDisappear(animated);
    if (!vcTitle_.isEmpty()) {
        platform::AnalyticsClient::pageViews().endLogPageView(
            PrintfFormat::format(kPageViewFormat, {vcTitle_}));
    }
    // The destructor sets the same agent, which covers a page destroyed without passing through
    // here.
    AppManager::setUserAgentToZORovo();
}

// ---- Web view delegate ----

void QEBWebViewController::webViewDidStartLoad(platform::WebView*) {}

void QEBWebViewController::webViewDidFinishLoad(platform::WebView*) {
    // A fixed title wins over the page's own. It is tested again in the callback because
    // setVcTitle may run while the script is pending. The script's result goes to setTitle and not
    // to vcTitle_, so each later load can retitle the page.
    if (!vcTitle_.isEmpty() || !webView_) {
        return;
    }
    const QPointer<QEBWebViewController> self(this);
    webView_->evaluateJavaScript(text(kTitleScript), [self](const QVariant& result, bool ok) {
        if (self && ok && self->vcTitle_.isEmpty()) {
            self->setTitle(result.toString());
        }
    });
}

void QEBWebViewController::webViewDidFailLoadWithError(platform::WebView*,
                                                       const platform::WebViewError& error) {
    // Only a missing connection is reported to the user; other load errors pass without a message.
    if (error.code == kNotConnectedCode) {
        RXExtention::showErrorWithStatusDuration(text(kNotConnectedText), kHudSeconds);
    }
}

// ---- Options ----

void QEBWebViewController::setupOptionItem() {
    // Read once, from viewDidLoad; setting the flag later adds no button by itself.
    if (!showOptionsMenu_) {
        return;
    }
    auto* item = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { showMoreOptions(); }, QString(),
        text(kMoreImage));
    ModalPopup::addRightItem(*navigationItem(), item);
}

// Each action checks the page again, as the sheet may still call back after the page is gone.
void QEBWebViewController::showMoreOptions() {
    const QPointer<QEBWebViewController> self(this);
    auto* sheet = new platform::BlockActionSheet();
    sheet->addButtonWithTitle(text(kRefreshTitle), [self] {
        if (self) {
            self->refresh();
        }
    });
    sheet->addButtonWithTitle(text(kShareTitle), [self] {
        if (self) {
            self->showSharePanel();
        }
    });
    sheet->addButtonWithTitle(text(kOpenInBrowserTitle), [self] {
        if (self) {
            self->openInBrowser();
        }
    });
    sheet->setCancelButtonWithTitle(text(kCancelTitle));
    sheet->showInView(view());
}

void QEBWebViewController::refresh() {
    if (!webView_) {
        return;
    }
    // A reload repeats the address the user has reached by following links; only a web view
    // without any address starts from urlToLoad_.
    if (!webView_->requestURL().isEmpty()) {
        webView_->reload();
    } else {
        webView_->loadRequest(urlToLoad_);
    }
}

void QEBWebViewController::openInBrowser() {
    platform::Application::shared().openURL(currentURL());
}

QString QEBWebViewController::pageTitle() const {
    // Runs the script synchronously, unlike webViewDidFinishLoad, because the share panel needs
    // the title as a return value.
    return webView_ ? webView_->stringByEvaluatingJavaScriptFromString(text(kTitleScript))
                    : QString();
}

void QEBWebViewController::showSharePanel() {
    if (shareUI_) {
        // The old panel is deleted once control returns to the event loop, while shareUI_ moves to
        // the new one at once.
        shareUI_->deleteLater();
    }
    auto* panel = new QEBSocialShareUI({QEBSocialShareUI::kDestinationSina,
                                        QEBSocialShareUI::kDestinationWXChat,
                                        QEBSocialShareUI::kDestinationWXCircle},
                                       this, this);
    shareUI_ = panel;
    panel->setLinkToShare(currentURL().toString(QUrl::FullyEncoded));
    panel->setMessageTitle(pageTitle());
    const QPointer<QEBWebViewController> self(this);
    // The text is built when the panel asks for it, so it carries the title of that moment. For a
    // page titled "Help" it reads "分享网页:Help "; if the page is gone the title part is empty.
    panel->setWeiboContent([self] {
        return PrintfFormat::format(kSinaTextFormat, {self ? self->pageTitle() : QString()});
    });
    // A web page's share claims no points, whichever destination.
    panel->setDidChooseShareDestinationBlock(
        [](int) { ShellManagers::shared().setShareTpye(kNoPointsShareType); });
    panel->show();
}
