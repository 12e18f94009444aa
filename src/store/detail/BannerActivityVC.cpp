/*
 * Runs a campaign page in a web view laid over an otherwise empty table. The constructor requests
 * the address, onAddressReply() completes it and loads it after a short delay, and the web view
 * then asks webViewShouldStartLoadWithRequest() about its links. Links of the app's scheme go on
 * to followAppLink(), which closes the page, opens a book, asks for a login or starts an order. A
 * login makes loginSuccess() request the address again, with urlValue_ and sendBookBookIds_
 * carrying the state between the two rounds. Both DAOs answer through the same two delegate
 * methods, which tell them apart by address.
 */
#include "src/store/detail/BannerActivityVC.h"

#include "src/account/StoreHosts.h"
#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/data/BookModel.h"
#include "src/net/ServerReply.h"
#include "src/store/BannerActivityDAO.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"
#include "src/ui/RXWebView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarController.h"

namespace {

// kDelay is in seconds and the clock takes milliseconds: 0.3 becomes 300.
constexpr qint64 kDelayMs = qint64(BannerActivityVC::kDelay * 1000);
constexpr double kToastSeconds = 1;
constexpr char kUrlKey[] = "url";
constexpr char kTitleKey[] = "title";
constexpr char kMessageKey[] = "message";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The text after the last `mark` of `address` (all of it when there is none).
QString afterLast(const QString& address, const QString& mark) {
    const qsizetype at = address.lastIndexOf(mark);
    // For "a?b=7" and the mark "=", the mark stands at 3 and the text from 4 on is "7". A mark at
    // the very end gives an empty text.
    return at < 0 ? address : address.mid(at + mark.size());
}

// Whether the link holds the word. The engine lowercases what stands where a host would, so
// "zurozad.oruzoza://comeToBookStore" arrives as "…://cometobookstore": words match in any case.
bool containsWord(const QString& address, const char* word) {
    return address.contains(QLatin1String(word), Qt::CaseInsensitive);
}

// Selects the first tab, the store, of the root tab controller of the idiom.
void selectStoreTab() {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    if (!roots) {
        return;
    }
    // The two idioms keep different root controllers, so both are brought to the common base type
    // and the casts below find out which kind it is. A null root fails both casts and nothing is
    // selected.
    platform::ViewController* root =
        platform::DeviceProfile::current().isPad()
            ? roots->leftSideTabBarVC()
            : static_cast<platform::ViewController*>(roots->tabBarVC());
    if (auto* vertical = dynamic_cast<platform::VerticalTabBarController*>(root)) {
        vertical->setSelectedIndex(MainTabBarVCForiPhone::StoreTab);
    } else if (auto* bar = dynamic_cast<platform::TabBarController*>(root)) {
        bar->setSelectedIndex(MainTabBarVCForiPhone::StoreTab);
    }
}

} // namespace

