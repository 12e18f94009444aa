/*
 * Splits text into alternating runs of lower-case and other characters: the first kind is
 * upper-cased and set in a reduced font, the second keeps the caller's attributes. The result goes
 * back as one styled string, and the HTML element gets the routine as a function pointer.
 */
#include "epub/layout/NSAttributedStringSmallCaps.h"

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXHTMLElement.h"
#include "platform/text/TextAttributeNames.h"

namespace {

// Small capitals are this fraction of the full size.
constexpr double kSmallCapsScale = 0.7;

bool isLowerCaseAt(const QString& text, qsizetype index, qsizetype* unitCount) {
    char32_t code = text.at(index).unicode();
    *unitCount = 1;
    // A surrogate pair is classified as one code point and counts two units; an unpaired surrogate
    // counts one and is not lower case.
    if (text.at(index).isHighSurrogate() && index + 1 < text.size() &&
        text.at(index + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(index), text.at(index + 1));
        *unitCount = 2;
    }
    return QChar::category(code) == QChar::Letter_Lowercase;
}

} // namespace

platform::AttributedString
NSAttributedStringSmallCaps::synthesizedSmallCapsAttributedStringWithText(
    const QString& text, const platform::AttributeMap& attributes) {
    platform::AttributeMap smallAttributes = attributes;
    const auto fontEntry = attributes.find(platform::TextAttributeName::font);
    if (fontEntry != attributes.end() && fontEntry->second.font()) {
        KXCoreTextFontDescriptor descriptor =
            KXCoreTextFontDescriptor::fontDescriptorForCTFont(*fontEntry->second.font());
        descriptor.setPointSize(kSmallCapsScale * descriptor.pointSize());
        if (const auto smallFont = descriptor.newMatchingFont()) {
            smallAttributes[platform::TextAttributeName::font] = *smallFont;
        } else {
            // The descriptor's size is already scaled here, so a 20 point font falls back to
            // itself at 14 points.
            smallAttributes[platform::TextAttributeName::font] =
                fontEntry->second.font()->withSize(descriptor.pointSize());
        }
    }

    platform::AttributedString result;
    qsizetype index = 0;
    while (index < text.size()) {
        qsizetype units = 0;
        qsizetype end = index;
        while (end < text.size() && isLowerCaseAt(text, end, &units)) {
            end += units;
        }
        if (end > index) {
            // Upper-casing can lengthen a run ("ß" becomes "SS"), so offsets into the source text
            // need not fit the result.
            result.append(text.mid(index, end - index).toUpper(), smallAttributes);
        }
        index = end;
        while (end < text.size() && !isLowerCaseAt(text, end, &units)) {
            end += units;
        }
        if (end > index) {
            result.append(text.mid(index, end - index), attributes);
        }
        // Every character belongs to one of the two runs, so each pass advances and the loop ends.
        index = end;
    }
    return result;
}

void NSAttributedStringSmallCaps::installAsElementSynthesizer() {
    static const bool installed = [] {
        // Runs on the first call only, since the static's initialiser is executed once even when
        // threads race.
        KXHTMLElement::setSmallCapsSynthesizer(&synthesizedSmallCapsAttributedStringWithText);
        return true;
    }();
    (void)installed;
}
