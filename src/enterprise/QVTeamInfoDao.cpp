/*
 * Posts the team information call and brings its success and failure callbacks together in one
 * completion, which gets either a model or null.
 */
#include "src/enterprise/QVTeamInfoDao.h"

#include "src/data/QVTeamInfoModel.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"

#include <QtCore/QVariantMap>

void QVTeamInfoDao::fetchTeamInfo(Completion done) {
    ZODOdevAPIClient::defaultClient().POST(
        QString::fromLatin1(kTobTeamInfoFunction), ServerAddresses::enterpriseService(), QVariant(),
        [done](const QVariant& reply) {
            const QVariant data = reply.toMap().value(QString::fromLatin1(kDataKey));
            // A reply that is not a map becomes an empty one in toMap(), so its missing value
            // fails this type check too.
            if (data.typeId() != QMetaType::QVariantMap) {
                done(nullptr);
                return;
            }
            done(QVTeamInfoModel::initWithDic(data.toMap()));
        },
        [done](const NetError&, const QVariant&) { done(nullptr); });
}
