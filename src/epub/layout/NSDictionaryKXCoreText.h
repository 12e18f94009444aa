#pragma once
// Read accessors on the attributes of one character of the engine's styled text (the
// dictionary extension KXCoreText).

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "platform/text/AttributedString.h"

#include <QtGui/QColor>

#include <memory>
#include <optional>

class NSDictionaryKXCoreText {
public:
    // Traits of the font descriptor read from the font attribute (false without a font).
    static bool isBold(const platform::AttributeMap& attributes);
    static bool isItalic(const platform::AttributeMap& attributes);
    // KXUnderline present with an integer value other than 0.
    static bool isUnderline(const platform::AttributeMap& attributes);
    // KXStrikeOut present and true.
    static bool isStrikethrough(const platform::AttributeMap& attributes);
    // KXHeaderLevel, 0 when absent.
    static qint64 headerLevel(const platform::AttributeMap& attributes);
    static bool hasAttachment(const platform::AttributeMap& attributes);
    // An editable copy of the paragraph style read back from the platform style; none when
    // absent.
    static std::shared_ptr<KXCoreTextParagraphStyle>
    paragraphStyle(const platform::AttributeMap& attributes);
    static std::optional<KXCoreTextFontDescriptor>
    fontDescriptor(const platform::AttributeMap& attributes);
    // Black when absent.
    static QColor foregroundColor(const platform::AttributeMap& attributes);
    static std::optional<QColor> backgroundColor(const platform::AttributeMap& attributes);
};
