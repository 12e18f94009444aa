/*
 * Treats a label's line height as the font's own line height plus the label's line spacing, and
 * derives everything else from that sum. The setter stores a wanted line height as spacing, and
 * the getters and margins read it back from the label, so no state is kept here. Fitting sizes are
 * measured by the label class and then rounded to whole lines.
 */
#include "ui/RichTextLabelHelper.h"

#include "platform/components/RichTextLabel.h"

#include <cmath>

std::unique_ptr<platform::RichTextLabel>
RichTextLabelHelper::initWithFrameNumberOfLines(const QRectF& frame, int numberOfLines) {
    auto label = std::make_unique<platform::RichTextLabel>(frame);
    label->setNumberOfLines(numberOfLines);
    label->setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    return label;
}

void RichTextLabelHelper::setFontAndLineHeight(platform::RichTextLabel& label, const QFont& font,
                                               double lineHeight) {
    label.setFont(font);
    // A line height of 24 with a font line of 19 stores a spacing of 5; a line height below the
    // font's gives a negative spacing.
    label.setLineSpacing(lineHeight - platform::fontLineHeight(font));
}

double RichTextLabelHelper::lineHeight(const platform::RichTextLabel& label) {
    return platform::fontLineHeight(label.font()) + label.lineSpacing();
}

double RichTextLabelHelper::textTopMargin(const platform::RichTextLabel& label) {
    const QFont font = label.font();
    // Rounding before halving yields steps of 0.5: a font line of 22.4 at size 16 gives round(6.4)
    // * 0.5 = 3.
    return std::round(platform::fontLineHeight(font) - platform::fontSize(font)) * 0.5;
}

double RichTextLabelHelper::textBottomMargin(const platform::RichTextLabel& label) {
    return std::round(textTopMargin(label) + label.lineSpacing());
}

QSizeF RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
    const platform::RichTextLabel& label, const QSizeF& size, int numberOfLines) {
    platform::StyledText text = label.attributedText();
    // With no styled text set, the plain text is styled from the label's own attributes so that it
    // can be measured.
    if (text.text.isEmpty()) {
        text = label.attributedTextFromLabelAttributes(label.text());
    }
    const QSizeF fits =
        platform::RichTextLabel::sizeThatFitsAttributedString(text, size, numberOfLines);
    const double full = lineHeight(label);
    // Avoids dividing by zero when a negative spacing cancels the font's line height.
    if (full <= 0) {
        return fits;
    }
    const double fontLine = platform::fontLineHeight(label.font());
    // Counts the lines, then gives each a full line height, including the last one's spacing. With
    // a font line of 19 and spacing 5, a measured 67 gives (67 - 19) / 24 + 1 = 3 lines, so 72.
    return QSizeF(fits.width(), full * std::round((fits.height() - fontLine) / full + 1));
}

void RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
    platform::RichTextLabel& label, const QSizeF& size, int numberOfLines) {
    const QSizeF fits = sizeThatFitsConstraintsLimitedToNumberOfLines(label, size, numberOfLines);
    label.setFrame(QRectF(label.frame().topLeft(), QSizeF(size.width(), fits.height())));
}

double RichTextLabelHelper::heightToFitWidth(const platform::RichTextLabel& label) {
    // Measures against the current bounds, so the label needs its width before this call.
    return sizeThatFitsConstraintsLimitedToNumberOfLines(label, label.bounds().size(), 0).height();
}

void RichTextLabelHelper::updateTextColor(platform::RichTextLabel& label, const QColor& color) {
    label.setTextColor(color);
    label.setText(label.text());
}

QString RichTextLabelHelper::hp_string(const platform::RichTextLabel& label) {
    return label.text();
}
