#pragma once
// The server's web pages: a small HTML document around a body, every user text escaped, and
// redirects. Pages are never cached, since they carry one-time tokens.

#include "tools/store-server/ApiReply.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <utility>
#include <vector>

namespace storeserver {

class HtmlPage {
public:
    // The content type of every page the server writes.
    static constexpr char kContentType[] = "text/html; charset=utf-8";

    // The text with & < > " ' as character references.
    static QString escape(const QString& text);

    // A page with that title (escaped) and body (HTML as given).
    static ApiReply page(const QString& title, const QString& bodyHtml, int httpStatus = 200);
    // A page that only says `message` (escaped).
    static ApiReply message(const QString& title, const QString& message, int httpStatus = 200);
    // 302 to `location`.
    static ApiReply redirect(const QString& location);

    // `url` with the pairs added to its query, each value percent-escaped as UTF-8.
    static QString withQuery(const QUrl& url,
                             const std::vector<std::pair<QString, QString>>& pairs);
    // A hidden form field (name and value escaped).
    static QString hidden(const QString& name, const QString& value);
};

} // namespace storeserver
