/*
 * Shows one gateway page in a web view laid over a grey background. viewDidLoad builds the web
 * view, makes this controller its delegate and loads the address from pageAddress(). Going off
 * screen stops the load and detaches the delegate. The analytics page view is opened in
 * viewWillAppear and closed in viewDidDisappear under the same name, so the two calls have to stay
 * paired.
 */
#include "account/AgreementViewController.h"

#include "account/StoreHosts.h"
#include "net/ServerAddresses.h"
#include "ui/ModalPopup.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"

AgreementViewController::AgreementViewController(QObject* parent)
    : platform::ViewController(parent) {}

AgreementViewController::~AgreementViewController() {
    // webView_ is a QPointer and reads null once the view is gone, so the delegate is cleared on a
    // living view or not at all.
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QUrl AgreementViewController::pageAddress() {
    return StoreHosts::secureAddress(ServerAddresses::gateway(), QString::fromLatin1(kPagePath));
}

void AgreementViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const QColor background(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey);
    view()->setBackgroundColor(background);
    setTitle(platform::localizedString(QString::fromUtf8(kTitleKey)));
    platform::NavigationController* navigation = navigationController();
    // The first controller on the stack has nothing to pop to and gets no back item.
    if (navigation && navigation->viewControllers().size() > 1) {
        ModalPopup::setupLeftBackItem(*navigationItem(), this, [this](auto*, auto*) { back(); });
    }
    if (!webView_) {
        const QRectF bounds = view()->bounds();
        // On a phone a view 600 high gets a web view 650 high; on a pad both are 600.
        const qreal extra = platform::DeviceProfile::current().isPad() ? 0 : kPhoneExtraHeight;
        webView_ = new platform::WebView(QRectF(0, 0, bounds.width(), bounds.height() + extra));
        webView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                      platform::View::FlexibleHeight);
        webView_->setBackgroundColor(background);
        view()->addSubview(webView_);
    }
    webView_->setDelegate(this);
    const QUrl address = pageAddress();
    // Without an address nothing is loaded and the plain background stays.
    if (!address.isEmpty()) {
        webView_->loadRequest(address);
    }
}

void AgreementViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

void AgreementViewController::viewWillDisappear(bool animated) {
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate(nullptr);
    }
    platform::ViewController::viewWillDisappear(animated);
}

void AgreementViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

void AgreementViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
