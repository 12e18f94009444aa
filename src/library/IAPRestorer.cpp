/*
 * Holds the one restorer that the whole program reaches through shared(), creating a base one when
 * none is installed.
 */
#include "src/library/IAPRestorer.h"

#include "src/account/UserManager.h"
#include "src/net/ServerReply.h"

#include "platform/core/NotificationCenter.h"

namespace {

std::unique_ptr<IAPRestorer>& installedRestorer() {
    static std::unique_ptr<IAPRestorer> restorer;
    return restorer;
}

} // namespace

IAPRestorer& IAPRestorer::shared() {
    auto& restorer = installedRestorer();
    // Checked on every call, so after install(nullptr) the next caller gets a fresh base restorer.
    if (!restorer) {
        restorer = std::make_unique<IAPRestorer>();
    }
    return *restorer;
}

void IAPRestorer::install(std::unique_ptr<IAPRestorer> restorer) {
    // The previous restorer is destroyed here, so a reference obtained earlier from shared() must
    // not be kept across an install.
    installedRestorer() = std::move(restorer);
}

void IAPRestorer::requestRestoreCompletedTransactions() {
    if (!UserManager::sharedUserManager().isLoggedIn()) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    }
}
