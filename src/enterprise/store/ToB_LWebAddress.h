#pragma once
// Pictures the enterprise server names load only over the web: an address of another scheme
// (a local file, an app link) loads nothing, and the view keeps its placeholder.

#include <QtCore/QString>
#include <QtCore/QUrl>

// The address when it is http(s) with a host; an empty address otherwise.
inline QUrl toB_LWebAddress(const QString& text) {
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https")
               ? url
               : QUrl();
}
