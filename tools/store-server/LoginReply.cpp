/*
 * Collects typed fields as raw bytes and turns them into one message. The add methods encode their
 * values and hand them to addRaw, which appends to fields_, so the order of calls is the order of
 * the fields in the message. Finally encode joins them with the request's header and the reply's
 * own status.
 */
#include "tools/store-server/LoginReply.h"

#include "tools/store-server/LoginBytes.h"

namespace storeserver {

namespace {
constexpr qint16 kErrorVersion = 1;
} // namespace

// Types are not checked for repeats: adding one twice leaves two fields, in call order.
void LoginReply::addRaw(qint16 type, const QByteArray& value) {
    fields_.push_back({type, value});
}

// The layout is version, code, internal text, user text, with both texts in UTF-8. The code is
// independent of status_, so a caller that wants them equal has to pass the same number to both.
void LoginReply::addError(qint16 code, const QString& internal, const QString& user) {
    LoginBytesWriter writer;
    writer.int16(kErrorVersion);
    writer.int16(code);
    writer.counted(internal.toUtf8());
    writer.counted(user.toUtf8());
    addRaw(0x3, writer.data());
}

// A single value that fills its field is stored bare, as here; fields made of several parts go
// through LoginBytesWriter, where the order of the writes is the layout.
void LoginReply::addTicket(const QByteArray& a2) {
    addRaw(0xa, a2);
}

void LoginReply::addIntervals(qint32 refresh, qint32 expire) {
    LoginBytesWriter writer;
    writer.int32(refresh);
    writer.int32(expire);
    addRaw(0xe, writer.data());
}

void LoginReply::addCaptcha(const QString& key, const QByteArray& picture) {
    LoginBytesWriter writer;
    writer.counted(key.toUtf8());
    writer.counted(picture);
    addRaw(0xf, writer.data());
}

void LoginReply::addPin(const QString& pin) {
    addRaw(0x10, pin.toUtf8());
}

void LoginReply::addToken(const QByteArray& token) {
    addRaw(0x11, token);
}

void LoginReply::addLimitTime(qint32 seconds) {
    LoginBytesWriter writer;
    writer.int32(seconds);
    addRaw(0x15, writer.data());
}

void LoginReply::addUrl(const QString& url) {
    addRaw(0x17, url.toUtf8());
}

void LoginReply::addMessageExpiry(qint32 seconds) {
    LoginBytesWriter writer;
    writer.int32(seconds);
    addRaw(0x1b, writer.data());
}

void LoginReply::addTokenSet(const TokenSet& tokens) {
    LoginBytesWriter writer;
    writer.counted(tokens.accessToken.toUtf8());
    writer.int32(tokens.expireTime);
    writer.counted(tokens.refreshToken.toUtf8());
    writer.counted(tokens.openID.toUtf8());
    writer.counted(tokens.scope.toUtf8());
    // The cast keeps the bits, so a kind of -1 is written as 255.
    writer.uint8(quint8(tokens.kind));
    addRaw(0x1d, writer.data());
}

void LoginReply::addWelcomeUrl(const QString& url) {
    addRaw(0x1e, url.toUtf8());
}

void LoginReply::addUserInfo(const QString& info, qint8 kind) {
    LoginBytesWriter writer;
    writer.counted(info.toUtf8());
    writer.uint8(quint8(kind));
    addRaw(0x21, writer.data());
}

void LoginReply::addQrCodeUse(quint8 type, qint32 size) {
    LoginBytesWriter writer;
    writer.uint8(type);
    writer.int32(size);
    addRaw(0x22, writer.data());
}

void LoginReply::addTips(const QString& tips) {
    addRaw(0x26, tips.toUtf8());
}

void LoginReply::addButtonTips(const QString& tips) {
    addRaw(0x32, tips.toUtf8());
}

// Works on copies of the header and fields, so the same reply can be encoded again or extended
// afterwards.
std::optional<QByteArray> LoginReply::encode(const LoginHeader& request) const {
    LoginMessage message;
    message.header = request;
    // Has to follow the header copy, which would otherwise overwrite it with the request's status.
    message.header.status = status_;
    message.fields = fields_;
    return message.serialize();
}

} // namespace storeserver
