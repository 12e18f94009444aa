#pragma once
// Line-height arithmetic for rich-text labels with Chinese text: a label's full line height
// (the font's plus the spacing), the blank bands above and below the glyphs, and sizes that are
// whole numbers of such lines.

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>

namespace platform {
class RichTextLabel;
}

class RichTextLabelHelper {
public:
    // A label of `numberOfLines` lines with its text at the top.
    static std::unique_ptr<platform::RichTextLabel> initWithFrameNumberOfLines(const QRectF& frame,
                                                                               int numberOfLines);
    // The font and a line spacing of (lineHeight - the font's line height).
    static void setFontAndLineHeight(platform::RichTextLabel& label, const QFont& font,
                                     double lineHeight);
    static double lineHeight(const platform::RichTextLabel& label);
    static double textTopMargin(const platform::RichTextLabel& label);
    static double textBottomMargin(const platform::RichTextLabel& label);
    // The width the text needs and a height of whole label lines.
    static QSizeF
    sizeThatFitsConstraintsLimitedToNumberOfLines(const platform::RichTextLabel& label,
                                                  const QSizeF& size, int numberOfLines);
    // Keeps the origin; width := the constraint's, height := the fitting height.
    static void sizeToFitsConstraintsLimitedToNumberOfLines(platform::RichTextLabel& label,
                                                            const QSizeF& size, int numberOfLines);
    static double heightToFitWidth(const platform::RichTextLabel& label);
    // The colour, with the text set again so that it reaches the styled text.
    static void updateTextColor(platform::RichTextLabel& label, const QColor& color);
    static QString hp_string(const platform::RichTextLabel& label);
};
