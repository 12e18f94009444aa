// Screenshot entry of the dialogs of books and cards bought as store products: the waiting
// dialog while a purchase is checked, the success of a card with its title, a refusal with the
// order service's message, and the count of a restore.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"

#include "app/NKNavigationController.h"
#include "commerce/payment/IAPManager.h"

#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace iapdialogsentry {

namespace {

// A window with a blank page, where the manager's dialogs come up.
struct DialogStage {
    DialogStage() {
        window = std::make_unique<platform::Window>();
        window->setRootViewController(new NKNavigationController(new platform::ViewController()));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        QCoreApplication::processEvents();
    }
    QImage snapshot() {
        const QDeadlineTimer deadline(400);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return screenshot::snapshot(*window);
    }

    screenshot::StillFrame still;
    std::unique_ptr<platform::Window> window;
};

QImage panel(const std::function<void(IAPManager&)>& show) {
    DialogStage stage;
    IAPManager& manager = IAPManager::sharedInstance();
    show(manager);
    const QImage image = stage.snapshot();
    manager.hideAlert();
    return image;
}

QImage iapDialogs() {
    const QImage waiting = panel([](IAPManager& manager) {
        manager.showAlertWithInfo(QString::fromUtf8(IAPManager::kPurchaseWaiting));
        manager.updateAlertInfo(QString::fromUtf8(IAPManager::kVerifying));
    });
    const QImage success = panel([](IAPManager& manager) {
        manager.showAlertInfo(IAPManager::purchaseSucceededText(QStringLiteral("月卡30天")));
    });
    const QImage refusal = panel([](IAPManager& manager) {
        manager.showAlertInfo(IAPManager::purchaseRefusedText(QStringLiteral("失败：收据无效")));
    });
    const QImage restored = panel(
        [](IAPManager& manager) { manager.showRestoreResult(IAPManager::restoredCountText(3)); });
    return screenshot::sideBySide({waiting, success, refusal, restored}, QColor(191, 191, 191));
}

const screenshot::Entry kIapDialogs(
    "iap-dialogs",
    "Store-product purchases: waiting for the check, a card's titled success, a refusal with "
    "the service's message, a restore's count",
    iapDialogs);

} // namespace

} // namespace iapdialogsentry
