#pragma once
// What a handler answers: a reply code, its message, the reply's own fields, and the HTTP
// status (200 unless a test fault asks for another). The dispatcher writes the envelope.

#include "tools/store-server/ReplyCode.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace storeserver {

struct ApiReply {
    QString code = QString::fromLatin1(replycode::kSuccess);
    QString message;
    QVariantMap fields;
    int httpStatus = 200;
    // Extra HTTP header fields, such as the "Set-Cookie" of a new session.
    QList<QPair<QByteArray, QByteArray>> headers;
    // A reply that is not the JSON envelope (a picture, a page): sent as these bytes with
    // this content type when the type is set.
    QByteArray rawContent;
    QByteArray rawContentType;
    // What the request log adds to the request's entry (e.g. how long a query took).
    QVariantMap logDetails;
    // Breaks the connection within the answer, after the handler has done its work (a reply
    // lost on the way back).
    bool dropConnection = false;

    static ApiReply ok(QVariantMap fields = {});
    // A failure with the code's own message unless one is given.
    static ApiReply failure(const QString& code, const QString& message = {});
    static ApiReply parameterError() {
        return failure(QString::fromLatin1(replycode::kParameterError));
    }
    static ApiReply needLogin() { return failure(QString::fromLatin1(replycode::kNeedLogin)); }
    // Bytes outside the envelope, e.g. a PNG picture or an HTML page.
    static ApiReply raw(QByteArray content, QByteArray contentType, int httpStatus = 200);
    // A JSON array as the whole reply, outside the envelope (replies that are lists).
    static ApiReply jsonArray(const QVariantList& items, int httpStatus = 200);

    bool isRaw() const { return !rawContentType.isEmpty(); }

    bool isSuccess() const { return code == QLatin1String(replycode::kSuccess); }
    // The reply object: the fields with "code" and "message" over them.
    QVariantMap envelope() const;
};

} // namespace storeserver
