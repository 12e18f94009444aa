#pragma once
// One points record of the points records reply: the points earned (> 0) or spent (< 0), how
// they were earned, the gift they were spent on, and the day they were recorded.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class AccountScoreRecordModel {
public:
    static constexpr qsizetype kDateLength = 10;

    AccountScoreRecordModel() = default;
    // From one entry of the reply's "resultList".
    explicit AccountScoreRecordModel(const QVariantMap& dic);
    static AccountScoreRecordModel initWithDic(const QVariantMap& dic) {
        return AccountScoreRecordModel(dic);
    }

    qint64 store() const { return store_; }
    void setStore(qint64 store) { store_ = store; }
    qint64 storeType() const { return storeType_; }
    void setStoreType(qint64 type) { storeType_ = type; }
    // The first ten characters of "created" (the whole text when shorter); null when absent.
    const QString& createdTime() const { return createdTime_; }
    void setCreatedTime(const QString& time) { createdTime_ = time; }
    const QString& storeTypeStr() const { return storeTypeStr_; }
    void setStoreTypeStr(const QString& text) { storeTypeStr_ = text; }
    // Read only for spent points.
    const QString& giftName() const { return giftName_; }
    void setGiftName(const QString& name) { giftName_ = name; }

    bool operator==(const AccountScoreRecordModel& other) const = default;

private:
    qint64 store_ = 0;
    qint64 storeType_ = 0;
    QString createdTime_;
    QString storeTypeStr_;
    QString giftName_;
};
