#pragma once
// Colours of HTML and CSS values (the colour extension HTML): "#" with three or six hex
// digits, rgb() and rgba(), the CSS colour names; and colours written back as six hex digits.

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class UIColorHTML {
public:
    // Exactly 3 or 6 units, each part read as hex (a part that is no hex reads as 0).
    static std::optional<QColor> colorWithHexString(const QString& hex);
    // "#...", "rgba(...)" with four parts (alpha not divided), "rgb(...)" with three, else a
    // colour name (any letter case). Nothing for anything malformed.
    static std::optional<QColor> colorWithHTMLName(const QString& name);
    // Six lower-case hex digits of red, green and blue (each component × 255, truncated);
    // nothing for a colour that is not RGB-like (invalid, CMYK).
    static std::optional<QString> htmlHexString(const QColor& color);
    static double alphaComponent(const QColor& color);
};
