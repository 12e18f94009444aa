/*
 * Sends the card sync request over a channel it owns and turns the channel's answer into a call on
 * the DAO's delegate. Both outcomes clear the loading flag first, so the delegate finds the DAO
 * idle and can ask again from inside the callback.
 */
#include "src/subscription/SyncAnonymousZestCardDAO.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/ServerAddresses.h"

namespace {

const QString kFunctionIdKey = QStringLiteral("functionId");

} // namespace

SyncAnonymousZestCardDAO::SyncAnonymousZestCardDAO()
    : channel_(QVHttpRequest::create()) {
    channel_->setDelegate(this);
}

SyncAnonymousZestCardDAO::~SyncAnonymousZestCardDAO() {
    // Detached before the cancel, so anything the cancel might report cannot reach an object that
    // is being destroyed.
    channel_->setDelegate(nullptr);
    channel_->cancel();
}

void SyncAnonymousZestCardDAO::syncZestCard() {
    setLoadingData(true);
    channel_->startRequestWithFunctionId(QString::fromLatin1(kSyncCard), QVariantMap(),
                                         ServerAddresses::cardService());
}

void SyncAnonymousZestCardDAO::reloadData() {
    QVBaseDAO::reloadData();
    channel_->cancel();
}

void SyncAnonymousZestCardDAO::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFinishDAO(
            *this, QVariantMap{{kFunctionIdKey, QString::fromLatin1(kSyncCard)},
                               {QStringLiteral("code"),
                                responseData.value(QStringLiteral("code")).toLongLong()}});
    }
}

void SyncAnonymousZestCardDAO::httpRequest(QVHttpRequest&, const QVariant&, const NetError&) {
    setLoadingData(false);
    // The error itself is not passed on; the delegate learns only which function failed.
    if (delegate()) {
        delegate()->didFailDAO(*this, {{kFunctionIdKey, QString::fromLatin1(kSyncCard)}});
    }
}
