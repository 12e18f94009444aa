#pragma once
// Type 22: an app id that no command sends; the decoder refuses a reply that carries it. Its
// value, should one be written, is the plain int16.

#include "src/login-protocol/UQLoginTLVBase.h"

class UQLoginTLV0x16 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x16;

    explicit UQLoginTLV0x16(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 appID() const { return appID_; }
    void setAppID(qint16 value) { appID_ = value; }

private:
    qint16 appID_ = 0;
};
