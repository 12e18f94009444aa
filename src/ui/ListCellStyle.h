#pragma once
// What the list rows share: their greys, the phone and tablet metrics (side inset, title and
// detail fonts, the margin of a tablet card), labels sized to their whole text, and how a title
// and a right-aligned detail make room for each other when they would overlap.

#include <QtGui/QColor>

namespace platform {
class Label;
class View;
} // namespace platform

class ListCellStyle {
public:
    static QColor darkGrey() { return QColor(51, 51, 51); }
    static QColor lightGrey() { return QColor(165, 165, 165); }
    static QColor lineGrey() { return QColor(191, 191, 191); }
    static QColor selectedGrey() { return QColor(229, 229, 229); }
    static QColor pageGrey() { return QColor(242, 242, 242); }
    static QColor rowGrey() { return QColor(252, 252, 252); }

    // How far a tablet card stands in from each side of its row.
    static constexpr qreal kCardMargin = 32;

    static bool isPad();
    // 16 / 24 (phone / tablet).
    static qreal sideInset();
    // 16 / 18.
    static qreal titleFontSize();
    // 12 / 14.
    static qreal detailFontSize();
    // kCardMargin on a tablet row drawn as a card, else 0.
    static qreal groupedMargin(bool csStyle);

    // Sizes the label to its whole text on one line, keeping its origin.
    static void fitLabel(platform::Label& label);
    // Moves `view` so that its centre is at (x, y), keeping its size.
    static void centre(platform::View& view, qreal x, qreal y);
    // When the detail starts left of the title's end: a detail wider than the title starts
    // `inset` after the title and keeps its right end; otherwise the title moves to x = inset
    // and ends `inset` before the detail.
    static void resolveOverlap(platform::View& title, platform::View& detail, qreal inset);
    // The rows' common line, all centred at `centreY` in a row `width` wide: the title from
    // `inset` + `margin`, the accessory ending `inset` + `margin` before the right end, the
    // detail ending there too or, before a visible accessory, kAccessoryGap before it; then
    // resolveOverlap().
    static void layoutTitleDetailAccessory(platform::Label& title, platform::Label& detail,
                                           platform::View* accessory, qreal width, qreal centreY,
                                           qreal inset, qreal margin);
    static constexpr qreal kAccessoryGap = 8;
};
