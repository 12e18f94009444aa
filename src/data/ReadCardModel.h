#pragma once
// A subscription (read) card an account holds: number, validity, expiry and kind.

#include <QtCore/QString>

struct ReadCardModel {
    // Kinds of card: bought or activated on the device, or an enterprise service card.
    static constexpr qint32 kDeviceCard = 0;
    static constexpr qint32 kEnterpriseCard = 1;

    QString cardNo;
    // End of validity as the card service sends it.
    QString validityDate;
    bool isExpired = false;
    QString userPin;
    qint32 readCardType = kDeviceCard;
};
