/*
 * Draws a label's text and then a line across it. setText() builds styled text from the font and
 * colour the label has at that moment, so both should be set before it, while the strike's place,
 * thickness and colour are worked out at each drawing. Both sides take their font from
 * shownFont(), which keeps the line in step with the glyphs.
 */
#include "src/store/BSLineLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>

#include <algorithm>

namespace {

// The text colour when the label has none.
const QColor kLineLabelDefaultTextColor(51, 51, 51);

} // namespace

BSLineLabel::BSLineLabel(const QRectF& frame)
    : platform::Label(frame) {}

QFont BSLineLabel::shownFont() const {
    // The family where it is installed, else the label's own face, at the label's size.
    const QFont current = font();
    QFont shown = platform::fontWithSize(current, platform::fontSize(current));
    shown.setFamilies({QString::fromLatin1(kFontFamily), current.family()});
    return shown;
}

void BSLineLabel::setText(const QString& text) {
    const QFont shown = shownFont();
    const QColor colour = textColor().isValid() ? textColor() : kLineLabelDefaultTextColor;

    platform::StyledText styled(text);
    QTextCharFormat format;
    format.setFont(shown);
    format.setForeground(colour);
    styled.addFormat(0, int(text.size()), format);
    setAttributedText(styled);
    setNeedsDisplay();
}

void BSLineLabel::setStrikeThroughColor(const QColor& color) {
    strikeThroughColor_ = color;
    setNeedsDisplay();
}

QColor BSLineLabel::effectiveStrikeThroughColor() const {
    if (strikeThroughColor_.isValid()) {
        return strikeThroughColor_;
    }
    QColor colour = textColor().isValid() ? textColor() : kLineLabelDefaultTextColor;
    // Replaces the text colour's own alpha instead of scaling it: half-transparent text still gets
    // a strike at 0.84.
    colour.setAlphaF(kDefaultStrikeAlpha);
    return colour;
}

std::optional<double> BSLineLabel::strikeThroughY() const {
    if (text().isEmpty()) {
        return std::nullopt;
    }
    const QFontMetricsF metrics(shownFont());
    return metrics.ascent() - metrics.strikeOutPos();
}

void BSLineLabel::drawTextInRect(QPainter& painter, const QRectF& rect) {
    platform::Label::drawTextInRect(painter, rect);
    const auto y = strikeThroughY();
    if (!y || rect.isEmpty()) {
        return;
    }
    // The strike runs over the text as drawn: the one line block centred in the label.
    const QRectF text = textRectForBounds(rect, numberOfLines());
    const double top = rect.top() + (rect.height() - text.height()) / 2;
    // Text wider than the label is struck only across the label's width, which also keeps the
    // offsets below from turning negative.
    const double width = std::min(text.width(), rect.width());
    double left = rect.left();
    if (textAlignment() == platform::TextAlignment::Center) {
        left += (rect.width() - width) / 2;
    } else if (textAlignment() == platform::TextAlignment::Right) {
        left += rect.width() - width;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(effectiveStrikeThroughColor(), QFontMetricsF(shownFont()).lineWidth()));
    painter.drawLine(QPointF(left, top + *y), QPointF(left + width, top + *y));
    painter.restore();
}
