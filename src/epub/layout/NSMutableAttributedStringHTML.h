#pragma once
// The append operations of the styled-text builder on its growing output (the mutable
// attributed-string extension HTML): text that continues the last character's look, text with
// only a paragraph style and a font, and text without attributes.

#include "platform/text/AttributedString.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class KXCoreTextFontDescriptor;
class KXCoreTextParagraphStyle;

class NSMutableAttributedStringHTML {
public:
    // Appends with the attributes of the last character, less an embedded object and its run
    // delegate; with no attributes when the output is empty.
    static void appendString(platform::AttributedString& output, const QString& text);
    // Appends with only the paragraph style and the matched font; a missing one is left out.
    static void appendString(platform::AttributedString& output, const QString& text,
                             const std::shared_ptr<const KXCoreTextParagraphStyle>& paragraphStyle,
                             const std::optional<KXCoreTextFontDescriptor>& fontDescriptor);
    static void appendNakedString(platform::AttributedString& output, const QString& text);
};
