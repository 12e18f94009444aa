/*
 * Shows the web page of one gift order and performs the shares that page asks for. The address is
 * fixed at construction, goes through the login bridge in viewDidLoad and is loaded when the
 * bridge answers. A share arrives as an app-scheme link: its source is checked, its JSON is read
 * into members, the matching send method runs, and the points manager is told which order was
 * shared. That manager is shared state, so the text-message path has to clear the share kind
 * again. Once on show, the page also swaps a payment screen beneath it for the order list.
 */
#include "src/commerce/gifts/SendBookGiftVC.h"

#include "src/account/AccountServices.h"
#include "src/account/QVEMLoginManager.h"
#include "src/account/StoreHosts.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/gifts/SendBookLook.h"
#include "src/commerce/gifts/SendBookOrderVC.h"
#include "src/commerce/orders/OrderListPaging.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/net/ServerAddresses.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXWebView.h"
#include "src/ui/Resizable.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>

namespace {

// How many leading bytes of the encoded query are cut off before the rest is decoded as JSON.
constexpr int kGiftQueryDropped = 5;
constexpr char kGiftEllipsis[] = "…";

} // namespace

SendBookGiftVC::SendBookGiftVC(const QString& title, qint64 orderId, QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , vcTitle_(title)
    , urlValue_(pageAddress(orderId, sendbooklook::isPad()))
    , orderId_(orderId) {
    setObjectName(QStringLiteral("SendBookGiftVC"));
    setHidesBottomBarWhenPushed(true);
}

SendBookGiftVC::~SendBookGiftVC() {
    // showMessageView hands this page to the shared composer as the one to report to, so the
    // composer is dismissed for it before the page is gone.
    platform::MessageComposer::shared().dismissFor(this);
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QString SendBookGiftVC::pageAddress(qint64 orderId, bool pad) {
    const QUrl page =
        StoreHosts::secureAddress(ServerAddresses::orderService(), QString::fromLatin1(kPagePath));
    // Without this check the query alone would pass for an address. An empty result tells the
    // caller that there is no page.
    if (page.isEmpty()) {
        return {};
    }
    // For order 42 the address ends in "&send_order_id=42", after the client name of a pad or a
    // phone.
    return page.toString() + QStringLiteral("?client=%1&send_order_id=%2")
                                 .arg(QString::fromLatin1(pad ? kPadClient : kPhoneClient))
                                 .arg(orderId);
}

int SendBookGiftVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

// ---- Loading ----

void SendBookGiftVC::loadView() {
    WithRXRequestTableViewController::loadView();
    auto* web = new RXWebView(view()->bounds());
    // The page follows the screen's size, which is set after the view loads.
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setDelegate(this);
    webView_ = web;
    view()->addSubview(web);
}

void SendBookGiftVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(vcTitle_);
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    setupTopBar();
    // The page can be closed before the bridge answers; the QPointer and the web view check turn a
    // late answer into nothing.
    QPointer<SendBookGiftVC> self(this);
    QVEMLoginManager::sharedManager().requestTokenForUrl(
        urlValue_, [self](const QString& url, bool) {
            if (self && self->webView_) {
                self->webView_->loadRequest(QUrl(url));
            }
        });
}

void SendBookGiftVC::setupTopBar() {
    QPointer<SendBookGiftVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self) {
                self->onBackBtnPressed();
            }
        }));
}

void SendBookGiftVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The stack is changed only once this page has fully appeared, so the swap does not fall into
    // the middle of the push animation.
    processToOrderList();
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(QString::fromUtf8(kPageName));
}

void SendBookGiftVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(QString::fromUtf8(kPageName));
}

void SendBookGiftVC::processToOrderList() {
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    std::vector<platform::ViewController*> stack = navigation->viewControllers();
    // After a payment the stack may read detail, payment, gift page; it becomes detail, order
    // list, gift page, so that going back leads to the orders and not to a payment already made.
    // Only the first payment screen found is replaced.
    const auto payment = std::find_if(stack.begin(), stack.end(), [](platform::ViewController* c) {
        return qobject_cast<SendBookOrderVC*>(c) != nullptr;
    });
    // This runs on every appearance. Once the single payment screen has been replaced, later calls
    // find none and stop here.
    if (payment == stack.end()) {
        return;
    }
    std::unique_ptr<platform::ViewController> orders;
    if (sendbooklook::isPad()) {
        AcountScoreManager::sharedInstance().setIsGoSeeOrder(true);
        orders = AccountServices::shared().makeOrderVCForIpad();
    } else {
        orders = AccountServices::shared().makeOrderVC();
    }
    // When no order list can be made, the stack stays as it was, payment screen included.
    if (!orders) {
        return;
    }
    *payment = orders.release();
    // The new screen was released into the stack, which is handed over as a whole. No animation is
    // needed, since the change lies beneath the visible page.
    navigation->setViewControllers(stack, false);
}

