#pragma once
// The 31-byte header at the start of every login-protocol message: total length, user id,
// partition, sequence number, client address, main and sub command, app id, header version
// and status, big-endian with nothing between them.

#include "src/login-protocol/UQLoginTLVProtocol.h"

class UQLoginTLVInfo;

class UQLoginTLVHeader : public UQLoginTLVProtocol {
public:
    static constexpr quint64 kHeaderLength = 31;
    // Offsets of the fields written once the typed fields are in.
    static constexpr quint64 kLenOffset = 0;
    static constexpr quint64 kMainCmdOffset = 22;
    static constexpr quint64 kSubCmdOffset = 24;

    qint16 len() const { return len_; }
    void setLen(qint16 value) { len_ = value; }
    qint64 uid() const { return uid_; }
    void setUid(qint64 value) { uid_ = value; }
    qint32 partion() const { return partion_; }
    void setPartion(qint32 value) { partion_ = value; }
    qint32 seq() const { return seq_; }
    void setSeq(qint32 value) { seq_ = value; }
    qint32 clientIP() const { return clientIP_; }
    void setClientIP(qint32 value) { clientIP_ = value; }
    qint16 mainCmd() const { return mainCmd_; }
    void setMainCmd(qint16 value) { mainCmd_ = value; }
    qint16 subCmd() const { return subCmd_; }
    void setSubCmd(qint16 value) { subCmd_ = value; }
    qint16 appID() const { return appID_; }
    void setAppID(qint16 value) { appID_ = value; }
    qint16 version() const { return version_; }
    void setVersion(qint16 value) { version_ = value; }
    quint8 status() const { return status_; }
    void setStatus(quint8 value) { status_ = value; }

    // Length, commands and status 0; the rest from the request state.
    void fillHeaderWithTLVInfo(const UQLoginTLVInfo& info);
    // Appends the 31 bytes.
    qint32 encodeWithBuffer(UQLoginByteBuffer& buffer) override;
    // kDone, kAtEnd (nothing at `atLoc`) or kRefused (fewer than 31 bytes from `atLoc`).
    qint32 decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) override;
    static quint64 getHeaderLength() { return kHeaderLength; }

private:
    qint16 len_ = 0;
    qint64 uid_ = 0;
    qint32 partion_ = 0;
    qint32 seq_ = 0;
    qint32 clientIP_ = 0;
    qint16 mainCmd_ = 0;
    qint16 subCmd_ = 0;
    qint16 appID_ = 0;
    qint16 version_ = 0;
    quint8 status_ = 0;
};
