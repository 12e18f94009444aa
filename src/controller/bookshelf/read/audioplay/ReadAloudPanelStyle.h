#pragma once
// The colours, font and sizes the read-aloud panel's views share.

#include "platform/core/DeviceProfile.h"

#include <QtGui/QColor>

namespace ReadAloudPanelStyle {

// Sheet background, separators, normal text, row titles and the no-data text.
inline QColor sheetBackground() {
    return QColor(252, 252, 252);
}
inline QColor separator() {
    return QColor(191, 191, 191);
}
inline QColor normalText() {
    return QColor(51, 51, 51);
}
inline QColor rowTitle() {
    return QColor(165, 165, 165);
}
inline QColor noDataText() {
    return QColor(191, 191, 191);
}
// Either edition's theme colour, which the theme closure replaces by the current one.
inline bool isThemeColor(const QColor& color) {
    return color.rgb() == QColor(217, 65, 78).rgb() || color.rgb() == QColor(0, 153, 255).rgb();
}
constexpr qreal kTextSize = 14;
constexpr qreal kRowHeight = 50;
constexpr qreal kModeRowHeight = 44;
constexpr qreal kSeparatorWidth = 0.5;
constexpr qreal kItemGap = 30;
// The labelled rows' side margin.
inline qreal sideMargin() {
    return platform::DeviceProfile::current().isPad() ? 24 : 16;
}

} // namespace ReadAloudPanelStyle
