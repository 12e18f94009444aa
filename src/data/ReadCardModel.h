#pragma once
// A subscription (read) card an account holds: number, validity, expiry and kind.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct ReadCardModel {
    // Kinds of card: bought or activated on the device, or an enterprise service card.
    static constexpr qint32 kDeviceCard = 0;
    static constexpr qint32 kEnterpriseCard = 1;

    // The card that covers a book the card service has just added to card reading: "cardNO",
    // "cardEndTime" and "expire" (1 while the card is valid, anything else expired) of the
    // reply; the pin and kind are the caller's.
    static ReadCardModel initWithAddReply(const QVariantMap& reply, const QString& userPin,
                                          qint32 readCardType);

    QString cardNo;
    // End of validity as the card service sends it.
    QString validityDate;
    bool isExpired = false;
    QString userPin;
    qint32 readCardType = kDeviceCard;
};
