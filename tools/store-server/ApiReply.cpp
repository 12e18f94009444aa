/*
 * Builds the replies that handlers return, in two forms: an envelope of fields with a code and
 * message, or raw bytes with their own content type. The factories start from a default reply,
 * which already carries the success code and status 200, and change only what differs.
 */
#include "tools/store-server/ApiReply.h"

#include "platform/core/Json.h"

#include <QtCore/QHash>

#include <utility>

namespace storeserver {

namespace {
constexpr char kCodeKey[] = "code";
constexpr char kMessageKey[] = "message";
constexpr char kJsonType[] = "application/json; charset=utf-8";
} // namespace

// A code missing from the table yields an empty string, so a failure with such a code needs its
// own message.
QString messageForCode(const QString& code) {
    static const QHash<QString, QString> messages{
        {QString::fromLatin1(replycode::kServerError), QStringLiteral("Server Error")},
        {QString::fromLatin1(replycode::kParameterError), QStringLiteral("Parameter error")},
        {QString::fromLatin1(replycode::kUnknown), QStringLiteral("I don't know")},
        {QString::fromLatin1(replycode::kNeedLogin), QStringLiteral("Need to log in here")},
        {QString::fromLatin1(replycode::kIllegalLogin), QStringLiteral("The illegal log in")},
        {QString::fromLatin1(replycode::kEncryptionBroken),
         QStringLiteral("Encrypted communication failure, please restart the application")},
        {QString::fromLatin1(replycode::kEnvelopeKeyError), QStringLiteral("EnvelopeKey error")},
    };
    return messages.value(code);
}

ApiReply ApiReply::ok(QVariantMap fields) {
    ApiReply reply;
    reply.fields = std::move(fields);
    return reply;
}

ApiReply ApiReply::failure(const QString& code, const QString& message) {
    ApiReply reply;
    reply.code = code;
    reply.message = message.isEmpty() ? messageForCode(code) : message;
    return reply;
}

// The content type must not be empty, since isRaw() tests only that. The code stays at success
// even when the HTTP status reports an error.
ApiReply ApiReply::raw(QByteArray content, QByteArray contentType, int httpStatus) {
    ApiReply reply;
    reply.rawContent = std::move(content);
    reply.rawContentType = std::move(contentType);
    reply.httpStatus = httpStatus;
    return reply;
}

// If serializing fails, the answer becomes an ordinary envelope failure with status 200, and the
// requested status is dropped.
ApiReply ApiReply::jsonArray(const QVariantList& items, int httpStatus) {
    const auto text = platform::Json::serialize(items);
    return text.ok() ? raw(text.value, kJsonType, httpStatus)
                     : failure(QString::fromLatin1(replycode::kServerError));
}

// Inserting last means a handler's own "code" or "message" field is overwritten.
QVariantMap ApiReply::envelope() const {
    QVariantMap object = fields;
    object.insert(QString::fromLatin1(kCodeKey), code);
    object.insert(QString::fromLatin1(kMessageKey), message);
    return object;
}

} // namespace storeserver
