/*
 * Fills a like record from a reply map; the timestamp counts seconds, so 1.5 becomes 1500
 * milliseconds, and the cast drops anything finer.
 */
#include "community/people/RXRecommendInfo.h"

#include "data/RXUser.h"
#include "data/ServerValue.h"

RXRecommendInfo::RXRecommendInfo(const QVariantMap& dict, const QString& guid)
    : user_(RXUser::initWithUserInfoDict(ServerValue::at(dict, QStringLiteral("user")).toMap()))
    , guid_(guid)
    , recommendID_(ServerValue::toInt64(ServerValue::at(dict, QStringLiteral("id"))))
    , creatDt_(QDateTime::fromMSecsSinceEpoch(qint64(
          ServerValue::toDouble(ServerValue::at(dict, QStringLiteral("created_at_timestamp"))) *
          1000))) {}
