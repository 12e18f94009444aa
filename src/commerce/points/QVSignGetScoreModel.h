#pragma once
// The reward target a sign-in reply may carry under "data": the message and button of the
// sign-in dialog and the page that button opens (targetVCType, refined by targetSubType; a web
// address for kind 4; a store module header for kind 1). Built by property name from the
// reply's dictionary.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class QVSignGetScoreModel {
public:
    static constexpr char kTargetVCTypeKey[] = "targetVCType";
    static constexpr char kTargetSubTypeKey[] = "targetSubType";
    static constexpr char kUrlKey[] = "url";
    static constexpr char kMsgKey[] = "msg";
    static constexpr char kButtonTextKey[] = "buttonText";
    static constexpr char kTargetSubParamsKey[] = "targetSubParams";

    // Null when `data` is not a dictionary.
    static std::shared_ptr<QVSignGetScoreModel> fromReply(const QVariant& data);
    explicit QVSignGetScoreModel(const QVariantMap& dic);
    QVSignGetScoreModel() = default;

    qint64 targetVCType() const { return targetVCType_; }
    void setTargetVCType(qint64 type) { targetVCType_ = type; }
    qint64 targetSubType() const { return targetSubType_; }
    void setTargetSubType(qint64 type) { targetSubType_ = type; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    const QString& msg() const { return msg_; }
    void setMsg(const QString& msg) { msg_ = msg; }
    const QString& buttonText() const { return buttonText_; }
    void setButtonText(const QString& text) { buttonText_ = text; }
    // The store module header (its keys) plus "relateLink".
    const QVariantMap& targetSubParams() const { return targetSubParams_; }
    void setTargetSubParams(const QVariantMap& params) { targetSubParams_ = params; }

private:
    qint64 targetVCType_ = 0;
    qint64 targetSubType_ = 0;
    QString url_;
    QString msg_;
    QString buttonText_;
    QVariantMap targetSubParams_;
};
