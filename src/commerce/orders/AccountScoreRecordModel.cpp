/*
 * Reads one reply entry in a single pass, where the sign of the points decides whether a gift name
 * is taken.
 */
#include "src/commerce/orders/AccountScoreRecordModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

AccountScoreRecordModel::AccountScoreRecordModel(const QVariantMap& dic) {
    // A missing or non-numeric value becomes 0, which the test below treats as not spent.
    store_ = dic.value(QStringLiteral("store")).toLongLong();
    storeType_ = dic.value(QStringLiteral("storeType")).toLongLong();
    const QVariant created =
        ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("created"));
    if (created.isValid()) {
        createdTime_ = created.toString().left(kDateLength);
    }
    storeTypeStr_ =
        ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("storeTypeStr")).toString();
    if (store_ < 0) {
        giftName_ =
            ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("giftName")).toString();
    }
}
