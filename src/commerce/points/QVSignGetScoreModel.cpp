/*
 * Builds the model from a sign-in reply's dictionary, reading each value through pointsvalues so
 * that a missing key or a JSON null becomes 0, an empty text or an empty map.
 */
#include "src/commerce/points/QVSignGetScoreModel.h"

#include "src/commerce/points/PointsValues.h"

std::shared_ptr<QVSignGetScoreModel> QVSignGetScoreModel::fromReply(const QVariant& data) {
    // An empty dictionary passes this test and gives a model of defaults.
    if (data.typeId() != QMetaType::QVariantMap) {
        return nullptr;
    }
    return std::make_shared<QVSignGetScoreModel>(data.toMap());
}

QVSignGetScoreModel::QVSignGetScoreModel(const QVariantMap& dic)
    : targetVCType_(pointsvalues::integerOf(pointsvalues::valueOf(dic, kTargetVCTypeKey)))
    , targetSubType_(pointsvalues::integerOf(pointsvalues::valueOf(dic, kTargetSubTypeKey)))
    , url_(pointsvalues::valueOf(dic, kUrlKey).toString())
    , msg_(pointsvalues::valueOf(dic, kMsgKey).toString())
    , buttonText_(pointsvalues::valueOf(dic, kButtonTextKey).toString())
    , targetSubParams_(pointsvalues::valueOf(dic, kTargetSubParamsKey).toMap()) {}
