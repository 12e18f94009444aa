#pragma once
// What the option dialog's files share: colours from hex texts and pictures through the helper
// table (so the enterprise edition may substitute its own), and rounding up to whole points in
// single precision, as the dialog computes its positions.

#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "src/util/UtilFunctionTable.h"

#include <QtGui/QColor>

#include <cmath>

namespace toaststyle {

inline QColor hex(const char* text) {
    return utilColorWithHexString(QString::fromLatin1(text)).value_or(QColor());
}

// The picture of the kit's bundle at `scale` pixels per point.
inline platform::Image image(const char* name, qreal scale) {
    return platform::Image(utilThemedImageNamed(QString::fromLatin1(name)).qimage(), scale);
}

inline qreal up(qreal value) {
    return std::ceil(static_cast<float>(value));
}

// Whether a text measured `height` high in `font` takes more than one line. The box's
// alignment rules ask this of their titles and messages; a fixed height would depend on the
// face the system font resolves to.
inline bool takesLines(qreal height, const QFont& font) {
    return height > std::ceil(platform::fontLineHeight(font));
}

// The centre of the application frame (screen coordinates), halves rounded up.
inline QPointF applicationCentre() {
    const QRectF frame = platform::Screen::mainScreen().applicationFrame();
    return {frame.x() + up(frame.width() / 2), frame.y() + up(frame.height() / 2)};
}

// The title's width in the box, and greys and pictures the dialog kinds share.
inline constexpr qreal kTitleWidth = 240;
inline constexpr char kTitleColor[] = "#686868";
inline constexpr char kMessageColor[] = "#848689";
inline constexpr char kFieldBorderColor[] = "#d7d7d7";
inline constexpr char kLineImage[] = "QVToastView.bundle/toast_line@2x.png";
inline constexpr char kLargeDoneImage[] = "QVToastView.bundle/toast_ldone@2x.png";
inline constexpr char kLargeDoneHighlightedImage[] = "QVToastView.bundle/toast_ldone_h@2x.png";

} // namespace toaststyle
