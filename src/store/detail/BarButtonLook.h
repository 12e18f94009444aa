#pragma once
// Colours and pictures shared by the action bars' buttons.

#include "platform/views/Image.h"

#include <QtGui/QColor>

namespace barlook {

inline const QColor kDarkGrey(51, 51, 51);
inline const QColor kPaleGrey(252, 252, 252);
inline const QColor kLineGrey(191, 191, 191);
inline const QColor kTextGrey(165, 165, 165);
inline const QColor kProgressGrey(242, 242, 242);
constexpr double kFontSize = 16;
constexpr double kPadFontSize = 14;
constexpr double kPadCapInset = 5;

// A dark grey at alpha 0.2: the highlighted titles and borders.
QColor highlightedGrey();
// `color` at alpha 0.2.
QColor highlighted(const QColor& color);
// The named picture tinted with `color`, stretchable with caps of 5 on all sides.
platform::Image tintedPadImage(const char* name, const QColor& color);
// The named picture stretchable with caps of 5 on all sides.
platform::Image padImage(const char* name);

} // namespace barlook
