#pragma once
// One read card, or the monthly card service, as the card and order services describe it.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class ZestReadCardModel {
public:
    ZestReadCardModel() = default;
    // One entry of "readCardList" (a card).
    static ZestReadCardModel initWithDic(const QVariantMap& dict);
    // The monthly service entry of "serverAndCardDetailList".
    static ZestReadCardModel initWithDicBaoYue(const QVariantMap& dict);

    QString amountType;
    QString cardIdString;
    QString cardNameString;
    qint64 cardValue = 0;
    qint64 readBook = 0;
    qint64 maxBook = 0;
    QString stateType;
    // Start and end date joined by "至" for a card; the end time for the monthly service.
    QString useDura;
    double timeBegin = 0;
    double timeEnd = 0;
    qint64 cardStatus = 0;
    qint64 serverId = 0;
    bool isMonthlyCard = false;

    // The kind's name and picture ("" for an unknown kind).
    QString amountTypeName() const;
    QString amountTypeImageName() const;
};

Q_DECLARE_METATYPE(ZestReadCardModel)
