#pragma once
// The font the pictures write their Chinese labels in.

#include <QtGui/QFont>

namespace artwork {

// The CJK sans of the setup, at `points` (the painter draws in points, so the pixel size is a
// point size; fractions are cut off).
inline QFont cjkFont(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(int(points));
    font.setBold(bold);
    return font;
}

} // namespace artwork
