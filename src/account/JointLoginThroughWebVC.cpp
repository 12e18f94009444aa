/*
 * Opens one target address, logged in where possible. The constructor registers tokenAnswers_ with
 * the login service, loadView() builds the web view, and viewDidLoad() either asks for a jump
 * token or goes straight to the plain target. The service's answer passes through TokenAnswers to
 * one of three handlers: success builds the jump address, the other two fall back to the target.
 * These roads all end in load(), where answered_ lets the first through and stops later ones.
 */
#include "account/JointLoginThroughWebVC.h"

#include "account/StoreHosts.h"
#include "account/UserManager.h"
#include "app/RXRightSlideChild.h"
#include "login-protocol/UQLoginClientService.h"
#include "login-protocol/UQLoginJumpTokenProtocol.h"
#include "ui/RXWebView.h"
#include "util/BundleInfo.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"

namespace {

// For ASCII constants; the offline message is UTF-8 and goes through fromUtf8() instead.
QString text(const char* latin) {
    return QString::fromLatin1(latin);
}

} // namespace

// Hands the login service's answers to the screen while it exists (the service holds its
// delegate weakly, the screen holds this).
class JointLoginThroughWebVC::TokenAnswers : public UQLoginJumpTokenProtocol {
public:
    explicit TokenAnswers(JointLoginThroughWebVC* screen)
        : screen_(screen) {}

    void onJumpTokenSuccess(const QString& jumpToken, const QString& url) override {
        if (screen_) {
            screen_->onJumpTokenSuccess(jumpToken, url);
        }
    }
    void onJumpTokenFailed(qint32 status, const QString& errorMessage) override {
        if (screen_) {
            screen_->onJumpTokenFailed(status, errorMessage);
        }
    }
    void onJumpTokenError(const NetError& error) override {
        if (screen_) {
            screen_->onJumpTokenError(error);
        }
    }

private:
    // Becomes null when the screen is destroyed, so a late answer is dropped.
    QPointer<JointLoginThroughWebVC> screen_;
};

JointLoginThroughWebVC::JointLoginThroughWebVC(const QString& url,
                                               const std::optional<QString>& title,
                                               platform::ViewController* slideParentVC,
                                               QObject* parent)
    : RightSlideViewController(parent)
    , vcTitle_(title)
    , urlToLoad_(url)
    , tokenAnswers_(std::make_shared<TokenAnswers>(this)) {
    setHidesBottomBarWhenPushed(true);
    RXRightSlideChild::setSlideParentVC(*this, slideParentVC);
    // The tokenAnswers_ member is what keeps the registered delegate alive. Without a service
    // nothing is registered, and viewDidLoad() takes the plain road.
    if (const auto service = UserManager::sharedUserManager().loginService()) {
        service->setJumpTokenDelegate(tokenAnswers_);
    }
}

// Leaves the target empty and does not register for token answers.
JointLoginThroughWebVC::JointLoginThroughWebVC(QObject* parent)
    : RightSlideViewController(parent) {}

JointLoginThroughWebVC::~JointLoginThroughWebVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QUrl JointLoginThroughWebVC::jumpAddress(const QString& jumpUrl, const QString& token,
                                         const QString& target) {
    // The target has to travel as one value: if it ends in "?a=1&b=2", an unescaped "&" would turn
    // "b" into a parameter of the jump page.
    return StoreHosts::appendingQuery(QUrl(jumpUrl),
                                      {{text(kTokenParam), token}, {text(kToParam), target}});
}

QString JointLoginThroughWebVC::jumpTokenRequest() const {
    // The map sorts its keys, so the writer meets "action", "app", "to" whatever the order here.
    const QVariantMap request{{text(kToKey), urlToLoad_},
                              {text(kActionKey), text(kActionValue)},
                              {text(kAppKey), BundleInfo::displayName()}};
    return QString::fromUtf8(platform::Json::serialize(request).value);
}

void JointLoginThroughWebVC::loadView() {
    RightSlideViewController::loadView();
    auto* webView = new RXWebView(view()->bounds());
    webView->setScalesPageToFit(true);
    webView->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    webView->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    webView->setDelegate(this);
    view()->addSubview(webView);
    // webView_ only watches the view and becomes null if the view is destroyed, hence the tests
    // before its use.
    webView_ = webView;
    // A title from the opener stays fixed; without one, webViewDidFinishLoad() takes it from the
    // page.
    if (vcTitle_) {
        setTitle(*vcTitle_);
    }
}

void JointLoginThroughWebVC::viewDidLoad() {
    RightSlideViewController::viewDidLoad();
    // Without a service no answer would ever come and the screen would stay blank, so the target
    // is loaded at once.
    const auto service = UserManager::sharedUserManager().loginService();
    // The jump page logs in whatever it is sent to: only the store's own pages go through it.
    if (!service || !StoreHosts::isStoreAddress(QUrl(urlToLoad_))) {
        loadUnLoginUrl();
        return;
    }
    // The web view must exist by now, because load() uses up its one chance even when webView_ is
    // null.
    service->requestJumpToken(jumpTokenRequest());
}

void JointLoginThroughWebVC::viewDidDisappear(bool animated) {
    RightSlideViewController::viewDidDisappear(animated);
    if (webView_) {
        webView_->stopLoading();
    }
}

void JointLoginThroughWebVC::load(const QUrl& url) {
    if (answered_) {
        return;
    }
    // Set before the test below, so an empty address or a missing web view also counts as the
    // answer.
    answered_ = true;
    if (webView_ && !url.isEmpty()) {
        webView_->loadRequest(url);
    }
}

void JointLoginThroughWebVC::onJumpTokenSuccess(const QString& token, const QString& url) {
    // The token is about to be appended to this address, so an answer naming another host is
    // treated like a failure.
    if (token.isEmpty() || url.isEmpty() || !StoreHosts::isLoginServiceAddress(QUrl(url))) {
        loadUnLoginUrl();
        return;
    }
    load(jumpAddress(url, token, urlToLoad_));
}

// The reason is dropped without a message; the user simply gets the target without login.
void JointLoginThroughWebVC::onJumpTokenFailed(qint32 /*status*/, const QString& /*message*/) {
    loadUnLoginUrl();
}

void JointLoginThroughWebVC::onJumpTokenError(const NetError& /*error*/) {
    loadUnLoginUrl();
}

void JointLoginThroughWebVC::loadUnLoginUrl() {
    load(QUrl(urlToLoad_));
}

void JointLoginThroughWebVC::webViewDidStartLoad(platform::WebView* /*webView*/) {}

void JointLoginThroughWebVC::webViewDidFinishLoad(platform::WebView* webView) {
    // This runs after each finished load, so without a fixed title the bar follows the user from
    // page to page.
    if (vcTitle_ || !webView) {
        return;
    }
    // The script answers later, perhaps after the screen is gone, so the block holds a QPointer. A
    // failed script or an empty title leaves the current title in place.
    QPointer<JointLoginThroughWebVC> self(this);
    webView->evaluateJavaScript(text(kTitleScript), [self](const QVariant& result, bool ok) {
        if (self && ok && !result.toString().isEmpty()) {
            self->setTitle(result.toString());
        }
    });
}

void JointLoginThroughWebVC::webViewDidFailLoadWithError(platform::WebView* /*webView*/,
                                                         const platform::WebViewError& error) {
    // A missing connection is the one failure reported; other codes pass silently.
    if (error.code == platform::WebViewError::kNotConnectedToInternet) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kOfflineText));
    }
}
