#pragma once
// A login-protocol reply being built: its status and its typed fields, each written with the
// layout the client reads. The header echoes the request's (its seq above all).

#include "tools/store-server/LoginMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace storeserver {

class LoginReply {
public:
    explicit LoginReply(quint8 status = 0)
        : status_(status) {}

    quint8 status() const { return status_; }
    void setStatus(quint8 status) { status_ = status; }

    // 0x3: the error code (the status, as a rule), a text for logs and one for the user.
    void addError(qint16 code, const QString& internal, const QString& user);
    void addTicket(const QByteArray& a2);                           // 0xa
    void addIntervals(qint32 refresh, qint32 expire);               // 0xe
    void addCaptcha(const QString& key, const QByteArray& picture); // 0xf
    void addPin(const QString& pin);                                // 0x10
    void addToken(const QByteArray& token);                         // 0x11
    void addLimitTime(qint32 seconds);                              // 0x15
    void addUrl(const QString& url);                                // 0x17
    void addMessageExpiry(qint32 seconds);                          // 0x1b
    struct TokenSet {
        QString accessToken;
        qint32 expireTime = 0;
        QString refreshToken;
        QString openID;
        QString scope;
        qint8 kind = 0;
    };
    void addTokenSet(const TokenSet& tokens);          // 0x1d
    void addWelcomeUrl(const QString& url);            // 0x1e
    void addUserInfo(const QString& info, qint8 kind); // 0x21
    void addQrCodeUse(quint8 type, qint32 size);       // 0x22
    void addTips(const QString& tips);                 // 0x26
    void addButtonTips(const QString& tips);           // 0x32
    // A field as given, whatever its type (test replies).
    void addRaw(qint16 type, const QByteArray& value);

    const std::vector<LoginField>& fields() const { return fields_; }
    // The message answering `request`: its header with this status, then the fields.
    std::optional<QByteArray> encode(const LoginHeader& request) const;

private:
    quint8 status_ = 0;
    std::vector<LoginField> fields_;
};

} // namespace storeserver
