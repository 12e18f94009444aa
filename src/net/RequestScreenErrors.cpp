/*
 * Decides how a screen learns of and shows a failed request. A screen passes a failure
 * notification to isFailureOf() and, on a match, calls reportFailure(), which picks the HUD or
 * hands a text back to the screen's own closure. The functions keep no state: the error view lives
 * in a slot owned by the screen, which showErrorView() fills and dropErrorView() empties.
 */
#include "src/net/RequestScreenErrors.h"

#include "src/net/RXRequest.h"
#include "src/net/ServerReply.h"
#include "src/ui/ErrorView.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/Notification.h"

#include <QtCore/QMetaObject>

bool RequestScreenErrors::isFailureOf(const platform::Notification& notification,
                                      const std::shared_ptr<RXRequest>& current, NetError* error) {
    const QVariant entry = notification.userInfo.value(QString::fromLatin1(RXRequest::kClassName));
    const std::shared_ptr<RXRequest> request = entry.value<std::shared_ptr<RXRequest>>();
    // Requests are compared by identity, so another screen's call to the same resource does not
    // match; `error` is then left untouched.
    if (request != current) {
        return false;
    }
    *error =
        notification.userInfo.value(QString::fromLatin1(ServerReply::kErrorKey)).value<NetError>();
    return true;
}

void RequestScreenErrors::reportFailure(const RXRequest& request, const NetError& error,
                                        QObject* context,
                                        std::function<void(const QString&)> showErrView) {
    if (!request.showErrHUD()) {
        return;
    }
    if (!error.isNull() && error.code == NetError::kTimedOut) {
        showHudError(QString::fromUtf8(kNetworkErrorText));
        return;
    }
    // The error's description serves as the key into the string table; a null error has none and
    // gets the general network text.
    const QString text =
        error.isNull()
            ? QString::fromUtf8(kNetworkErrorText)
            : platform::LocalizedStrings::mainTable().localizedString(error.localizedDescription);
    // Queued on `context`, so Qt discards the call if that object is destroyed first, and a
    // closure capturing the screen does not outlive it.
    QMetaObject::invokeMethod(
        context, [showErrView = std::move(showErrView), text] { showErrView(text); },
        Qt::QueuedConnection);
}

void RequestScreenErrors::showHudError(const QString& text) {
    platform::ProgressHud::showErrorWithStatus(text);
    platform::ProgressHud::dismissWithDelay(kHudSeconds);
}

ErrorView* RequestScreenErrors::showErrorView(QPointer<ErrorView>& slot, platform::View* host,
                                              ErrorViewDelegate* delegate, const QString& text) {
    // The slot is also null when the view was deleted along with its host, in which case a new one
    // is made.
    if (!slot) {
        slot = new ErrorView(QRectF(QPointF(), host->bounds().size()));
        slot->setDelegate(delegate);
        host->insertSubview(slot, 0);
    }
    slot->setErrorDesc(text);
    slot->setHidden(false);
    host->bringSubviewToFront(slot);
    return slot;
}

void RequestScreenErrors::dropErrorView(QPointer<ErrorView>& slot) {
    if (slot) {
        slot->removeFromSuperview();
        slot->deleteLater();
    }
    // deleteLater() leaves the view alive until the event loop runs; without this reset
    // showErrorView() could reuse a view about to be deleted.
    slot = nullptr;
}
