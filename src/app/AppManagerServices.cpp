/*
 * Default answers to the app manager's requests: each method passes its call on to a shared
 * instance, a static function or the model it was given, and keeps nothing here. That lets a
 * subclass override one method without upsetting the others. Replies come back through callbacks.
 */
#include "src/app/AppManagerServices.h"

#include "src/app/RemoteNotificationsManager.h"

#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/enterprise/QVTeamInfoDao.h"
#include "src/net/ZODOdevAPIClient.h"

QString AppManagerServices::currentUserPin() const {
    return UserPinProvider::current();
}

std::vector<std::shared_ptr<QVTeamInfoModel>> AppManagerServices::cachedTeamInfoModel() const {
    return RXDBManager::sharedInstance().cachedTeamInfoModel();
}

void AppManagerServices::saveTeamInfoModelToCached(
    const std::vector<std::shared_ptr<QVTeamInfoModel>>& models) {
    RXDBManager::sharedInstance().saveTeamInfoModelToCached(models);
}

qint64 AppManagerServices::companyIdOf(const QVTeamInfoModel& model) const {
    return model.companyId();
}

void AppManagerServices::postGatewayFunction(const QString& functionId,
                                             const QVariantMap& parameters, GatewayReply success) {
    // The callback is captured by value because the reply can arrive after this function has
    // returned. An empty callback is allowed, and a reply that is not a map reaches it as an empty
    // map.
    ZODOdevAPIClient::defaultClient().POST(
        functionId, parameters,
        [success](const QVariant& reply) {
            if (success) {
                success(reply.toMap());
            }
        },
        nullptr);
}

void AppManagerServices::fetchTeamInfo(TeamInfoReply done) {
    // Only a signed-in user has enterprise information: a visitor's request would be answered
    // with "log in", which the network layer turns into a login prompt.
    if (!UserPinProvider::loggedIn()) {
        if (done) {
            // Here the callback runs before fetchTeamInfo returns, so null can also mean that
            // nobody is signed in.
            done(nullptr);
        }
        return;
    }
    QVTeamInfoDao::fetchTeamInfo(std::move(done));
}

void AppManagerServices::dealWithRemoteMessageWithInfo(const QVariantMap& info) {
    RemoteNotificationsManager::sharedInstance().dealWithRemoteMessageWithInfo(info);
}
