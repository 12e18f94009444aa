/*
 * Shows one-button alerts by handing a presenter function to SimpleAlert, which the message helper
 * then calls through.
 */
#include "ui/SimpleAlertView.h"

#include "platform/components/BlockAlertView.h"
#include "platform/views/Application.h"
#include "util/SimpleAlert.h"

#include <memory>

namespace {

void present(const QString& title, const QString& message, const QString& button) {
    if (platform::Application::shared().keyWindow() == nullptr) {
        return; // no window to show it in
    }
    auto* alert = new platform::BlockAlertView(title, message);
    // An empty button text falls back to the default title, so the dialog still has a labelled
    // button.
    alert->setCancelButtonWithTitle(
        button.isEmpty() ? QString::fromUtf8(SimpleAlertView::kButtonTitle) : button);
    alert->show(); // the window owns it from here
}

} // namespace

void SimpleAlertView::installPresenter() {
    SimpleAlert::setPresenter(present);
}

void SimpleAlertView::alertWithMessage(const QString& message) {
    // Installed on each call, so no earlier setup is needed, but a presenter set elsewhere is
    // replaced.
    installPresenter();
    SimpleAlert::show(QString::fromUtf8(kTitle), message, QString::fromUtf8(kButtonTitle));
}
