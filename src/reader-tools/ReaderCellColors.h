#pragma once
// The reader colours the themed list rows take when they are made: the row fill, the washed
// selected fill, the separator and the title, and pictures tinted with a colour key.

#include "platform/views/Image.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>

class CustomSeperatorLineCell;

class ReaderCellColors {
public:
    // The wash of a selected row: the text colour at this alpha.
    static constexpr qreal kSelectedWashAlpha = 0.1;

    // The key's colour in the chrome palette now.
    static QColor color(qint64 key);
    // Fill key 2, separator key 4 and title key 5; with `selectedWash`, the selected fill is
    // key 5 at kSelectedWashAlpha.
    static void colourRow(CustomSeperatorLineCell& cell, bool selectedWash);
    // The picture of that name tinted with the key's colour; null when there is none.
    static platform::Image tintedImage(const char* name, qint64 key);
    // The text's side inset of the reader rows: 24 points on a tablet, 16 on a phone.
    static qreal sideInset();
    // The title font size of the reader rows: 18 points on a tablet, 16 on a phone.
    static qreal titleFontSize();
};
