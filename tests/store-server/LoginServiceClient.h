#pragma once
// A small login-protocol client for the store server's tests: builds request fields with the
// layouts the app writes, enciphers a message under a fresh key, posts it raw and reads the
// deciphered reply's frames.

#include "tools/store-server/LoginMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <vector>

namespace storeservertest {

namespace loginfields {
storeserver::LoginField account(const QString& name, const QString& password); // 0x2
storeserver::LoginField
device(const QString& guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
       qint32 osVersion = 0x05030900);                                      // 0x4
storeserver::LoginField client(qint16 appID = 7);                           // 0x8
storeserver::LoginField captcha(const QString& key, const QString& answer); // 0x12
storeserver::LoginField captchaRefresh(const QString& key);                 // 0x12
storeserver::LoginField text(qint16 type, const QString& value);
storeserver::LoginField bytes(qint16 type, const QByteArray& value);
storeserver::LoginField qq(const QString& accessToken, const QString& openID); // 0x20
} // namespace loginfields

struct LoginAnswer {
    int httpStatus = 0;
    QByteArray body;
    std::optional<storeserver::LoginMessage> reply; // deciphered and framed

    quint8 status() const { return reply ? reply->header.status : 255; }
    // The value of the reply's last field of that type, or nothing.
    std::optional<QByteArray> field(qint16 type) const;
    // Readers of the reply fields' layouts.
    QString errorMessage() const;      // 0x3 user text
    qint16 errorCode() const;          // 0x3
    QString captchaKey() const;        // 0xf
    QByteArray captchaPicture() const; // 0xf
    qint32 intInField(qint16 type, int offset = 0) const;
};

class LoginServiceClient {
public:
    static constexpr qint32 kSeq = 0x01020304;
    static constexpr qint16 kAppID = 7;

    // `caPath`: the certificate that signs an https origin's.
    explicit LoginServiceClient(QUrl origin, QString caPath = {})
        : origin_(std::move(origin))
        , caPath_(std::move(caPath)) {}

    static QByteArray message(qint16 mainCmd, qint16 subCmd,
                              const std::vector<storeserver::LoginField>& fields,
                              qint32 seq = kSeq);
    // Posts the message enciphered to /applogin_v2 and deciphers the reply.
    LoginAnswer send(qint16 mainCmd, qint16 subCmd,
                     const std::vector<storeserver::LoginField>& fields) const;
    // Posts a body as it is to a path, deciphering a reply under `key` (plain when empty).
    LoginAnswer post(const QByteArray& path, const QByteArray& body,
                     const QByteArray& key = {}) const;
    // The body of an enciphered request with a key that is random letters and digits.
    static QByteArray requestBody(const QByteArray& message, QByteArray& key);

    // A 2/6 login; the password as the app sends it (lower-case MD5 hex of the clear one).
    LoginAnswer login(const QString& account, const QString& clearPassword,
                      std::optional<storeserver::LoginField> captcha = std::nullopt) const;

private:
    QUrl origin_;
    QString caPath_;
};

} // namespace storeservertest
