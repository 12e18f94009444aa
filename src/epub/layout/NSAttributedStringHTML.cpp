/*
 * Runs HTML bytes through a KXHTMLAttributedStringBuilder and hands back its styled text. The two
 * shorter overloads only prepare an options map and pass it to the first one, where the builder is
 * made, used once and dropped.
 */
#include "epub/layout/NSAttributedStringHTML.h"

#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXTextAttachment.h"

std::optional<platform::AttributedString>
NSAttributedStringHTML::initWithHTMLData(const QByteArray& data, const QVariantMap& options,
                                         QVariantMap* documentAttributes) {
    (void)documentAttributes;
    if (data.isEmpty()) {
        return std::nullopt;
    }
    KXHTMLAttributedStringBuilder builder(data, options);
    const QVariant callback =
        options.value(KXHTMLAttributedStringBuilder::kWillFlushBlockCallBackOption);
    // The callback travels inside the options map and has to be installed before
    // generatedAttributedString, which does the conversion.
    if (callback.isValid()) {
        builder.setWillFlushCallback(
            callback.value<KXHTMLAttributedStringBuilder::WillFlushCallback>());
    }
    return builder.generatedAttributedString();
}

std::optional<platform::AttributedString>
NSAttributedStringHTML::initWithHTMLData(const QByteArray& data, QVariantMap* documentAttributes) {
    return initWithHTMLData(data, QVariantMap(), documentAttributes);
}

std::optional<platform::AttributedString>
NSAttributedStringHTML::initWithHTMLData(const QByteArray& data, const QUrl& baseURL,
                                         QVariantMap* documentAttributes) {
    QVariantMap options;
    // An empty address adds no entry, so the builder sees the option as absent rather than as an
    // empty URL.
    if (!baseURL.isEmpty()) {
        options.insert(KXTextAttachment::kBaseURLDocumentOption, baseURL);
    }
    return initWithHTMLData(data, options, documentAttributes);
}
