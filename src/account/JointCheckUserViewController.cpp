/*
 * Runs one visit to a page of the login service. The opener gets the address from pageAddress()
 * and passes it to the constructor, and viewDidLoad() loads it after checking the host. From then
 * on two paths matter: the web view's delegate call spots the callback address and
 * handleCallback() gives its token to the login service, while the outcome arrives separately as a
 * login notification, on which loginCallBack() closes the screen. The delegate is cleared when the
 * screen leaves and set again when it returns.
 */
#include "account/JointCheckUserViewController.h"

#include "account/AccountNotifications.h"
#include "account/QVUserModel.h"
#include "account/StoreHosts.h"
#include "account/UserManager.h"
#include "app/RXRightSlide.h"
#include "app/RXRightSlideChild.h"
#include "login-protocol/UQLoginClientService.h"
#include "ui/NaviBarItem.h"
#include "ui/RXWebView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

QString text(const char* latin) {
    // Latin-1 turns each byte into one character, so this suits ASCII constants; UTF-8 text such
    // as the Chinese titles would come out garbled.
    return QString::fromLatin1(latin);
}

} // namespace

JointCheckUserViewController::JointCheckUserViewController(platform::TableView::Style style,
                                                           const QVUserModel& loginUser,
                                                           const QString& baseLoadUrl,
                                                           QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , loginUser_(std::make_shared<QVUserModel>(loginUser))
    , baseLoadUrl_(baseLoadUrl) {
    setHidesBottomBarWhenPushed(true);
}

JointCheckUserViewController::~JointCheckUserViewController() {
    // The observer block holds a bare this, so it must be gone before the screen is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Null when the view was never loaded or the web view died first; otherwise the web view may
    // outlive this object and must not call it.
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QString JointCheckUserViewController::pageAddress(const QString& jumpUrl, qint16 appId,
                                                  const QString& jumpToken, PageKind kind) {
    // Strict parsing makes a malformed address invalid, where Qt's default mode would try to
    // repair it.
    const QUrl jump(jumpUrl, QUrl::StrictMode);
    // The token logs the page in: it goes to the login service's own host only.
    if (jumpToken.isEmpty() || !jump.isValid() || !StoreHosts::isLoginServiceAddress(jump)) {
        return {};
    }
    const char* callbackParam =
        kind == PageKind::Binding ? kBindingCallbackParam : kRiskCallbackParam;
    return StoreHosts::appendingQuery(jump, {{text(kAppIdParam), QString::number(appId)},
                                             {text(kTokenParam), jumpToken},
                                             {text(callbackParam), text(kLoginCallbackAddress)}})
        .toString(QUrl::FullyEncoded);
}

QVariantMap JointCheckUserViewController::callbackParameters(const QString& urlText) {
    // Takes what follows the first "?", then drops a fragment: "x?status=true&token=ab#top" leaves
    // "status=true&token=ab". Without a "?" the text is empty, and so is the map.
    QString query = urlText.section(u'?', 1);
    query = query.section(u'#', 0, 0);
    QVariantMap parameters;
    const QStringList pieces = query.split(u'&');
    for (const QString& piece : pieces) {
        const QStringList parts = piece.split(u'=');
        // "token=" still splits into two parts and is stored with an empty value; "token" alone
        // gives one part and is skipped.
        if (parts.size() >= 2) {
            parameters.insert(parts.at(0), parts.at(1));
        }
    }
    return parameters;
}

void JointCheckUserViewController::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    webView_ = new RXWebView(view()->bounds());
    webView_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    webView_->setDelegate(this);
    view()->addSubview(webView_);
    // The constructor takes any text, so the host is checked again before loading. If the check
    // fails the web view stays blank, and the back item set below is the way out.
    const QUrl address(baseLoadUrl_);
    if (StoreHosts::isLoginServiceAddress(address)) {
        webView_->loadRequest(address);
    }
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [this](auto*, auto*) { onBackBtnPressed(); }));
    platform::NotificationCenter::defaultCenter().addObserver(
        text(QVMsgUserLoginCallback), nullptr,
        [this](const platform::Notification& notification) { loginCallBack(notification); }, this);
}