void SendBookGiftVC::webViewDidFinishLoad(platform::WebView* web) {
    // The script runs after each finished load, because a new document keeps nothing of what an
    // earlier run changed. It is left out where the messaging app is installed.
    if (web && !platform::MessagingPlatformClient::shared().isAppInstalled()) {
        web->evaluateJavaScript(QString::fromLatin1(kInvalidWechatScript));
    }
}

// ---- Links ----

std::optional<SendBookGiftVC::ShareLink> SendBookGiftVC::parseShareLink(const QUrl& url) {
    // The cut is made on the still encoded query, before the escapes are decoded. For example,
    // "abcde%7B%22t%22%3A7%7D" loses "abcde" and decodes to {"t":7}, so `t` becomes 7 if that is
    // the time key.
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8().mid(kGiftQueryDropped);
    const QVariant decoded = platform::Json::parse(QUrl::fromPercentEncoding(query).toUtf8()).value;
    // Text that does not parse, or parses to something other than an object, gives no link; the
    // caller then goes on with an empty one.
    if (decoded.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap object = decoded.toMap();
    ShareLink link;
    const QVariant shareUrl = object.value(QString::fromLatin1(kShareUrlKey));
    // Tells a missing address from an empty one, which the caller treats differently. A null or a
    // number counts as missing.
    link.hasShareUrl = shareUrl.typeId() == QMetaType::QString;
    link.shareUrl = link.hasShareUrl ? shareUrl.toString() : QString();
    link.bookName = object.value(QString::fromLatin1(kBookNameKey)).toString();
    // A missing or unreadable number becomes 0 here and in the line below.
    link.ebookId = object.value(QString::fromLatin1(kEbookIdKey)).toLongLong();
    link.t = object.value(QString::fromLatin1(kTimeKey)).toLongLong();
    return link;
}

SendBookGiftVC::ShareAction SendBookGiftVC::shareActionOf(const QString& linkText) {
    const std::pair<const char*, ShareAction> words[] = {{kWXSessionWord, ShareAction::WXSession},
                                                         {kWXTimelineWord, ShareAction::WXTimeline},
                                                         {kWeiboWord, ShareAction::Weibo},
                                                         {kSmsWord, ShareAction::Sms}};
    // The words are tried in table order anywhere in the link's text, so the first entry that
    // matches wins even if a later word is present too.
    for (const auto& [word, action] : words) {
        if (linkText.contains(QLatin1String(word))) {
            return action;
        }
    }
    return ShareAction::None;
}

bool SendBookGiftVC::isTrustedSource(const platform::WebView* web,
                                     const platform::WebViewRequest& request) {
    // What is judged is the page the web view is on, not the target of the link, which is an
    // app-scheme address in any case.
    return request.isMainFrame && web && StoreHosts::isStoreAddress(web->requestURL());
}

bool SendBookGiftVC::webViewShouldStartLoadWithRequest(platform::WebView* web,
                                                       const platform::WebViewRequest& request,
                                                       NavigationType) {
    if (request.url.scheme().compare(QLatin1String(kAppScheme), Qt::CaseInsensitive) != 0) {
        return true;
    }
    // A page the gift page led elsewhere, or a frame in it, may not post shares with its own
    // text and link nor set the share under way.
    if (!isTrustedSource(web, request)) {
        return false;
    }
    // A link without a readable object still asks for a share, without a link.
    const ShareLink link = parseShareLink(request.url).value_or(ShareLink{});
    // The send methods take no link of their own and read these members, so both must be set
    // before the switch.
    shareUrl_ = link.shareUrl;
    bookName_ = link.bookName;
    // Three cases meet here: an address that is present but empty stops before any share, a
    // missing one goes on and shares without a link, and a filled one is shared as it is.
    if (link.hasShareUrl && link.shareUrl.isEmpty()) {
        return true; // no share asked for
    }
    switch (shareActionOf(request.urlText)) {
    case ShareAction::WXSession:
        sendToWechatCircle(QString::fromUtf8(kWXSessionTitle));
        break;
    case ShareAction::WXTimeline:
        sendToWechatCircle(QString::fromUtf8(kWXTimelineTitle));
        break;
    case ShareAction::Weibo:
        sendToSina();
        break;
    case ShareAction::Sms:
        sendToSms();
        break;
    case ShareAction::None:
        break;
    }
    // These values stay in the shared manager after this method returns, ready for when the result
    // of the share comes in. They are written after the send method has been called.
    AcountScoreManager& points = AcountScoreManager::sharedInstance();
    points.setShareTpye(kSendBookShare);
    points.setShareBookId(link.ebookId);
    points.setSentOrderId(orderId_);
    points.setTTime(link.t);
    // The link was a command to the app, so the web view must not try to open it.
    return false;
}

// ---- Shares ----

SendBookGiftVC::WXWebPageMessage SendBookGiftVC::wxMessage(const QString& shareUrl, int scene) {
    WXWebPageMessage message;
    message.title = QString::fromUtf8(kWXTitle);
    QString description = QString::fromUtf8(kWXDescription);
    // The length counts UTF-16 units. A text of exactly kMaxDescription units stays whole; one
    // unit more is cut back to the limit and gets the ellipsis on top of it.
    if (description.size() > kMaxDescription) {
        description = description.left(kMaxDescription) + QString::fromUtf8(kGiftEllipsis);
    }
    message.description = description;
    message.thumbData = Resizable::wxThumbDataWithCompressionQuality(
        platform::Image::named(QString::fromLatin1(kGiftImage)), kThumbQuality);
    message.webpageUrl = shareUrl;
    message.bText = false;
    message.scene = scene;
    return message;
}

void SendBookGiftVC::sendToWechatCircle(const QString& title) {
    // The title picks the scene: only the timeline title leads to the timeline, any other one goes
    // to a session.
    sendBookToWx(title == QString::fromUtf8(kWXTimelineTitle) ? kWXTimelineScene : kWXSessionScene);
}

void SendBookGiftVC::sendBookToWx(int scene) {
    // The messaging client takes no messages on this system; the message is made (and kept
    // for a reader of the page) all the same.
    lastWXMessage_ = wxMessage(shareUrl_, scene);
}

void SendBookGiftVC::sendToSina() {
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        platform::Image::named(QString::fromLatin1(kGiftImage)), QString::fromUtf8(kWeiboText),
        kWeiboChannel, QUrl(), QUrl(shareUrl_));
    // Without a composer nothing is presented and no message is shown.
    if (!composer) {
        return;
    }
    // The navigation controller takes the composer over through release(), and is itself created
    // with this page as its parent.
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    MainTab::presentViewController(navigation, false, [] {});
}

