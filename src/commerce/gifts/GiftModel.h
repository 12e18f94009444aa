#pragma once
// One gift pack of the launch campaign, made from an entry of the check reply's
// "giftPacksList". A null value counts as missing.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class GiftModel {
public:
    GiftModel() = default;
    explicit GiftModel(const QVariantMap& dic);

    const QString& created() const { return created_; }
    void setCreated(const QString& created) { created_ = created; }
    // The line under the claim button of the waiting panel.
    const QString& advDesc() const { return advDesc_; }
    void setAdvDesc(const QString& advDesc) { advDesc_ = advDesc; }
    // Start of the campaign ("yyyy-MM-dd HH:mm:ss"), shown when it has not started yet.
    const QString& beginTime() const { return beginTime_; }
    void setBeginTime(const QString& beginTime) { beginTime_ = beginTime; }
    const QVariantMap& contentMap() const { return contentMap_; }
    void setContentMap(const QVariantMap& contentMap) { contentMap_ = contentMap; }
    const QString& endTime() const { return endTime_; }
    void setEndTime(const QString& endTime) { endTime_ = endTime; }
    // The pack's identity in every request and device record ("id" as text).
    const QString& giftId() const { return giftId_; }
    void setGiftId(const QString& giftId) { giftId_ = giftId; }
    qint64 packsNum() const { return packsNum_; }
    void setPacksNum(qint64 packsNum) { packsNum_ = packsNum; }
    // The last line of the received panel.
    const QString& userGetDesc() const { return userGetDesc_; }
    void setUserGetDesc(const QString& userGetDesc) { userGetDesc_ = userGetDesc; }

private:
    QString created_;
    QString advDesc_;
    QString beginTime_;
    QVariantMap contentMap_;
    QString endTime_;
    QString giftId_;
    qint64 packsNum_ = 0;
    QString userGetDesc_;
};