void JointCheckUserViewController::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (webView_) {
        // viewWillDisappear() took the delegate away; without this line a screen shown again would
        // load the callback address instead of catching it.
        webView_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(pageName());
}

void JointCheckUserViewController::viewWillDisappear(bool animated) {
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate(nullptr);
    }
    WithRXRequestTableViewController::viewWillDisappear(animated);
}

void JointCheckUserViewController::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(pageName());
}

QString JointCheckUserViewController::pageName() const {
    // The title is part of the name, so it has to be set before the screen appears and stay the
    // same until it disappears, or the begin and end of the page view would carry different names.
    // A title "Bind" gives "Bind_iOS".
    return QString::fromLatin1(kPageNameFormat).arg(title());
}

bool JointCheckUserViewController::webViewShouldStartLoadWithRequest(
    platform::WebView* /*webView*/, const platform::WebViewRequest& request,
    NavigationType /*navigationType*/) {
    // A prefix test, because the page puts its result after the address as a query.
    if (!request.urlText.startsWith(text(kLoginCallbackAddress))) {
        return true;
    }
    handleCallback(request.urlText);
    return false;
}

void JointCheckUserViewController::handleCallback(const QString& urlText) {
    const QVariantMap parameters = callbackParameters(urlText);
    // An absent status reads as empty text and counts as a failure; "True" and "TRUE" pass thanks
    // to the lower-casing.
    const bool succeeded =
        parameters.value(text(kStatusKey)).toString().toLower() == text(kStatusTrue);
    const std::shared_ptr<UQLoginClientService> service =
        UserManager::sharedUserManager().loginService();
    // One hand-back per callback: the login service serves one request at a time, so a
    // second one would only come back as a failed login while the first succeeds.
    if (succeeded && service) {
        // When both names are present "token" wins. With neither, nothing is handed back and the
        // screen stays open.
        if (parameters.contains(text(kTokenKey))) {
            service->backToAppWithToken(parameters.value(text(kTokenKey)).toString());
        } else if (parameters.contains(text(kSafeTokenKey))) {
            service->H5BackToAppWithToken(parameters.value(text(kSafeTokenKey)).toString());
        }
    }
    // The second spelling is read only when the first is absent. The message is shown whatever the
    // status was.
    const QString errorText = parameters.contains(text(kErrorMsgKey))
                                  ? parameters.value(text(kErrorMsgKey)).toString()
                                  : parameters.value(text(kErorMsgKey)).toString();
    if (!errorText.isEmpty()) {
        // The page writes the text escaped for its query.
        platform::ProgressHud::showErrorWithStatus(QUrl::fromPercentEncoding(errorText.toUtf8()));
    }
}

void JointCheckUserViewController::loginCallBack(const platform::Notification& notification) {
    const QVariant code = notification.userInfo.value(text(kLoginCallbackCodeKey));
    bool ok = false;
    // A missing code converts to 0 with ok false, so testing ok keeps it from passing as a
    // success. Other codes leave the page open.
    if (code.toInt(&ok) == kLoginCallbackSuccessCode && ok) {
        onBackBtnPressed();
    }
}

void JointCheckUserViewController::onBackBtnPressed() {
    if (RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
        return;
    }
    platform::NavigationController* navigation = navigationController();
    // Popping needs a screen beneath this one; at the root there is none, and the code goes on to
    // dismissing.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    // The root of a presented navigation (the tablet's road): the whole presentation goes.
    if (presentingViewController() && !isBeingDismissed()) {
        // The back item and a successful login both lead here, so a second call can come while the
        // dismissal is running; isBeingDismissed() turns it away.
        dismissViewControllerAnimated(true);
    }
}