QString SendBookGiftVC::smsBody(const QString& bookName, const QString& shareUrl) {
    // Both values are filled in by one call. With two chained calls, a "%2" inside a book name
    // would be taken for the second placeholder.
    return QString::fromUtf8(kSmsBodyFormat).arg(bookName, shareUrl);
}

void SendBookGiftVC::sendToSms() {
    showMessageView({}, QString::fromUtf8(kSmsTitle), smsBody(bookName_, shareUrl_));
}

void SendBookGiftVC::showMessageView(const QStringList& recipients, const QString& title,
                                     const QString& body) {
    // On success the outcome arrives later in messageComposeDidFinish; a refusal means no such
    // call, so the alert has to end the share instead.
    if (platform::MessageComposer::shared().present({recipients, title, body}, this)) {
        return;
    }
    alertWithTitle(QString::fromUtf8(kNoSmsTitle), QString::fromUtf8(kNoSmsText));
}

void SendBookGiftVC::alertWithTitle(const QString& title, const QString& msg) {
    // The button's callback captures nothing and calls a static method, so it still works if the
    // page is gone before the user presses it.
    QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
        title, msg, QVToastButtonItem{QString::fromUtf8(kOkTitle), [] { endSmsShare(); }});
    dialog->show();
}

void SendBookGiftVC::messageComposeDidFinish(platform::MessageComposeResult result) {
    // The share is ended for every result, cancelled and failed ones included; only a sent message
    // is confirmed on screen.
    endSmsShare();
    if (result == platform::MessageComposeResult::Sent) {
        RXExtention::showSuccessWithStatusDuration(QString::fromUtf8(kSentText), 1);
    }
}

void SendBookGiftVC::endSmsShare() {
    // A text message has no share result that would settle the share: without this the next
    // ordinary share would mark this order sent instead of earning its points.
    AcountScoreManager::sharedInstance().setShareTpye(kNoShare);
}

// ---- Back ----

void SendBookGiftVC::onBackBtnPressed() {
    // Posted before leaving, whichever way the page closes, so an order list listening for it
    // learns that this order may have changed.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(OrderListPaging::kRefreshOrderListNotification));
    platform::NavigationController* navigation = navigationController();
    // The whole panel is closed only when this page is the single one in its navigation. With two
    // or more on the stack, a step back pops just this page and leaves the panel open.
    if (RXRightSlideChild::slideParentVC(*this) && navigation &&
        navigation->viewControllers().size() == 1) {
        RXRightSlide::hideSlideVCAnimated(*this, true);
        return;
    }
    if (navigation) {
        navigation->popViewControllerAnimated(true);
    }
}
