/*
 * Converts between a URL's query and a map. Reading splits the still encoded text first and
 * decodes each piece afterwards; writing joins the pairs first and escapes the result in one go.
 */
#include "src/util/NSURLQueries.h"

#include "src/util/PrintfFormat.h"
#include "src/util/URICode.h"

#include <QtCore/QStringList>

namespace {

constexpr char kPairFormat[] = "%@=%@";
// Characters that may stand in a query as they are; everything else is escaped. '#', '%',
// '[' and ']' are escaped so that the appended text stays inside the query.
constexpr char kQueryCharacters[] = "-._~!$&'()*+,;=:@/?";

} // namespace

QVariantMap NSURLQueries::qeb_urlQueries(const QUrl& url) {
    // The encoded form keeps an escaped "&" or "=" inside a value from being taken for a
    // separator.
    const QString query =
        url.hasQuery() ? url.query(QUrl::FullyEncoded) : url.toString(QUrl::FullyEncoded);
    QVariantMap queries;
    for (const QString& piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        // "a=1&b=&c=x=y" gives a as "1" and c as "x=y"; b is skipped because nothing follows its
        // "=".
        if (piece.isEmpty() || equals < 0 || equals + 1 >= piece.size()) {
            continue;
        }
        const QString key = piece.left(equals);
        const QString value = piece.mid(equals + 1);
        if (key.isEmpty() || value.isEmpty()) {
            continue;
        }
        const auto decodedKey = URICode::unescapeURIComponent(key);
        const auto decodedValue = URICode::unescapeURIComponent(value);
        if (decodedKey && decodedValue) {
            queries.insert(*decodedKey, *decodedValue);
        }
    }
    return queries;
}

QUrl NSURLQueries::qeb_URLByAppendQuery(const QUrl& url, const QVariantMap& query) {
    if (query.isEmpty()) {
        return url;
    }
    QStringList pairs;
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        pairs.append(PrintfFormat::format(kPairFormat, {it.key(), it.value().toString()}));
    }
    // "%" is escaped too, so values must come in unescaped: "%20" would go out as "%2520".
    const QString escaped = URICode::percentEscape(pairs.join(u'&'), QByteArray(kQueryCharacters));
    const QString existing = url.query(QUrl::FullyEncoded);
    QUrl result = url;
    // The text is already encoded, and strict mode keeps QUrl from correcting it.
    result.setQuery(existing.isEmpty() ? escaped : existing + u'&' + escaped, QUrl::StrictMode);
    return result;
}
