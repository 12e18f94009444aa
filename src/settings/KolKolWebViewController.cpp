/*
 * Builds the chat page's address and runs the screen that shows it. chatAddress is static, so an
 * opener can call it before any screen exists and hand the result to the constructor, which passes
 * it on to JointLoginThroughWebVC. After the base view has loaded, the back item is put in place.
 * Appearing and disappearing then begin and end a page-view record.
 */
#include "src/settings/KolKolWebViewController.h"

#include "src/account/StoreHosts.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/net/ServerAddresses.h"
#include "src/settings/ServiceSetup.h"
#include "src/ui/NaviBarItem.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

KolKolWebViewController::KolKolWebViewController(const QString& url,
                                                 const std::optional<QString>& title,
                                                 platform::ViewController* slideParentVC,
                                                 QObject* parent)
    : JointLoginThroughWebVC(url, title, slideParentVC, parent) {
    setObjectName(QStringLiteral("KolKolWebViewController"));
}

KolKolWebViewController::~KolKolWebViewController() = default;

QUrl KolKolWebViewController::chatAddress(const QString& orderId, const QString& bookId) {
    const QUrl host = ServiceSetup::chatServiceHost();
    QUrl chat;
    // The setup's host comes back empty when it is absent or refused, and the gateway then takes
    // its place.
    if (host.isEmpty()) {
        chat =
            StoreHosts::secureAddress(ServerAddresses::gateway(), QString::fromLatin1(kChatPath));
    } else {
        // The host carries just a scheme, a name and a port, so setting the path completes the
        // address.
        chat = host;
        chat.setPath(QString::fromLatin1(kChatPath));
    }
    // Stop before the query is added, so that the caller gets an empty address to test for, not a
    // bare query.
    if (chat.isEmpty()) {
        return {};
    }
    chat = StoreHosts::appendingQuery(
        chat, {{QString::fromLatin1(kVenderIdKey), QString::fromLatin1(kVenderId)},
               {QString::fromLatin1(kEntryKey), QString::fromLatin1(kEntry)}});
    // An order takes precedence: with order "12" and book "34", only "orderId=12" is added.
    if (!orderId.isEmpty()) {
        return StoreHosts::appendingQuery(chat, {{QString::fromLatin1(kOrderIdKey), orderId}});
    }
    if (!bookId.isEmpty()) {
        return StoreHosts::appendingQuery(chat, {{QString::fromLatin1(kBookIdKey), bookId}});
    }
    return chat;
}

void KolKolWebViewController::viewDidLoad() {
    JointLoginThroughWebVC::viewDidLoad();
    setupTopBar();
}

void KolKolWebViewController::setupTopBar() {
    // The QPointer turns null when the screen is destroyed, so a late tap does nothing.
    QPointer<KolKolWebViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
            if (self) {
                self->onBackBtnPressed();
            }
        }));
}

void KolKolWebViewController::onBackBtnPressed() {
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
        return;
    }
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

QString KolKolWebViewController::pageViewName() const {
    // A vcTitle that is set wins even when it is empty; title() serves only when there is none. A
    // title "A" gives "A_iOS".
    return QString::fromLatin1(kPageViewFormat).arg(vcTitle().value_or(title()));
}

void KolKolWebViewController::viewDidAppear(bool animated) {
    JointLoginThroughWebVC::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
}

void KolKolWebViewController::viewDidDisappear(bool animated) {
    JointLoginThroughWebVC::viewDidDisappear(animated);
    // The name is worked out again here, so it matches the one begun only if the title has not
    // changed meanwhile.
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}
