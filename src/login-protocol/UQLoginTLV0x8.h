/*
 * Holds the values of a field that is only sent: it overrides filling and encoding but not
 * decoding. Each text sits in a UQLoginTLVText, which supplies the count, the bytes and the size
 * that encoding needs. A caller fills the object from the request state, or through the setters,
 * and then encodes it.
 */
#pragma once
// Field 0x8: the client description: version numbers, app id, nine counted texts (client
// type, OS and app versions, screen, app name, network type, area, uuid, SDK version) and a
// signature flag, in that order.

#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVText.h"

class UQLoginTLV0x8 : public UQLoginTLVBase {
public:
    static constexpr qint16 kType = 0x8;
    // The eleven int16 items and the int32: the value length of nine empty texts.
    static constexpr quint64 kFixedLength = 26;

    explicit UQLoginTLV0x8(qint16 type = kType)
        : UQLoginTLVBase(type) {}

    qint16 dbBuffVersion() const { return dbBuffVersion_; }
    void setDbBuffVersion(qint16 value) { dbBuffVersion_ = value; }
    qint16 appID() const { return appID_; }
    void setAppID(qint16 value) { appID_ = value; }
    // The Len getters have no setters: each count comes from its text, and it is the same count()
    // that pushCounted writes in front of the bytes.
    qint16 clientTypeLen() const { return clientType_.count(); }
    QString clientType() const { return clientType_.text(); }
    void setClientType(const QString& value) { clientType_.setText(value); }
    qint16 clientOSVersionLen() const { return clientOSVersion_.count(); }
    QString clientOSVersion() const { return clientOSVersion_.text(); }
    void setClientOSVersion(const QString& value) { clientOSVersion_.setText(value); }
    qint16 clientVersionLen() const { return clientVersion_.count(); }
    QString clientVersion() const { return clientVersion_.text(); }
    void setClientVersion(const QString& value) { clientVersion_.setText(value); }
    qint16 screenLen() const { return screen_.count(); }
    QString screen() const { return screen_.text(); }
    void setScreen(const QString& value) { screen_.setText(value); }
    qint16 appNameLen() const { return appName_.count(); }
    QString appName() const { return appName_.text(); }
    void setAppName(const QString& value) { appName_.setText(value); }
    qint16 networkTypeLen() const { return networkType_.count(); }
    QString networkType() const { return networkType_.text(); }
    void setNetworkType(const QString& value) { networkType_.setText(value); }
    qint16 areaLen() const { return area_.count(); }
    QString area() const { return area_.text(); }
    void setArea(const QString& value) { area_.setText(value); }
    qint16 uuidLen() const { return uuid_.count(); }
    QString uuid() const { return uuid_.text(); }
    void setUuid(const QString& value) { uuid_.setText(value); }
    // A plain number, unlike its neighbours, so it has no count and its four bytes are already
    // part of kFixedLength.
    qint32 getSig() const { return getSig_; }
    void setGetSig(qint32 value) { getSig_ = value; }
    qint16 sdkVersionLen() const { return sdkVersion_.count(); }
    QString sdkVersion() const { return sdkVersion_.text(); }
    void setSdkVersion(const QString& value) { sdkVersion_.setText(value); }

    // Overwrites every value, so anything set by hand before this call is lost.
    void fillTLVWithTLVInfo(const UQLoginTLVInfo& info) override;
    // Answers kRefused and appends nothing when the nine texts together exceed 0x7FFF - 26 =
    // 32,741 bytes.
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // Must change together with encodeWithBuffer: a new counted text adds 2 to kFixedLength and
    // its size to the sum.
    quint64 getTLVLength() const override;

private:
    qint16 dbBuffVersion_ = 0;
    qint16 appID_ = 0;
    UQLoginTLVText clientType_;
    UQLoginTLVText clientOSVersion_;
    UQLoginTLVText clientVersion_;
    UQLoginTLVText screen_;
    UQLoginTLVText appName_;
    UQLoginTLVText networkType_;
    UQLoginTLVText area_;
    UQLoginTLVText uuid_;
    qint32 getSig_ = 0;
    UQLoginTLVText sdkVersion_;
};
