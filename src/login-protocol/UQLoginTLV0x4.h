#pragma once
// Field 0x4: the device identity. Its value is text only: the ten bytes GUID version, terminal
// type, OS version and GUID byte count written as 20 lower-case hexadecimal characters, then
// the GUID.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x4 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x4;
    // The hexadecimal characters in front of the GUID.
    static constexpr quint64 kHexLength = 20;

    explicit UQLoginTLV0x4(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 guidVersion() const { return guidVersion_; }
    void setGuidVersion(qint16 value) { guidVersion_ = value; }
    qint16 terminalType() const { return terminalType_; }
    void setTerminalType(qint16 value) { terminalType_ = value; }
    qint32 osVersion() const { return osVersion_; }
    void setOsVersion(qint32 value) { osVersion_ = value; }
    qint16 guidLen() const { return guid_.count(); }
    QString guid() const { return guid_.text(); }
    void setGuid(const QString& value) { guid_.setText(value); }

    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    quint64 getTLVLength() const override;

private:
    qint16 guidVersion_ = 0;
    qint16 terminalType_ = 0;
    qint32 osVersion_ = 0;
    UQLoginTLVText guid_;
};
