/*
 * Builds up a request's body and turns it into what goes on the wire. The add and set helpers fill
 * one variant, so the body is of one kind at a time, and changing the kind drops what was there. A
 * sender needs both effectiveUrl() and encodeBody(): formGoesInQuery() decides for the two of them
 * whether form fields travel in the URL or in the body, so they are sent in one place only.
 * Multipart files are opened in encodeBody(), which holds the whole body in memory.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/MultipartFormData.h"

#include <QtCore/QFile>

#include <algorithm>

namespace platform {

namespace {

const QByteArray kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

bool formGoesInQuery(HttpMethod method) {
    return method == HttpMethod::Get || method == HttpMethod::Head;
}

} // namespace

HttpRequest::HttpRequest(const QUrl& url, HttpMethod method)
    : method(method)
    , url(url) {}

HttpRequest& HttpRequest::addFormField(const QString& name, const QString& value) {
    if (!std::holds_alternative<FormBody>(body)) {
        body = FormBody{};
    }
    std::get<FormBody>(body).fields.append({name, value});
    return *this;
}

HttpRequest& HttpRequest::addMultipartField(const QString& name, const QString& value) {
    if (!std::holds_alternative<MultipartBody>(body)) {
        body = MultipartBody{};
    }
    std::get<MultipartBody>(body).parts.append(MultipartPart{name, value.toUtf8(), {}, {}, {}});
    return *this;
}

HttpRequest& HttpRequest::addMultipartData(const QString& name, const QString& fileName,
                                           const QByteArray& contentType, const QByteArray& data) {
    if (!std::holds_alternative<MultipartBody>(body)) {
        body = MultipartBody{};
    }
    std::get<MultipartBody>(body).parts.append(
        MultipartPart{name, data, {}, fileName, contentType});
    return *this;
}

HttpRequest& HttpRequest::addMultipartFile(const QString& name, const QString& filePath,
                                           const QString& fileName, const QByteArray& contentType) {
    if (!std::holds_alternative<MultipartBody>(body)) {
        body = MultipartBody{};
    }
    std::get<MultipartBody>(body).parts.append(
        MultipartPart{name, {}, filePath, fileName, contentType});
    return *this;
}

HttpRequest& HttpRequest::setRawBody(const QByteArray& data, const QByteArray& contentType) {
    body = RawBody{data, contentType};
    return *this;
}

QByteArray HttpRequest::methodName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Delete:
        return "DELETE";
    case HttpMethod::Head:
        return "HEAD";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "GET";
}

QByteArray HttpRequest::encodeForm(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        // Even an empty pair adds '=', so out is empty only before the first field: ("", "") and
        // ("a b", "1&2") give =&a%20b=1%262.
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QUrl HttpRequest::effectiveUrl() const {
    const auto* form = std::get_if<FormBody>(&body);
    if (!form || form->fields.isEmpty() || !formGoesInQuery(method)) {
        return url;
    }
    QUrl out = url;
    // FullyEncoded yields plain ASCII, so Latin-1 loses nothing, and escapes such as %26 stay
    // escaped. A URL ending in ?a=1 with the field b=2 gets the query a=1&b=2.
    QByteArray query = out.query(QUrl::FullyEncoded).toLatin1();
    if (!query.isEmpty()) {
        query += '&';
    }
    query += encodeForm(form->fields);
    out.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return out;
}

std::optional<EncodedBody> HttpRequest::encodeBody(QString* error) const {
    if (const auto* form = std::get_if<FormBody>(&body)) {
        if (formGoesInQuery(method)) {
            return EncodedBody{};
        }
        return EncodedBody{kFormContentType, encodeForm(form->fields)};
    }
    if (const auto* raw = std::get_if<RawBody>(&body)) {
        return EncodedBody{raw->contentType, raw->data};
    }
    const auto* multipart = std::get_if<MultipartBody>(&body);
    if (!multipart) {
        return EncodedBody{};
    }

    // Contents first, so the boundary can be checked against them.
    QList<QByteArray> contents;
    for (const MultipartPart& part : multipart->parts) {
        if (part.filePath.isEmpty()) {
            // One entry per part, also for an empty one, because the loop below pairs contents[i]
            // with parts[i].
            contents.append(part.data);
            continue;
        }
        QFile file(part.filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) {
                *error =
                    QStringLiteral("Cannot read %1: %2").arg(part.filePath, file.errorString());
            }
            return std::nullopt;
        }
        contents.append(file.readAll());
    }
    QByteArray boundary;
    // A boundary found inside a part would end that part early for the receiver, so a new one is
    // drawn until none of the contents holds it.
    do {
        boundary = MultipartFormData::randomBoundary();
    } while (std::any_of(contents.begin(), contents.end(),
                         [&](const QByteArray& c) { return c.contains(boundary); }));

    QByteArray out;
    for (qsizetype i = 0; i < multipart->parts.size(); ++i) {
        const MultipartPart& part = multipart->parts[i];
        // A path alone makes a file part too: with filePath set and fileName empty, the header
        // says filename="" and gets the default type if contentType is empty. A plain field passes
        // nullptr and so gets no filename parameter.
        const bool isFile = !part.fileName.isEmpty() || !part.filePath.isEmpty();
        out += MultipartFormData::partHeader(boundary, part.name, isFile ? &part.fileName : nullptr,
                                             part.contentType);
        out += contents[i] + "\r\n";
    }
    out += MultipartFormData::closingDelimiter(boundary);
    return EncodedBody{"multipart/form-data; boundary=" + boundary, out};
}

} // namespace platform
