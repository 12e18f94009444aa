/*
 * Holds a request back until a session key is negotiated, then restarts it or shows a dialog.
 * handleWithObject() stores the request and waits on the shared security manager, whose answer
 * arrives in securityManager().
 */
#include "src/net/SecurityFilter.h"

#include "src/net/QVHttpRequest.h"

#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"

std::shared_ptr<SecurityFilter> SecurityFilter::filterWithCode(qint64 code) {
    return std::make_shared<SecurityFilter>(code);
}

void SecurityFilter::handleWithObject(const std::shared_ptr<QVHttpRequest>& object) {
    if (!object) {
        return;
    }
    // Stored before the wait, so securityManager() finds the request however soon the callback
    // comes.
    setObject(object);
    // The wait does not keep the filter alive: if its owner drops it, the answer is ignored.
    std::weak_ptr<SecurityFilter> weak = weak_from_this();
    QVSecurityManager& manager = QVSecurityManager::sharedManager();
    manager.waitForSessionKey([weak, &manager](bool success) {
        if (const auto filter = weak.lock()) {
            filter->securityManager(manager, success);
        }
    });
}

void SecurityFilter::securityManager(QVSecurityManager& manager, bool success) {
    // The local pointer keeps the request alive while the filter's own is cleared; clearing first
    // means an object stored during the restart is not wiped.
    const std::shared_ptr<QVHttpRequest> channel = object();
    setObject(nullptr);
    if (!success) {
        // One button that only closes the dialog; the failed request is not reported.
        std::unique_ptr<QVOptionalToastView> toast(QVBaseToastView::toastViewOptionWithTitle(
            QString::fromUtf8(kErrorTitle), QString::fromUtf8(kErrorText),
            QVToastButtonItem{QString::fromUtf8(kErrorButton), {}}, std::nullopt));
        toast->show();
        // A shown dialog belongs to its window; without one there is nobody to tell.
        if (toast->superview()) {
            toast.release();
        }
        return;
    }
    if (channel && channel->requestModel()) {
        channel->startRequestWithSetupModel(channel->requestModel());
    }
}
