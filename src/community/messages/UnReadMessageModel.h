#pragma once
// One unread system message of the gateway: its kind (1 read card, 3 points, 4 buy-and-borrow,
// 5 sent book), its description line and when it was made ("createdStr" for kinds 4 and 5,
// "time" for the others; no date when the text does not parse, now when the key is missing).

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class UnReadMessageModel {
public:
    UnReadMessageModel() = default;
    explicit UnReadMessageModel(const QVariantMap& dic);
    static UnReadMessageModel initWithDic(const QVariantMap& dic) {
        return UnReadMessageModel(dic);
    }

    qint32 detailType() const { return detailType_; }
    void setDetailType(qint32 type) { detailType_ = type; }
    const QString& fromDesc() const { return fromDesc_; }
    void setFromDesc(const QString& desc) { fromDesc_ = desc; }
    const QDateTime& detailMsgDate() const { return detailMsgDate_; }
    void setDetailMsgDate(const QDateTime& date) { detailMsgDate_ = date; }
    // "description:kind".
    QString description() const;

private:
    qint32 detailType_ = 0;
    QString fromDesc_;
    QDateTime detailMsgDate_;
};

Q_DECLARE_METATYPE(std::shared_ptr<UnReadMessageModel>)
