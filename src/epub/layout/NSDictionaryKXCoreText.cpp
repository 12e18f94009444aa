/*
 * Reads typed values out of an attribute map, turning a missing key or a value of another kind
 * into a default or an empty result. Each accessor goes through one lookup helper, directly or by
 * way of the font descriptor, and none changes the map. Font, paragraph style, text colour and
 * attachment use platform keys, while underline, strike-out, header level and background use the
 * HTML element's own keys.
 */
#include "epub/layout/NSDictionaryKXCoreText.h"

#include "epub/layout/KXHTMLElement.h"
#include "platform/text/TextAttributeNames.h"

namespace names = platform::TextAttributeName;

namespace {

// The pointer refers into the caller's map and is valid only while that entry exists; null means
// the key is absent.
const platform::AttributeValue* valueFor(const platform::AttributeMap& attributes,
                                         const QString& key) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? nullptr : &found->second;
}

} // namespace

bool NSDictionaryKXCoreText::isBold(const platform::AttributeMap& attributes) {
    // A descriptor is built from the font on every call, so code needing several traits can fetch
    // it once through fontDescriptor.
    const auto descriptor = fontDescriptor(attributes);
    return descriptor && descriptor->boldTrait();
}

bool NSDictionaryKXCoreText::isItalic(const platform::AttributeMap& attributes) {
    const auto descriptor = fontDescriptor(attributes);
    return descriptor && descriptor->italicTrait();
}

bool NSDictionaryKXCoreText::isUnderline(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, KXHTMLElement::kUnderlineKey);
    return value && value->toInteger() != 0;
}

bool NSDictionaryKXCoreText::isStrikethrough(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, KXHTMLElement::kStrikeOutKey);
    return value && value->toBool();
}

qint64 NSDictionaryKXCoreText::headerLevel(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, KXHTMLElement::kHeaderLevelKey);
    // A stored 0 and a missing key give the same answer.
    return value ? value->toInteger() : 0;
}

bool NSDictionaryKXCoreText::hasAttachment(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, names::attachment);
    // A key whose attachment is null counts as no attachment.
    return value && value->attachment();
}

std::shared_ptr<KXCoreTextParagraphStyle>
NSDictionaryKXCoreText::paragraphStyle(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, names::paragraphStyle);
    const auto style = value ? value->paragraphStyle() : nullptr;
    if (!style) {
        return nullptr;
    }
    // The copy lets the caller edit the style without touching the converted object; changes reach
    // the text only if written back to its attributes.
    return KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(*style)->copy();
}

std::optional<KXCoreTextFontDescriptor>
NSDictionaryKXCoreText::fontDescriptor(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, names::font);
    const platform::Font* font = value ? value->font() : nullptr;
    if (!font) {
        return std::nullopt;
    }
    return KXCoreTextFontDescriptor::fontDescriptorForCTFont(*font);
}

QColor NSDictionaryKXCoreText::foregroundColor(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, names::foregroundColor);
    const QColor* color = value ? value->color() : nullptr;
    return color ? *color : QColor(Qt::black);
}

std::optional<QColor>
NSDictionaryKXCoreText::backgroundColor(const platform::AttributeMap& attributes) {
    const auto* value = valueFor(attributes, KXHTMLElement::kBackgroundColorKey);
    const QColor* color = value ? value->color() : nullptr;
    if (!color) {
        return std::nullopt;
    }
    // Unlike the text colour, an absent background stays distinguishable from a real colour,
    // because no default is substituted.
    return *color;
}
