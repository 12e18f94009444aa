/*
 * Builds a card from a decoded reply plus the caller's pin and kind.
 */
#include "src/data/ReadCardModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

ReadCardModel ReadCardModel::initWithAddReply(const QVariantMap& reply, const QString& userPin,
                                              qint32 readCardType) {
    const auto value = [&](const char* key) {
        return ObjectForKeyReturnNil::objectForKeyNotNull(reply, QString::fromLatin1(key));
    };
    ReadCardModel card;
    card.cardNo = value("cardNO").toString();
    card.validityDate = value("cardEndTime").toString();
    // Only a value that converts to 1 counts as valid: 0, 2 or text that is no number all mark the
    // card expired.
    card.isExpired = value("expire").toLongLong() != 1;
    card.userPin = userPin;
    card.readCardType = readCardType;
    return card;
}
