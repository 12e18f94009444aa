#pragma once
// One message of the login protocol as frames: the 31-byte header, then typed fields, each an
// int16 type, an int16 length and exactly that many value bytes. Requests and replies share
// the frame; what a field's value holds is read by LoginRequest and written by LoginReply.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>
#include <vector>

namespace storeserver {

struct LoginHeader {
    static constexpr int kSize = 31;
    static constexpr qint16 kVersion = 0x111;

    qint16 len = 0; // the whole message, header included
    qint64 uid = 0;
    qint32 partion = 0;
    qint32 seq = 0;
    qint32 clientIP = 0;
    qint16 mainCmd = 0;
    qint16 subCmd = 0;
    qint16 appID = 0;
    qint16 version = kVersion;
    quint8 status = 0;
};

struct LoginField {
    qint16 type = 0;
    QByteArray value;
};

struct LoginMessage {
    // Messages are bounded by the header's int16 length word.
    static constexpr qsizetype kMaxSize = 0x7FFF;

    LoginHeader header;
    std::vector<LoginField> fields;

    // The frames of `bytes`; nothing when they are shorter than the header, longer than a
    // message may be, or a field's length is negative or reaches past the end. The header's
    // length word is kept as read: whether it must match is the caller's rule.
    static std::optional<LoginMessage> parse(QByteArrayView bytes);
    // The header (its length word set to the total) and the fields in order; nothing when a
    // value or the whole is too long for its length word.
    std::optional<QByteArray> serialize() const;
};

} // namespace storeserver
