#pragma once
// Query strings of URLs read into a dictionary and written from one (the URL extension
// NSURLQueries).

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

class NSURLQueries {
public:
    // The query (the whole URL text when there is none) split at "&": each piece with a
    // non-empty key before its first "=" and a non-empty value after it, both percent-decoded
    // as UTF-8; pieces that do not decode are left out, and a later key replaces an earlier.
    static QVariantMap qeb_urlQueries(const QUrl& url);
    // `url` unchanged for an empty dictionary. Otherwise "key=value" pairs (in the dictionary's
    // order, values as text) joined with "&", escaped for a URL ("&" and "=" stay), added to
    // the query after "&" when there is one, else as the query.
    static QUrl qeb_URLByAppendQuery(const QUrl& url, const QVariantMap& query);
};
