#pragma once
// The one way HTML becomes the engine's styled text (the attributed-string extension HTML):
// the chapter text, the footnote popup, note excerpts and the table cell view convert here.
// Each call blocks its thread until the conversion is done.

#include "platform/text/AttributedString.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <optional>

class NSAttributedStringHTML {
public:
    // Nothing for empty data; otherwise the builder's output (possibly empty). The options are
    // those of KXHTMLAttributedStringBuilder; `documentAttributes` is never written.
    static std::optional<platform::AttributedString>
    initWithHTMLData(const QByteArray& data, const QVariantMap& options,
                     QVariantMap* documentAttributes = nullptr);
    static std::optional<platform::AttributedString>
    initWithHTMLData(const QByteArray& data, QVariantMap* documentAttributes = nullptr);
    // Only the base URL as option (none when the URL is empty).
    static std::optional<platform::AttributedString>
    initWithHTMLData(const QByteArray& data, const QUrl& baseURL,
                     QVariantMap* documentAttributes = nullptr);
};
