#pragma once
// A request for HttpClient: method, URL, headers, a body (form fields, multipart form or raw
// bytes), time-out, attempts, owner and cache use. A plain value; copy it freely.

#include "platform/net/HttpHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <variant>

namespace platform {

enum class HttpMethod { Get, Post, Put, Delete, Head };

// Fields sent as application/x-www-form-urlencoded (in the query for GET and HEAD).
struct FormBody {
    QList<QPair<QString, QString>> fields;
};

// One part of a multipart/form-data body. A part without file name is a plain field. File
// contents come from `data`, or, when `filePath` is set, from that file when the request is
// sent.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString filePath;
    QString fileName;
    QByteArray contentType;
};

struct MultipartBody {
    QList<MultipartPart> parts;
};

struct RawBody {
    QByteArray data;
    QByteArray contentType;
};

// A body ready to go on the wire.
struct EncodedBody {
    QByteArray contentType; // empty when there is no body
    QByteArray data;
};

class HttpDiskCache;

// What a request does with a redirect answer: follow it (never from https to http), or hand
// the redirect itself back as the answer.
enum class RedirectRule { Follow, Deliver };

// How a request uses its chosen cache (HttpRequest::cache). The cache is keyed by
// HttpRequest::cacheKey, else by the URL as sent.
enum class CachePolicy {
    None,           // the cache is neither read nor written
    StoredElseLoad, // a stored answer when there is one, else load and store
    LoadAndStore,   // always load; store the answer
    StoredOnly,     // a stored answer or a failure; nothing is sent
};

struct HttpRequest {
    using Body = std::variant<std::monostate, FormBody, MultipartBody, RawBody>;

    HttpMethod method = HttpMethod::Get;
    QUrl url;
    HttpHeaders headers;
    Body body;
    // Without a complete answer after this long the attempt fails as timed out.
    double timeoutSeconds = 60;
    // Attempts for transport failures (refused or dropped connections, time-outs); an HTTP
    // status the server sent is an answer and never retried.
    int maxAttempts = 1;
    // Requests started for an owner end, without their callback, when it is destroyed or
    // passed to HttpClient::cancelAll.
    QPointer<QObject> owner;
    // For GET: answer from the disk cache when it holds the URL, else load and store.
    bool useCache = false;
    RedirectRule redirectRule = RedirectRule::Follow;
    // A cache of the request's own, used by the policy below instead of the client's disk
    // cache; it must outlive the request. Answers with status 200 are stored.
    QPointer<HttpDiskCache> cache;
    CachePolicy cachePolicy = CachePolicy::None;
    QUrl cacheKey;

    HttpRequest() = default;
    explicit HttpRequest(const QUrl& url, HttpMethod method = HttpMethod::Get);

    // Body helpers; each switches the body to its kind first.
    HttpRequest& addFormField(const QString& name, const QString& value);
    HttpRequest& addMultipartField(const QString& name, const QString& value);
    HttpRequest& addMultipartData(const QString& name, const QString& fileName,
                                  const QByteArray& contentType, const QByteArray& data);
    HttpRequest& addMultipartFile(const QString& name, const QString& filePath,
                                  const QString& fileName, const QByteArray& contentType);
    HttpRequest& setRawBody(const QByteArray& data, const QByteArray& contentType);

    // The body as sent; nothing when a multipart file cannot be read (the error in `error`).
    std::optional<EncodedBody> encodeBody(QString* error = nullptr) const;
    // The URL as sent: form fields of a GET or HEAD join its query.
    QUrl effectiveUrl() const;

    static QByteArray methodName(HttpMethod method);
    // application/x-www-form-urlencoded text of the fields, UTF-8, every reserved byte escaped.
    static QByteArray encodeForm(const QList<QPair<QString, QString>>& fields);
};

} // namespace platform
