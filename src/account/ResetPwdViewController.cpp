/*
 * Shows a web page inside a native screen and leaves the work to that page. Loading the screen
 * creates the web view and starts the one request for the address that pageAddress() builds.
 * Leaving stops any load still running, and the appear and disappear callbacks bracket the visit
 * with a pair of page view calls.
 */
#include "account/ResetPwdViewController.h"

#include "account/StoreHosts.h"
#include "net/ServerAddresses.h"
#include "ui/ModalPopup.h"
#include "ui/RXWebView.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"

ResetPwdViewController::ResetPwdViewController(QObject* parent)
    : WithRXRequestViewController(parent) {}

// webView_ is null if the screen never loaded its view or the web view is already destroyed, so it
// is tested first.
ResetPwdViewController::~ResetPwdViewController() {
    if (webView_) {
        webView_->setDelegate(nullptr);
    }
}

QUrl ResetPwdViewController::pageAddress() {
    return StoreHosts::secureAddress(ServerAddresses::login(), QString::fromLatin1(kPagePath));
}

void ResetPwdViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    setTitle(platform::localizedString(QString::fromUtf8(kTitleKey)));
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    ModalPopup::setupLeftBackItem(*navigationItem(), this, [this](auto*, auto*) { back(); });
    // The bounds are only a starting size; the flexible mask then makes the web view follow its
    // parent when that is resized.
    webView_ = new RXWebView(view()->bounds());
    webView_->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    // Every navigation inside the page is the recovery's own: the screen vetoes none.
    webView_->setDelegate(nullptr);
    view()->addSubview(webView_);
    const QUrl address = pageAddress();
    // With no address the web view stays blank and no request is made.
    if (!address.isEmpty()) {
        webView_->loadRequest(address);
    }
}

void ResetPwdViewController::viewWillAppear(bool animated) {
    WithRXRequestViewController::viewWillAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageName));
}

// Stops the load before the base class handles the departure, so a slow page does not go on
// loading for a screen being left.
void ResetPwdViewController::viewWillDisappear(bool animated) {
    if (webView_) {
        webView_->stopLoading();
    }
    WithRXRequestViewController::viewWillDisappear(animated);
}

void ResetPwdViewController::viewDidDisappear(bool animated) {
    WithRXRequestViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageName));
}

void ResetPwdViewController::back() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
