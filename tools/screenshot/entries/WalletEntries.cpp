// Screenshot entry of the wallet against the store server: its seeded rules (with and without
// a bonus), a wallet without rules, and the alert a visitor sees on tapping a rule.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "app/NKNavigationController.h"
#include "commerce/payment/WalletVC.h"
#include "util/ZODOdevUtils.h"

#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace walletentriesentry {

namespace {

void runWalletEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The wallet pushed over a page, its rules loaded; `tapRule` taps the first rule as a visitor.
QImage walletPanel(const screenshot::LoopbackStoreServer& server, bool withRules, bool tapRule) {
    if (!withRules) {
        server.post(
            QStringLiteral("/__test/faults"),
            {{QStringLiteral("path"), QStringLiteral("/pay/rules")},
             {QStringLiteral("kind"), QStringLiteral("body")},
             {QStringLiteral("body"), QStringLiteral("{\"code\":0,\"balance\":0,\"rules\":[]}")}});
    }
    screenshot::StillFrame still;
    auto* navigation = new NKNavigationController(new platform::ViewController());
    platform::Window window;
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    auto* wallet = new WalletVC();
    navigation->pushViewController(wallet, false);
    const QDeadlineTimer deadline(15000);
    while ((!wallet->isViewLoaded() || wallet->request()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    runWalletEventsFor(300);
    if (tapRule && !wallet->rules().isEmpty()) {
        wallet->didSelectRow(wallet->tableView(), platform::IndexPath(WalletVC::kRulesSection, 1));
        runWalletEventsFor(300);
    }
    return screenshot::snapshot(window);
}

QImage walletSheet() {
    screenshot::LoopbackStoreServer server;
    server.post(QStringLiteral("/__test/account/balance"),
                {{QStringLiteral("device_id"), ZODOdevUtils::uuid()},
                 {QStringLiteral("balance"), QStringLiteral("38.5")}});
    return screenshot::sideBySide({walletPanel(server, true, false),
                                   walletPanel(server, false, false),
                                   walletPanel(server, true, true)},
                                  QColor(Qt::gray));
}

const bool kWalletEntriesRegistered = screenshot::addInBothEditions({
    {"wallet",
     "The wallet: rules with and without bonus, a wallet without rules, and a visitor's alert",
     walletSheet},
});

} // namespace

} // namespace walletentriesentry
