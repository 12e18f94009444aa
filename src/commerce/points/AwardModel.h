#pragma once
// One gift of the points index reply's "ScoreGifts": its picture, id, kind, name, the line
// under its price, the price in points and whether it can be exchanged. Missing or null values
// read as empty, 0 or false.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class AwardModel {
public:
    AwardModel() = default;
    explicit AwardModel(const QVariantMap& dic);
    static AwardModel initWithDic(const QVariantMap& dic) { return AwardModel(dic); }

    // "logoAll".
    const QString& coverURL() const { return coverURL_; }
    void setCoverURL(const QString& url) { coverURL_ = url; }
    // "id", sent back unchanged as "giftId".
    const QString& awardId() const { return awardId_; }
    void setAwardId(const QString& id) { awardId_ = id; }
    // "giftType": 6 never listed, 7 the lucky draw (listed only while it is offered).
    qint64 awardType() const { return awardType_; }
    void setAwardType(qint64 type) { awardType_ = type; }
    // "giftName".
    const QString& titleStr() const { return titleStr_; }
    void setTitleStr(const QString& title) { titleStr_ = title; }
    // "desc".
    const QString& awardInfo() const { return awardInfo_; }
    void setAwardInfo(const QString& info) { awardInfo_ = info; }
    // "store": the price in points.
    qint64 store() const { return store_; }
    void setStore(qint64 store) { store_ = store; }
    // The negation of "exchange" (a true "exchange" means the gift cannot be taken).
    bool canExchange() const { return canExchange_; }
    void setCanExchange(bool canExchange) { canExchange_ = canExchange; }

private:
    QString coverURL_;
    QString awardId_;
    qint64 awardType_ = 0;
    QString titleStr_;
    QString awardInfo_;
    qint64 store_ = 0;
    bool canExchange_ = true;
};

// The points DAO keeps its gift list as shared awards.
Q_DECLARE_METATYPE(std::shared_ptr<AwardModel>)
