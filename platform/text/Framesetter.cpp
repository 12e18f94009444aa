/*
 * Measures text by laying out lines one after another until the range, the height or the line
 * breaker runs out. Each pass reads the paragraph style at the line's start, asks the shared
 * typesetter for a break, and adds the line's height to the total. Two values carry over between
 * passes: whether the next line opens a paragraph, and the spacing owed by the paragraph just
 * ended.
 */
#include "platform/text/Framesetter.h"

#include "platform/text/TextAttributeNames.h"

#include <algorithm>

namespace platform {

namespace {

bool endsParagraph(const QString& text, qsizetype end) {
    if (end <= 0 || end > text.size()) {
        return false;
    }
    const QChar last = text.at(end - 1);
    return last == QLatin1Char('\n') || last == QLatin1Char('\r') || last == QChar(0x2029);
}

} // namespace

Framesetter::Framesetter(AttributedString string)
    : typesetter_(std::make_shared<const Typesetter>(std::move(string))) {}

QSizeF Framesetter::suggestFrameSize(TextRange range, QSizeF constraints,
                                     TextRange* fitRange) const {
    const AttributedString& string = this->string();
    const QString& text = string.string();
    if (range.length == 0) {
        range.length = string.length() - range.location;
    }
    range = range.intersected(TextRange{0, string.length()});
    double widest = 0;
    double height = 0;
    qsizetype start = range.location;
    bool firstLine = true;
    // A range that begins in mid-paragraph gets headIndent on its first line, not
    // firstLineHeadIndent.
    bool paragraphStart = start == 0 || endsParagraph(text, start);
    double pendingSpacing = 0;
    static const ParagraphStyle plain;
    while (start < range.end()) {
        const AttributeValue* value = string.attribute(TextAttributeName::paragraphStyle, start);
        const auto styleRef = value != nullptr ? value->paragraphStyle() : nullptr;
        const ParagraphStyle& style = styleRef ? *styleRef : plain;
        const double indent = paragraphStart ? style.firstLineHeadIndent : style.headIndent;
        // A positive tailIndent is measured from the left edge, zero or less from the right limit:
        // width 300, tailIndent -20 and indent 30 give right 280 and available 250.
        const double right =
            style.tailIndent > 0 ? style.tailIndent : constraints.width() + style.tailIndent;
        const double available = std::max(0.0, right - indent);
        const qsizetype length =
            std::min(typesetter_->suggestLineBreak(start, available), range.end() - start);
        if (length <= 0) {
            break;
        }
        const auto line = typesetter_->createLine(TextRange{start, length});
        // The maximum is applied after the minimum and wins if they conflict; line spacing comes
        // last, outside both. A natural height of 12 with multiple 1.5, minimum 20 and spacing 2
        // becomes 18, then 20, then 22.
        double lineHeight = line->ascent() + line->descent() + line->leading();
        if (style.lineHeightMultiple > 0) {
            lineHeight *= style.lineHeightMultiple;
        }
        if (style.minimumLineHeight > 0) {
            lineHeight = std::max(lineHeight, style.minimumLineHeight);
        }
        if (style.maximumLineHeight > 0) {
            lineHeight = std::min(lineHeight, style.maximumLineHeight);
        }
        lineHeight += style.lineSpacing;
        double spacing = 0;
        if (!firstLine) {
            spacing = pendingSpacing + (paragraphStart ? style.paragraphSpacingBefore : 0);
        }
        // The first line is placed even when it is taller than the limit, so a non-empty range
        // yields some text if the typesetter offers a break.
        if (height + spacing + lineHeight > constraints.height() && !firstLine) {
            break;
        }
        height += spacing + lineHeight;
        widest = std::max(widest, indent + line->width() - line->trailingWhitespaceWidth());
        start += length;
        firstLine = false;
        paragraphStart = endsParagraph(text, start);
        // Held back until another line follows, so spacing after the last placed paragraph never
        // enters the height.
        pendingSpacing = paragraphStart ? style.paragraphSpacing : 0;
    }
    if (fitRange != nullptr) {
        *fitRange = TextRange{range.location, start - range.location};
    }
    return QSizeF(widest, height);
}

} // namespace platform
