/*
 * Places the typesetter's columns once, in the constructor, by moving a right edge leftwards from
 * the box width while a second sum gathers the width used. Drawing and the union of boxes only
 * read the placements stored then. Each column is styled by the paragraph style at its own first
 * character, so the gap before a column comes from that column, while the gap after a paragraph
 * comes from the column that ends it.
 */
#include "platform/text/VerticalFrame.h"

#include "platform/text/TextAttributeNames.h"

#include <algorithm>

namespace platform {

namespace {

// A missing attribute, or one without a paragraph style, yields one shared default style, so
// callers have no null case.
const ParagraphStyle& styleAt(const AttributedString& string, qsizetype index) {
    static const ParagraphStyle plain;
    const AttributeValue* value = string.attribute(TextAttributeName::paragraphStyle, index);
    const auto style = value != nullptr ? value->paragraphStyle() : nullptr;
    return style ? *style : plain;
}

// A column's range includes the hard break that ends it, so its last character decides; the empty
// case must come first because there is no last character to read.
bool endsParagraph(const AttributedString& string, const VerticalColumn& column) {
    const TextRange range = column.stringRange();
    if (range.length == 0) {
        return true;
    }
    const QChar last = string.string().at(range.end() - 1);
    return last == QLatin1Char('\n') || last == QLatin1Char('\r') || last == QChar(0x2028) ||
           last == QChar(0x2029);
}

} // namespace

VerticalFrame::VerticalFrame(const VerticalTypesetter& typesetter, QSizeF size) {
    const AttributedString& string = typesetter.string();
    const auto columns = typesetter.columns(size.height());
    double longest = 0;
    for (const auto& column : columns) {
        longest = std::max(longest, column->contentLength());
    }
    const double reference = size.height() > 0 ? size.height() : longest;
    double right = size.width();
    double across = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& column = columns[i];
        const ParagraphStyle& style = styleAt(string, column->stringRange().location);
        if (i > 0) {
            right -= style.lineSpacing;
            across += style.lineSpacing;
        }
        double top = 0;
        // With height 100 and content 60 the room is 40, so centred text starts at 20 and
        // right-aligned text at 40. A cluster longer than the box makes the room negative and such
        // text starts above the box.
        const double room = reference - column->contentLength();
        if (style.alignment == ParagraphAlignment::Center) {
            top = room / 2;
        } else if (style.alignment == ParagraphAlignment::Right) {
            top = room;
        }
        const double breadth = column->breadth();
        PlacedColumn placed;
        placed.column = column;
        // In a box 200 wide, a first column of breadth 12 has its rect from 188 to 200 and its
        // centre line at 194.
        placed.origin = QPointF(right - breadth / 2, top);
        placed.rect = QRectF(right - breadth, top, breadth, column->length());
        columns_.push_back(std::move(placed));
        right -= breadth;
        across += breadth;
        // The last column adds no paragraph spacing, so the used width ends at its left side.
        if (i + 1 < columns.size() && endsParagraph(string, *column)) {
            right -= style.paragraphSpacing;
            across += style.paragraphSpacing;
        }
    }
    used_ = QSizeF(across, longest);
}

QRectF VerticalFrame::usedRect() const {
    QRectF rect;
    for (const PlacedColumn& placed : columns_) {
        rect |= placed.rect;
    }
    return rect;
}

void VerticalFrame::draw(QPainter& painter, QPointF topLeft) const {
    for (const PlacedColumn& placed : columns_) {
        placed.column->draw(painter, topLeft + placed.origin);
    }
}

} // namespace platform
