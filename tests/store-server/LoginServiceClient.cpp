/*
 * Builds login requests from typed fields, sends them over HTTP or HTTPS and opens the replies.
 * The loginfields functions lay out the values, message() frames them, requestBody() enciphers the
 * frame under a new key, and post() sends the body and uses that same key on what comes back.
 * LoginAnswer then picks values out of the parsed reply. A failed step leaves the reply unset, so
 * httpStatus and body tell how far an exchange got.
 */
#include "tests/store-server/LoginServiceClient.h"

#include "tools/store-server/LoginBytes.h"
#include "tools/store-server/LoginCipher.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecureRandom.h"

#include <QtCore/QFile>

#include <httplib.h>

#include <memory>

namespace storeservertest {

using storeserver::LoginBytesReader;
using storeserver::LoginBytesWriter;
using storeserver::LoginField;

namespace loginfields {

LoginField account(const QString& name, const QString& password) {
    LoginBytesWriter writer;
    writer.counted(name.toUtf8());
    writer.counted(password.toUtf8());
    return {0x2, writer.data()};
}

// The ten bytes of numbers go out as 20 lower-case hex digits and the GUID follows as plain text,
// so the default value is 20 + 32 = 52 bytes long. The GUID's length is counted in UTF-8 bytes,
// before any hex coding.
LoginField device(const QString& guid, qint32 osVersion) {
    LoginBytesWriter numbers;
    numbers.int16(2);
    numbers.int16(2);
    numbers.int32(osVersion);
    numbers.int16(qint16(guid.toUtf8().size()));
    return {0x4, numbers.data().toHex() + guid.toUtf8()};
}

LoginField client(qint16 appID) {
    LoginBytesWriter writer;
    writer.int16(2);
    writer.int16(appID);
    // The order is part of the layout: eight counted texts stand between the app id and the 32-bit
    // number, with one more counted text at the end.
    const QStringList texts{QStringLiteral("apple"),  QStringLiteral("9.3.5"),
                            QStringLiteral("1.0.0"),  QStringLiteral("750*1334"),
                            QStringLiteral("zozuru"), QStringLiteral("WIFI"),
                            QStringLiteral("CN"),     QStringLiteral("device-1")};
    for (const QString& text : texts) {
        writer.counted(text.toUtf8());
    }
    writer.int32(3);
    writer.counted("1.3.3");
    return {0x8, writer.data()};
}

LoginField captcha(const QString& key, const QString& answer) {
    LoginBytesWriter writer;
    writer.counted(key.toUtf8());
    writer.counted(answer.toUtf8());
    return {0x12, writer.data()};
}

// Shares type 0x12 with captcha(). The 16-bit 1 and the byte 0x30 are the same bytes as a counted
// text "0", which takes the place of the answer.
LoginField captchaRefresh(const QString& key) {
    LoginBytesWriter writer;
    writer.counted(key.toUtf8());
    writer.int16(1);
    writer.uint8(0x30);
    return {0x12, writer.data()};
}

LoginField text(qint16 type, const QString& value) {
    return {type, value.toUtf8()};
}

LoginField bytes(qint16 type, const QByteArray& value) {
    return {type, value};
}

LoginField qq(const QString& accessToken, const QString& openID) {
    LoginBytesWriter writer;
    writer.counted(accessToken.toUtf8());
    writer.counted(openID.toUtf8());
    return {0x20, writer.data()};
}

} // namespace loginfields

// The loop runs on after a match, so a repeated type yields its last value. Without a reply the
// result is empty, just as for a missing field.
std::optional<QByteArray> LoginAnswer::field(qint16 type) const {
    std::optional<QByteArray> value;
    if (reply) {
        for (const LoginField& f : reply->fields) {
            if (f.type == type) {
                value = f.value;
            }
        }
    }
    return value;
}

// The user text is the second counted string, so the version, the code and the internal text have
// to be read first to reach it.
QString LoginAnswer::errorMessage() const {
    LoginBytesReader reader(field(0x3).value_or(QByteArray()));
    qint16 version = 0;
    qint16 code = 0;
    QByteArray internal;
    QByteArray user;
    reader.int16(version);
    reader.int16(code);
    reader.counted(internal);
    reader.counted(user);
    return QString::fromUtf8(user);
}

qint16 LoginAnswer::errorCode() const {
    LoginBytesReader reader(field(0x3).value_or(QByteArray()));
    qint16 version = 0;
    qint16 code = -1;
    reader.int16(version);
    reader.int16(code);
    return code;
}

QString LoginAnswer::captchaKey() const {
    LoginBytesReader reader(field(0xf).value_or(QByteArray()));
    QByteArray key;
    reader.counted(key);
    return QString::fromUtf8(key);
}

QByteArray LoginAnswer::captchaPicture() const {
    LoginBytesReader reader(field(0xf).value_or(QByteArray()));
    QByteArray key;
    QByteArray picture;
    reader.counted(key);
    reader.counted(picture);
    return picture;
}

// The offset is capped at the value's size because sliced() must not start past the end: offset 10
// in a 4-byte value becomes 4 and leaves nothing to read. It must not be negative.
qint32 LoginAnswer::intInField(qint16 type, int offset) const {
    const QByteArray value = field(type).value_or(QByteArray());
    LoginBytesReader reader(QByteArrayView(value).sliced(qMin<qsizetype>(offset, value.size())));
    qint32 number = -1;
    reader.int32(number);
    return number;
}

// A message that can't be serialized comes back as an empty array, so callers don't see the
// failure directly. The default seq is fixed, which lets tests compare whole messages with
// constants.
QByteArray LoginServiceClient::message(qint16 mainCmd, qint16 subCmd,
                                       const std::vector<LoginField>& fields, qint32 seq) {
    storeserver::LoginMessage message;
    message.header.seq = seq;
    message.header.mainCmd = mainCmd;
    message.header.subCmd = subCmd;
    message.header.appID = kAppID;
    message.fields = fields;
    return message.serialize().value_or(QByteArray());
}

QByteArray LoginServiceClient::requestBody(const QByteArray& message, QByteArray& key) {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QByteArray random = platform::SecureRandom::bytes(16).value_or(QByteArray(16, '\0'));
    key.clear();
    for (const char byte : random) {
        // The cast keeps the index from going negative where char is signed. Byte 255, for
        // example, gives 255 % 62 = 7, the character '7'; 62 also leaves out the array's closing
        // NUL.
        key.append(alphabet[quint8(byte) % 62]);
    }
    // The key travels in front of the cipher text, and Base64 covers both. A 6-byte message gives
    // 16 + 16 = 32 bytes before coding.
    return QByteArray(key + storeserver::LoginCipher::encipher(message, key).value_or(QByteArray()))
        .toBase64();
}

LoginAnswer LoginServiceClient::post(const QByteArray& path, const QByteArray& body,
                                     const QByteArray& key) const {
    std::unique_ptr<httplib::ClientImpl> http;
    if (origin_.scheme() == QStringLiteral("https")) {
        // QUrl::port() is -1 when the URL names no port, so the origin has to spell it out.
        // Verification stays on, and the certificate at caPath_ is what lets the server's own one
        // pass.
        auto tls =
            std::make_unique<httplib::SSLClient>(origin_.host().toStdString(), origin_.port());
        tls->enable_server_certificate_verification(true);
        tls->set_ca_cert_path(QFile::encodeName(caPath_).constData());
        http = std::move(tls);
    } else {
        http = std::make_unique<httplib::ClientImpl>(origin_.host().toStdString(), origin_.port());
    }
    http->set_read_timeout(30, 0);
    const auto result = http->Post(path.toStdString(), body.toStdString(),
                                   "application/x-www-form-urlencoded; charset=utf-8");
    LoginAnswer answer;
    // This covers exchanges that brought no HTTP response, and httpStatus then stays 0. An error
    // status such as 404 is still a result and goes on below.
    if (!result) {
        return answer;
    }
    answer.httpStatus = result->status;
    answer.body = QByteArray::fromStdString(result->body);
    auto decoded =
        QByteArray::fromBase64Encoding(answer.body, QByteArray::AbortOnBase64DecodingErrors);
    // An empty body counts as valid Base64, so it needs its own check to keep it from being
    // deciphered or parsed.
    if (!decoded || answer.body.isEmpty()) {
        return answer;
    }
    // Unlike a request, a reply has no key in front of it, so all decoded bytes go to decipher().
    // The explicit optional gives both branches one type.
    const auto plain = key.isEmpty() ? std::optional<QByteArray>(*decoded)
                                     : storeserver::LoginCipher::decipher(*decoded, key);
    if (plain) {
        answer.reply = storeserver::LoginMessage::parse(*plain);
    }
    return answer;
}

LoginAnswer LoginServiceClient::send(qint16 mainCmd, qint16 subCmd,
                                     const std::vector<LoginField>& fields) const {
    QByteArray key;
    const QByteArray body = requestBody(message(mainCmd, subCmd, fields), key);
    return post("/applogin_v2", body, key);
}

LoginAnswer LoginServiceClient::login(const QString& account, const QString& clearPassword,
                                      std::optional<LoginField> captcha) const {
    const QString hex =
        platform::Digest::hex(platform::DigestAlgorithm::Md5, clearPassword.toUtf8());
    // The order matters because the service refuses misplaced fields. A captcha, when given, goes
    // last.
    std::vector<LoginField> fields{loginfields::account(account, hex), loginfields::device(),
                                   loginfields::client()};
    if (captcha) {
        fields.push_back(*captcha);
    }
    return send(2, 6, fields);
}

} // namespace storeservertest
