#pragma once
// Field 0x3 (reply): error version and code, an internal error text and the error text shown
// to the user, each text counted.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x3 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x3;

    explicit UQLoginTLV0x3(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 errorVersion() const { return errorVersion_; }
    void setErrorVersion(qint16 value) { errorVersion_ = value; }
    qint16 errorCode() const { return errorCode_; }
    void setErrorCode(qint16 value) { errorCode_ = value; }
    qint16 internalErrorLen() const { return internalError_.count(); }
    QString internalError() const { return internalError_.text(); }
    void setInternalError(const QString& value) { internalError_.setText(value); }
    qint16 userErrorLen() const { return userError_.count(); }
    QString userError() const { return userError_.text(); }
    void setUserError(const QString& value) { userError_.setText(value); }

    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    // The internal text is not kept in the record.
    void fillResponseInfo(UQLoginResponseInfo& record) const override;
    quint64 getTLVLength() const override;

private:
    qint16 errorVersion_ = 0;
    qint16 errorCode_ = 0;
    UQLoginTLVText internalError_;
    UQLoginTLVText userError_;
};
