/*
 * Adds text to an attributed string in three ways that differ in where the attributes come from:
 * the character before, a style and font handed in, or nowhere. The first way depends on what was
 * appended earlier, so the order of calls decides how the text looks. Empty text leaves the output
 * untouched in each case.
 */
#include "epub/layout/NSMutableAttributedStringHTML.h"

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "platform/text/TextAttributeNames.h"

void NSMutableAttributedStringHTML::appendString(platform::AttributedString& output,
                                                 const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    if (output.isEmpty()) {
        output.append(text, {});
        return;
    }
    const platform::AttributeMap& last = output.attributesAt(output.length() - 1);
    if (last.count(platform::TextAttributeName::attachment) == 0) {
        output.appendContinuingLastRun(text);
        return;
    }
    // Text after an embedded object must not carry the object itself, so its two keys are taken
    // out of a copy of the map; the other attributes of that character carry on.
    platform::AttributeMap attributes = last;
    attributes.erase(platform::TextAttributeName::attachment);
    attributes.erase(platform::TextAttributeName::runDelegate);
    output.append(text, attributes);
}

void NSMutableAttributedStringHTML::appendString(
    platform::AttributedString& output, const QString& text,
    const std::shared_ptr<const KXCoreTextParagraphStyle>& paragraphStyle,
    const std::optional<KXCoreTextFontDescriptor>& fontDescriptor) {
    if (text.isEmpty()) {
        return;
    }
    platform::AttributeMap attributes;
    if (paragraphStyle) {
        attributes[platform::TextAttributeName::paragraphStyle] =
            paragraphStyle->createCTParagraphStyle();
    }
    if (fontDescriptor) {
        KXCoreTextFontDescriptor descriptor = *fontDescriptor;
        if (const auto font = descriptor.newMatchingFont()) {
            attributes[platform::TextAttributeName::font] = *font;
        }
    }
    output.append(text, attributes);
}

void NSMutableAttributedStringHTML::appendNakedString(platform::AttributedString& output,
                                                      const QString& text) {
    if (!text.isEmpty()) {
        output.append(text, {});
    }
}