// Picks urlValue_ by the campaign type before the first request, because the request carries it;
// for other types it stays empty. The delegate is set before the request too, so that the reply
// has a receiver. The view need not exist yet: onAddressReply() checks for the web view only when
// its delayed load runs.
BannerActivityVC::BannerActivityVC(platform::TableView::Style style, qint32 bannerActivityType,
                                   qint32 operationSource, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , bannerActivityType_(bannerActivityType)
    , operationSource_(operationSource) {
    setObjectName(QStringLiteral("BannerActivityVC"));
    if (bannerActivityType_ == BannerActivityDAO::kTypeSendBook) {
        urlValue_ = text(kSendBookValue);
    } else if (bannerActivityType_ == BannerActivityDAO::kTypeOneClickBuy) {
        urlValue_ = text(kOneClickBuy);
    }
    bannerActivityDAO_ = std::make_unique<BannerActivityDAO>(bannerActivityType_);
    bannerActivityDAO_->setDelegate(this);
    bannerActivityDAO_->getThroughLoginWithUrlValue(urlValue_);
    cartPayConfirmDao_ = std::make_unique<CartPayConfirmDao>();
    cartPayConfirmDao_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

RXWebView* BannerActivityVC::webView() const {
    return webView_;
}

// Cuts every link by which others could still call this screen: both DAOs, the web view and the
// login observer. The web view is held by a QPointer, which is null if loadView() never ran or the
// view has already gone.
BannerActivityVC::~BannerActivityVC() {
    bannerActivityDAO_->setDelegate(nullptr);
    cartPayConfirmDao_->setDelegate(nullptr);
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The base class goes first because the web view takes its size from view(). The flexible width
// and height then keep it filling that view when the size changes.
void BannerActivityVC::loadView() {
    WithRXRequestTableViewController::loadView();
    auto* web = new RXWebView(view()->bounds());
    web->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    web->setDelegate(this);
    view()->addSubview(web);
    webView_ = web;
}

void BannerActivityVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    QPointer<BannerActivityVC> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self) {
                self->onBackBtnPressed();
            }
        }));
    // The last argument registers the observer under this screen, which is what lets the
    // destructor remove it with removeObserver(this).
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [self](const platform::Notification&) {
            if (self) {
                self->loginSuccess();
            }
        },
        this);
}

void BannerActivityVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (webView_) {
        // Restores the delegate that viewWillDisappear() takes away, for instance when the user
        // returns from a book's detail page. Without it the app's links would no longer reach this
        // screen.
        webView_->setDelegate(this);
    }
}

void BannerActivityVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(
        QString::fromUtf8(kPageViewFormat).arg(bannerTitle_));
}

void BannerActivityVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (webView_) {
        webView_->stopLoading();
        // While the screen is hidden it hears nothing from the web view, so a page left behind
        // cannot trigger an app link.
        webView_->setDelegate(nullptr);
    }
}

void BannerActivityVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(
        QString::fromUtf8(kPageViewFormat).arg(bannerTitle_));
}

// The table inherited from the base class stays empty, as the web view shows all the content.
int BannerActivityVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

// Repeats the constructor's request with the same urlValue_, this time for the user who has just
// logged in. Book ids kept from a "highPraise" link are added when the reply arrives.
void BannerActivityVC::loginSuccess() {
    bannerActivityDAO_->getThroughLoginWithUrlValue(urlValue_);
}

// ---- The address ----

void BannerActivityVC::onAddressReply(const QVariantMap& reply) {
    baseLoadUrl_ = reply.value(text(kUrlKey)).toString();
    QString address = baseLoadUrl_;
    // Runs only while no title is known. An address "u" with source 3 becomes
    // "u&operationSource=3"; a reply that comes after a title has been set loads its address
    // without this suffix.
    if (!baseLoadUrl_.isEmpty() && bannerTitle_.isEmpty()) {
        address = QString::fromLatin1(kSourceFormat).arg(baseLoadUrl_).arg(operationSource_);
        bannerTitle_ = reply.value(text(kTitleKey)).toString();
        setTitle(bannerTitle_);
        // The page-view name is built from the title, which may arrive after viewDidAppear() has
        // logged. Logging begins again under the new name, "Sale_iOS" for the title "Sale", which
        // is the name viewDidDisappear() will end.
        platform::AnalyticsClient::pageViews().beginLogPageView(
            QString::fromUtf8(kPageViewFormat).arg(bannerTitle_));
    }
    // The kept ids are added only if the campaign type and the reply's function id both stand for
    // sending a book. They are joined to the address as they are, with no separator.
    if (bannerActivityType_ == BannerActivityDAO::kTypeSendBook &&
        reply.value(text(BannerActivityDAO::kFunctionIdKey)).toString() ==
            QLatin1String(BannerActivityDAO::kSendBookFunction) &&
        !sendBookBookIds_.isEmpty()) {
        address += sendBookBookIds_;
    }
    addressToLoad_ = address;
    QPointer<BannerActivityVC> self(this);
    platform::Clock::current().schedule(
        kDelayMs,
        [self, address] {
            // The address is captured by value, so a later reply does not change what this load
            // opens. An empty address, as from a reply without "url", loads nothing.
            if (self && self->webView_ && !address.isEmpty()) {
                self->webView_->loadRequest(QUrl(address));
            }
        },
        this);
}

