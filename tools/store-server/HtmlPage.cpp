/*
 * Builds small HTML replies, redirects and the pieces they need. message goes through page, which
 * wraps a body in the fixed frame; escape guards plain text on its way into markup, while
 * withQuery prepares addresses. Pages and redirects alike are marked as not to be stored.
 */
#include "tools/store-server/HtmlPage.h"

namespace storeserver {

namespace {
// %1 stands twice, and one arg call fills both the title and the heading. Another "%" followed by
// a digit in the styles would be taken for a marker.
constexpr char kPageStart[] =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
    "<style>body{font-family:sans-serif;margin:16px;background:#fcfcfc;color:#333}"
    "input,button{font-size:16px;margin:6px 0;padding:8px}.note{color:#a5a5a5}"
    ".error{color:#d9414e}</style></head><body><h1>%1</h1>\n";
constexpr char kPageEnd[] = "\n</body></html>\n";
} // namespace

QString HtmlPage::escape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // Going character by character never escapes an inserted "&" again: "a<b&c" gives
    // "a&lt;b&amp;c".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

ApiReply HtmlPage::page(const QString& title, const QString& bodyHtml, int httpStatus) {
    // bodyHtml goes in as it is, so callers escape its text themselves. It is appended after arg,
    // so a "%1" inside it stays.
    const QString html = QString::fromLatin1(kPageStart).arg(escape(title)) + bodyHtml +
                         QString::fromLatin1(kPageEnd);
    ApiReply reply = ApiReply::raw(html.toUtf8(), HtmlPage::kContentType, httpStatus);
    reply.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return reply;
}

ApiReply HtmlPage::message(const QString& title, const QString& message, int httpStatus) {
    // The title is not escaped here, since page does that and twice would show entities.
    return page(title, QStringLiteral("<p>") + escape(message) + QStringLiteral("</p>"),
                httpStatus);
}

ApiReply HtmlPage::redirect(const QString& location) {
    ApiReply reply = ApiReply::raw({}, HtmlPage::kContentType, 302);
    // Written unchanged, so the caller must pass an encoded address.
    reply.headers.append({QByteArray("Location"), location.toUtf8()});
    reply.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return reply;
}

QString HtmlPage::withQuery(const QUrl& url,
                            const std::vector<std::pair<QString, QString>>& pairs) {
    QString query = url.query(QUrl::FullyEncoded);
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty()) {
            query += u'&';
        }
        // Encoding "&" and "=" keeps a value in one piece: "x=1" with the pair "code", "a&b"
        // becomes "x=1&code=a%26b".
        query += QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                                     QUrl::toPercentEncoding(value));
    }
    QUrl result = url;
    // The query is already encoded; TolerantMode keeps its escapes, where DecodedMode would turn
    // "%" into "%25".
    result.setQuery(query, QUrl::TolerantMode);
    return result.toString(QUrl::FullyEncoded);
}

QString HtmlPage::hidden(const QString& name, const QString& value) {
    // The two-argument arg fills both places in one pass, so a "%2" within the name is not
    // replaced by the value.
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(escape(name), escape(value));
}

} // namespace storeserver
