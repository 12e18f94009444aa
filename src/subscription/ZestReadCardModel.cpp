/*
 * Builds card values from the maps of the card and order services, and works out a card's group
 * and its kind's name and picture. Both factories read each entry through the small helpers below,
 * so one that cannot be converted ends up as empty text or 0, not as an error. The two services
 * number their states differently: cardStatus 2 is a card in use but a monthly service in arrears,
 * so isMonthlyCard has to be known before the number is interpreted.
 */
#include "src/subscription/ZestReadCardModel.h"

#include "src/util/DateUtil.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QString textOf(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key)).toString();
}

qint64 numberOf(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key)).toLongLong();
}

// Seconds since 1970 of a "yyyy-MM-dd HH:mm:ss" text ("T" between date and time allowed); 0
// for a missing or unreadable one.
double secondsOf(const QVariantMap& dict, const char* key) {
    QString text = textOf(dict, key);
    if (text.isEmpty()) {
        return 0;
    }
    // With the separator made a space first, one pattern reads both spellings.
    text.replace(u'T', u' ');
    const QDateTime date = DateUtil::dateFromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return date.isValid() ? double(date.toSecsSinceEpoch()) : 0;
}

struct Kind {
    const char* name;
    const char* image;
};

// Both pointers are to string literals, so the result can be kept for any time. The name is UTF-8
// and the image name plain ASCII, hence the different conversions in the two callers.
Kind kindOf(qint64 code) {
    switch (code) {
    case 1:
        return {"季卡90天", "90DaysCard"};
    case 2:
        return {"半年卡180天", "180DaysCard"};
    case 3:
        return {"年卡360天", "360DaysCard"};
    case 4:
        return {"月卡30天", "30DaysCard"};
    case 5:
        return {"体验卡7天", "7DaysCard"};
    default:
        return {"", ""};
    }
}

} // namespace

ZestReadCardModel ZestReadCardModel::initWithDic(const QVariantMap& dict) {
    ZestReadCardModel card;
    card.amountType = textOf(dict, "amountType");
    card.cardIdString = textOf(dict, "cardNo");
    card.cardNameString = textOf(dict, "cardName");
    card.cardValue = numberOf(dict, "faceMoney");
    card.readBook = numberOf(dict, "ebookCount");
    card.maxBook = numberOf(dict, "topCount");
    card.stateType = textOf(dict, "statusDesc");
    card.useDura = textOf(dict, "expiryDate");
    card.timeBegin = secondsOf(dict, "serveStartTime");
    card.timeEnd = secondsOf(dict, "serveEndTime");
    card.cardStatus = numberOf(dict, "cardStatus");
    return card;
}

ZestReadCardModel ZestReadCardModel::initWithDicBaoYue(const QVariantMap& dict) {
    ZestReadCardModel card;
    card.isMonthlyCard = true;
    card.useDura = textOf(dict, "serverDate");
    // Read as a number despite the key's ending. For a number outside 1 to 4, stateType stays
    // empty while cardStatus still holds it.
    card.cardStatus = numberOf(dict, "serverStatusDesc");
    card.serverId = numberOf(dict, "serverId");
    switch (card.cardStatus) {
    case 1:
        card.stateType = QStringLiteral("使用中");
        break;
    case 2:
        card.stateType = QStringLiteral("欠费中");
        break;
    case 3:
        card.stateType = QStringLiteral("停用");
        break;
    case 4:
        card.stateType = QStringLiteral("已取消");
        break;
    default:
        break;
    }
    return card;
}

ZestReadCardModel::Group ZestReadCardModel::group() const {
    switch (cardStatus) {
    case 2:
        return Group::InUse;
    case 0:
    case 1:
    case 3:
        return Group::Waiting;
    case 4:
    case 5:
    case 6:
    case 7:
        return Group::Invalid;
    default:
        return Group::None;
    }
}

QString ZestReadCardModel::amountTypeName() const {
    // The kind is stored as text: "3" converts to 3 and gives the 360-day name, while empty or
    // non-numeric text converts to 0 and gives "".
    return QString::fromUtf8(kindOf(amountType.toLongLong()).name);
}

QString ZestReadCardModel::amountTypeImageName() const {
    return QString::fromLatin1(kindOf(amountType.toLongLong()).image);
}