// ---- Links ----

bool BannerActivityVC::isTrustedSource(const QUrl& pageUrl) {
    return StoreHosts::isStoreAddress(pageUrl);
}

bool BannerActivityVC::webViewShouldStartLoadWithRequest(platform::WebView* web,
                                                         const platform::WebViewRequest& request,
                                                         NavigationType) {
    // Returning true lets the web view load the address itself. The scheme is compared without
    // regard to case.
    if (request.url.scheme().compare(QLatin1String(kAppScheme), Qt::CaseInsensitive) != 0) {
        return true;
    }
    // The app's links are obeyed from the store's own pages only, never from a frame or a page
    // that a link led elsewhere.
    if (!request.isMainFrame || !web || !isTrustedSource(web->requestURL())) {
        // A refused link is dropped entirely: it is neither carried out nor loaded. The page
        // checked is the one the web view shows, web->requestURL(), and not the link's own
        // address.
        return false;
    }
    return followAppLink(request.urlText);
}

// Returns false when the link has been dealt with here and true when the web view should go on
// with it. The words are looked for anywhere in the address, query included, so the order of the
// tests decides when a link holds more than one of them.
bool BannerActivityVC::followAppLink(const QString& address) {
    if (containsWord(address, kComeToBookStore)) {
        onBackBtnPressed(text(kComeToBookStore));
        return false;
    }
    if (containsWord(address, kComeToBookShelfAlreadyBought)) {
        OnTabGoShelf();
        return false;
    }
    if (containsWord(address, kHighPraise)) {
        // The ids must be stored before the login is asked for, since the login's success leads
        // through loginSuccess() to onAddressReply(), which reads them.
        sendBookBookIds_ = afterLast(address, QStringLiteral("?"));
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return false;
    }
    if (containsWord(address, kOneClickBuy)) {
        const QString query = afterLast(address, QStringLiteral("?"));
        const QString mark = QString::fromLatin1(kBookIdsMark);
        // For "oneClickBuy?bookIds=12,34&t=5" the query is "bookIds=12,34&t=5", the text after the
        // mark is "12,34&t=5", and cutting at "&t" leaves "12,34", which is split into two ids.
        // Unlike the link words, the mark must match in case.
        if (!query.isEmpty() && query.contains(mark)) {
            QString ids = afterLast(query, mark);
            const qsizetype end = ids.indexOf(QLatin1String(kBookIdsEnd));
            if (end >= 0) {
                ids.truncate(end);
            }
            OnTapOneClickBuyWithBookIds(ids.split(QLatin1Char(',')));
            return false;
        }
        // Without a book list the link asks for a login, but only once the page has finished
        // loading; during a load it is left to the web view.
        if (pageLoading_) {
            return true;
        }
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return false;
    }
    if (containsWord(address, kOpenBookDetail)) {
        bool ok = false;
        // The id is whatever follows the last "=", so it has to be the link's final parameter. A
        // text that is not a positive number opens nothing, yet the link still counts as handled.
        const qint64 bookId = afterLast(address, QStringLiteral("=")).toLongLong(&ok);
        if (ok && bookId > 0 && navigationController()) {
            std::unique_ptr<platform::ViewController> detail =
                ScreenFactory::shared().makeBookSlideVC2(bookId);
            if (detail) {
                // release() hands the screen over to the navigation controller; the unique_ptr
                // must not delete it as well.
                navigationController()->pushViewController(detail.release(), true);
            }
        }
        return false;
    }
    return true;
}

// The page's own loads, as its delegate hears of them: the engine also counts a link it is
// asked about (one of the app's scheme included) as loading.
void BannerActivityVC::webViewDidStartLoad(platform::WebView*) {
    pageLoading_ = true;
}

