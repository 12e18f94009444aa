/*
 * Declares a field that is only received, with the key kept as text and the picture as raw bytes.
 */
#pragma once
// Field 0xf (reply): a captcha key (counted text) and the captcha picture (counted bytes, so
// under 32,768 bytes).

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0xf : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0xf;

    explicit UQLoginTLV0xf(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 encryptKeyLen() const { return encryptKey_.count(); }
    QString encryptKey() const { return encryptKey_.text(); }
    void setEncryptKey(const QString& value) { encryptKey_.setText(value); }
    qint16 picDataLen() const { return static_cast<qint16>(picData_.size()); }
    // Returns a reference into this object; fillResponseInfo passes the picture on before the
    // decoder drops the field.
    const QByteArray& picData() const { return picData_; }
    void setPicData(const QByteArray& value) { picData_ = value; }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override;

private:
    UQLoginTLVText encryptKey_;
    QByteArray picData_;
};
