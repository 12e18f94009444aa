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

    // Where a card (not the monthly service) is listed, by its state: 2 in use; 0, 1 and 3
    // waiting to be used; 4 to 7 no longer valid; any other state nowhere.
    enum class Group { InUse, Waiting, Invalid, None };
    Group group() const;

    // The kind's name and picture ("" for an unknown kind).
    QString amountTypeName() const;
    QString amountTypeImageName() const;
};

Q_DECLARE_METATYPE(ZestReadCardModel)