void BannerActivityVC::webViewDidFinishLoad(platform::WebView*) {
    pageLoading_ = false;
}

void BannerActivityVC::webViewDidFailLoadWithError(platform::WebView*,
                                                   const platform::WebViewError&) {
    pageLoading_ = false;
}

// ---- Actions ----

void BannerActivityVC::onBackBtnPressed(const QString& reason) {
    // A page shown as a slide-in is hidden through its host; any other is popped from the
    // navigation stack.
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
    } else if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
    if (reason == QLatin1String(kComeToBookStore)) {
        // The lambda captures nothing of this screen, so the tab is still selected if the screen
        // has been destroyed within the 300 ms.
        platform::Clock::current().schedule(kDelayMs, [] { selectStoreTab(); });
    }
}

void BannerActivityVC::OnTabGoShelf() {
    onBackBtnPressed();
    // The page is closed first and the notification follows 300 ms later. It uses nothing of this
    // screen, which may be gone by then.
    platform::Clock::current().schedule(kDelayMs, [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBoughtEbooksNotification));
    });
}

void BannerActivityVC::OnTapOneClickBuyWithBookIds(const QStringList& bookIds) {
    QList<qint64> ids;
    for (const QString& id : bookIds) {
        bool ok = false;
        const qint64 value = id.trimmed().toLongLong(&ok);
        // Only real ids are ordered: a damaged list orders nothing rather than a wrong book.
        if (!ok || value <= 0) {
            // One bad entry stops the whole order: "12,x" does not order 12 either. An empty list
            // text splits into one empty entry and ends here too.
            return;
        }
        ids.append(value);
    }
    cartPayConfirmDao_->requestPayConfirmWithBookIDs(ids);
    platform::AnalyticsClient::eventsAndPages().event(text(kCartEvent), text(kCartEventLabel));
}

QList<std::shared_ptr<BookModel>> BannerActivityVC::parseBooksInCart(const QVariant& bookInfos) {
    return CartPayConfirmDao::booksFromInfos(bookInfos);
}

void BannerActivityVC::onConfirmReply(const QVariantMap& reply) {
    const QVariantMap order = CartPayConfirmDao::order(reply);
    const QList<std::shared_ptr<BookModel>> books =
        parseBooksInCart(order.value(QString::fromLatin1(CartPayConfirmDao::kBookInfosKey)));
    // The pay screen is created without a parent, so it has to be either pushed or deleted here.
    auto* pay = new PayOrderViewController(CartPayConfirmDao::orderID(reply),
                                           CartPayConfirmDao::totalPrice(reply), books, QString());
    if (navigationController()) {
        navigationController()->pushViewController(pay, true);
    } else {
        delete pay;
    }
}

// ---- Replies ----

void BannerActivityVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (&dao == bannerActivityDAO_.get()) {
        // A reply without data becomes an empty map, which yields an empty address and so loads
        // nothing.
        onAddressReply(userInfo.value_or(QVariantMap()));
    } else if (&dao == cartPayConfirmDao_.get()) {
        onConfirmReply(userInfo.value_or(QVariantMap()));
    }
}

void BannerActivityVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao == bannerActivityDAO_.get()) {
        const QString function = userInfo.value(text(BannerActivityDAO::kFunctionIdKey)).toString();
        // The failure is shown only if it names the function belonging to this campaign type;
        // others pass silently.
        if (!function.isEmpty() &&
            function == BannerActivityDAO::functionIdForType(bannerActivityType_)) {
            RXExtention::showErrorWithStatusDuration(
                platform::localizedString(text(kConnectionFailureKey)), kToastSeconds);
        }
    } else if (&dao == cartPayConfirmDao_.get()) {
        const QString message = userInfo.value(text(kMessageKey)).toString();
        // For an order the reply's own message is shown, and a failure without one stays silent.
        if (!message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, kToastSeconds);
        }
    }
}
