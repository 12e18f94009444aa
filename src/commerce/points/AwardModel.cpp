/*
 * Copies one gift's values out of a reply map at construction, keeping no link to the map.
 */
#include "src/commerce/points/AwardModel.h"

#include "src/commerce/points/PointsValues.h"

// "exchange" is inverted: true blocks the gift, while a missing value reads as false and leaves it
// exchangeable.
AwardModel::AwardModel(const QVariantMap& dic)
    : coverURL_(pointsvalues::valueOf(dic, "logoAll").toString())
    , awardId_(pointsvalues::valueOf(dic, "id").toString())
    , awardType_(pointsvalues::integerOf(pointsvalues::valueOf(dic, "giftType")))
    , titleStr_(pointsvalues::valueOf(dic, "giftName").toString())
    , awardInfo_(pointsvalues::valueOf(dic, "desc").toString())
    , store_(pointsvalues::integerOf(pointsvalues::valueOf(dic, "store")))
    , canExchange_(!pointsvalues::boolOf(pointsvalues::valueOf(dic, "exchange"))) {}
