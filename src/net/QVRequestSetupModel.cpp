/*
 * Fills a new call descriptor with a fresh identifier, the gateway address and POST, and holds the
 * setters that do more than store one value.
 */
#include "src/net/QVRequestSetupModel.h"

#include "src/net/QVSecurityManager.h"
#include "src/net/ServerAddresses.h"

#include "src/util/ZODOdevUtils.h"

namespace {
constexpr qint64 kMaxTimeoutSeconds = 60;
} // namespace

std::shared_ptr<QVRequestSetupModel> QVRequestSetupModel::model() {
    return std::make_shared<QVRequestSetupModel>();
}

QVRequestSetupModel::QVRequestSetupModel()
    : identifier_(ZODOdevUtils::uuid())
    , url_(ServerAddresses::gateway())
    , requestMethod_(QString::fromLatin1(kPOST)) {}

void QVRequestSetupModel::setFunctionId(const QString& functionId) {
    functionId_ = functionId;
    // Overwrites an earlier setFunctionType(), so a caller's own type must be set after the id.
    functionType_ =
        QVSecurityManager::sharedManager().functionModelTypeWithFunctionName(functionId);
}

void QVRequestSetupModel::waitDailog(bool show, bool canCancel) {
    showDailog_ = show;
    canCancel_ = canCancel;
}

void QVRequestSetupModel::setTimeoutSecond(qint64 seconds) {
    // For example 0 becomes -1, 30 stays 30 and 90 becomes 60.
    timeoutSecond_ = seconds <= 0 ? -1 : std::min(seconds, kMaxTimeoutSeconds);
}
