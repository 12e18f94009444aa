#include "src/net/SecurityFilter.h"

#include "src/net/QVHttpRequest.h"

#include <mutex>

namespace {

struct DialogSlot {
    std::mutex mutex;
    SecurityFilter::Dialog dialog;
};

DialogSlot& dialogSlot() {
    static DialogSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<SecurityFilter> SecurityFilter::filterWithCode(qint64 code) {
    return std::make_shared<SecurityFilter>(code);
}

void SecurityFilter::handleWithObject(const std::shared_ptr<QVHttpRequest>& object) {
    if (!object) {
        return;
    }
    setObject(object);
    std::weak_ptr<SecurityFilter> weak = weak_from_this();
    QVSecurityManager& manager = QVSecurityManager::sharedManager();
    manager.waitForSessionKey([weak, &manager](bool success) {
        if (const auto filter = weak.lock()) {
            filter->securityManager(manager, success);
        }
    });
}

void SecurityFilter::securityManager(QVSecurityManager& manager, bool success) {
    const std::shared_ptr<QVHttpRequest> channel = object();
    setObject(nullptr);
    if (!success) {
        Dialog dialog;
        {
            DialogSlot& slot = dialogSlot();
            const std::lock_guard lock(slot.mutex);
            dialog = slot.dialog;
        }
        if (dialog) {
            dialog(QString::fromUtf8(kErrorTitle), QString::fromUtf8(kErrorText),
                   QString::fromUtf8(kErrorButton));
        }
        return;
    }
    if (channel && channel->requestModel()) {
        channel->startRequestWithSetupModel(channel->requestModel());
    }
}

void SecurityFilter::setDialog(Dialog dialog) {
    DialogSlot& slot = dialogSlot();
    const std::lock_guard lock(slot.mutex);
    slot.dialog = std::move(dialog);
}
