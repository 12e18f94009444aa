/*
 * Places one-line labels by their glyphs, shifting the label up by the blank band above them, and
 * measures text widths.
 */
#include "ui/SingleLine.h"

#include "platform/views/Label.h"

#include <QtGui/QFontMetricsF>

// A line height of 20 at size 14 gives (20 - 14) * 0.5 = 3, so a frame at y 50 puts the label at
// 47.
double ChineseTextMargin::zhTextMargin(const QFont& font) {
    return (platform::fontLineHeight(font) - platform::fontSize(font)) * 0.5;
}

std::unique_ptr<platform::Label> SingleLine::initWithFrameFont(const QRectF& frame,
                                                               const QFont& font) {
    auto label = std::make_unique<platform::Label>();
    label->setBackgroundColor(Qt::transparent);
    label->setNumberOfLines(1);
    label->setFont(font);
    // Must follow setFont, because the shift and height are taken from the label's font.
    setVisualFrame(*label, frame);
    return label;
}

void SingleLine::setVisualFrame(platform::Label& label, const QRectF& frame) {
    const QFont font = label.font();
    label.setFrame(QRectF(frame.x(), frame.y() - ChineseTextMargin::zhTextMargin(font),
                          frame.width(), platform::fontLineHeight(font)));
}

double SingleLine::widthThatFitFont(const platform::Label& label) {
    return QFontMetricsF(label.font()).horizontalAdvance(label.text());
}
