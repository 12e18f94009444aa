/*
 * Converts between the colour notations of HTML and CSS and QColor. Reading a colour chooses by
 * prefix: a hash goes to the hex reader, rgb and rgba are split into numbers, and anything else is
 * looked up as a name whose table value goes through the same hex reader. Every colour read this
 * way is built by one helper that clamps its components. Writing goes the other way, from 16-bit
 * channels to six hex digits without alpha. The only shared state is the name table, which is
 * built on first use and not changed afterwards.
 */
#include "epub/layout/UIColorHTML.h"

#include "epub/layout/KXNumberParsing.h"
#include "epub/layout/NSStringHTML.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kHashPrefix = QStringLiteral("#");
const QString kRgbaPrefix = QStringLiteral("rgba");
const QString kRgbPrefix = QStringLiteral("rgb");
// This and the next constant are sets of characters to strip from both ends, not prefixes to
// match, so the order of their characters does not matter.
const QString kRgbaTrimmed = QStringLiteral("rgba() ");
const QString kRgbTrimmed = QStringLiteral("rgb() ");
const QString kComma = QStringLiteral(",");

// CSS Color Module Level 3 keywords; mediumpurple and palevioletred keep the values books
// were made against.
constexpr std::pair<const char*, const char*> kColorNames[] = {
    {"aliceblue", "F0F8FF"},
    {"antiquewhite", "FAEBD7"},
    {"aqua", "00FFFF"},
    {"aquamarine", "7FFFD4"},
    {"azure", "F0FFFF"},
    {"beige", "F5F5DC"},
    {"bisque", "FFE4C4"},
    {"black", "000000"},
    {"blanchedalmond", "FFEBCD"},
    {"blue", "0000FF"},
    {"blueviolet", "8A2BE2"},
    {"brown", "A52A2A"},
    {"burlywood", "DEB887"},
    {"cadetblue", "5F9EA0"},
    {"chartreuse", "7FFF00"},
    {"chocolate", "D2691E"},
    {"coral", "FF7F50"},
    {"cornflowerblue", "6495ED"},
    {"cornsilk", "FFF8DC"},
    {"crimson", "DC143C"},
    {"cyan", "00FFFF"},
    {"darkblue", "00008B"},
    {"darkcyan", "008B8B"},
    {"darkgoldenrod", "B8860B"},
    {"darkgray", "A9A9A9"},
    {"darkgreen", "006400"},
    {"darkgrey", "A9A9A9"},
    {"darkkhaki", "BDB76B"},
    {"darkmagenta", "8B008B"},
    {"darkolivegreen", "556B2F"},
    {"darkorange", "FF8C00"},
    {"darkorchid", "9932CC"},
    {"darkred", "8B0000"},
    {"darksalmon", "E9967A"},
    {"darkseagreen", "8FBC8F"},
    {"darkslateblue", "483D8B"},
    {"darkslategray", "2F4F4F"},
    {"darkslategrey", "2F4F4F"},
    {"darkturquoise", "00CED1"},
    {"darkviolet", "9400D3"},
    {"deeppink", "FF1493"},
    {"deepskyblue", "00BFFF"},
    {"dimgray", "696969"},
    {"dimgrey", "696969"},
    {"dodgerblue", "1E90FF"},
    {"firebrick", "B22222"},
    {"floralwhite", "FFFAF0"},
    {"forestgreen", "228B22"},
    {"fuchsia", "FF00FF"},
    {"gainsboro", "DCDCDC"},
    {"ghostwhite", "F8F8FF"},
    {"gold", "FFD700"},
    {"goldenrod", "DAA520"},
    {"gray", "808080"},
    {"grey", "808080"},
    {"green", "008000"},
    {"greenyellow", "ADFF2F"},
    {"honeydew", "F0FFF0"},
    {"hotpink", "FF69B4"},
    {"indianred", "CD5C5C"},
    {"indigo", "4B0082"},
    {"ivory", "FFFFF0"},
    {"khaki", "F0E68C"},
    {"lavender", "E6E6FA"},
    {"lavenderblush", "FFF0F5"},
    {"lawngreen", "7CFC00"},
    {"lemonchiffon", "FFFACD"},
    {"lightblue", "ADD8E6"},
    {"lightcoral", "F08080"},
    {"lightcyan", "E0FFFF"},
    {"lightgoldenrodyellow", "FAFAD2"},
    {"lightgray", "D3D3D3"},
    {"lightgreen", "90EE90"},
    {"lightgrey", "D3D3D3"},
    {"lightpink", "FFB6C1"},
    {"lightsalmon", "FFA07A"},
    {"lightseagreen", "20B2AA"},
    {"lightskyblue", "87CEFA"},
    {"lightslategray", "778899"},
    {"lightslategrey", "778899"},
    {"lightsteelblue", "B0C4DE"},
    {"lightyellow", "FFFFE0"},
    {"lime", "00FF00"},
    {"limegreen", "32CD32"},
    {"linen", "FAF0E6"},
    {"magenta", "FF00FF"},
    {"maroon", "800000"},
    {"mediumaquamarine", "66CDAA"},
    {"mediumblue", "0000CD"},
    {"mediumorchid", "BA55D3"},
    {"mediumpurple", "9370D8"},
    {"mediumseagreen", "3CB371"},
    {"mediumslateblue", "7B68EE"},
    {"mediumspringgreen", "00FA9A"},
    {"mediumturquoise", "48D1CC"},
    {"mediumvioletred", "C71585"},
    {"midnightblue", "191970"},
    {"mintcream", "F5FFFA"},
    {"mistyrose", "FFE4E1"},
    {"moccasin", "FFE4B5"},
    {"navajowhite", "FFDEAD"},
    {"navy", "000080"},
    {"oldlace", "FDF5E6"},
    {"olive", "808000"},
    {"olivedrab", "6B8E23"},
    {"orange", "FFA500"},
    {"orangered", "FF4500"},
    {"orchid", "DA70D6"},
    {"palegoldenrod", "EEE8AA"},
    {"palegreen", "98FB98"},
    {"paleturquoise", "AFEEEE"},
    {"palevioletred", "D87093"},
    {"papayawhip", "FFEFD5"},
    {"peachpuff", "FFDAB9"},
    {"peru", "CD853F"},
    {"pink", "FFC0CB"},
    {"plum", "DDA0DD"},
    {"powderblue", "B0E0E6"},
    {"purple", "800080"},
    {"red", "FF0000"},
    {"rosybrown", "BC8F8F"},
    {"royalblue", "4169E1"},
    {"saddlebrown", "8B4513"},
    {"salmon", "FA8072"},
    {"sandybrown", "F4A460"},
    {"seagreen", "2E8B57"},
    {"seashell", "FFF5EE"},
    {"sienna", "A0522D"},
    {"silver", "C0C0C0"},
    {"skyblue", "87CEEB"},
    {"slateblue", "6A5ACD"},
    {"slategray", "708090"},
    {"slategrey", "708090"},
    {"snow", "FFFAFA"},
    {"springgreen", "00FF7F"},
    {"steelblue", "4682B4"},
    {"tan", "D2B48C"},
    {"teal", "008080"},
    {"thistle", "D8BFD8"},
    {"tomato", "FF6347"},
    {"turquoise", "40E0D0"},
    {"violet", "EE82EE"},
    {"wheat", "F5DEB3"},
    {"white", "FFFFFF"},
    {"whitesmoke", "F5F5F5"},
    {"yellow", "FFFF00"},
    {"yellowgreen", "9ACD32"},
};
// A row added or lost stops the build until the count is updated. New names must be lower-case,
// because the lookup lowers its key first, and values must have six digits to pass the hex reader.
static_assert(std::size(kColorNames) == 147);

const QHash<QString, QString>& colorNameTable() {
    // The static local is filled once, on the first call, and every later call returns the same
    // table. The lookup relies on that when it compares an iterator from one call with the end
    // from another.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const auto& [name, hex] : kColorNames) {
            built.insert(QString::fromLatin1(name), QString::fromLatin1(hex));
        }
        return built;
    }();
    return table;
}

// Strips from each end as long as the character is in the set: "rgb(255, 0, 0)" becomes "255, 0,
// 0", with the inner spaces kept. A text made up only of such characters, like "rgb()", comes back
// empty.
QString trimmedOf(const QString& text, const QString& characters) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start])) {
        ++start;
    }
    while (end > start && characters.contains(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// Components beyond the 0..1 range (from "rgb(300,0,0)" or a negative number) are clamped,
// since a colour cannot hold them; a NaN reads as 0.
double unit(double component) {
    // Tested before the clamp because comparisons with NaN are false, so std::clamp would hand the
    // NaN back.
    if (std::isnan(component)) {
        return 0;
    }
    return std::clamp(component, 0.0, 1.0);
}

QColor rgbColor(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(float(unit(red)), float(unit(green)), float(unit(blue)),
                            float(unit(alpha)));
}

} // namespace

std::optional<QColor> UIColorHTML::colorWithHexString(const QString& hex) {
    // With only these lengths let through, the text always divides into three equal parts. The
    // hash must already be removed.
    if (hex.size() != 3 && hex.size() != 6) {
        return std::nullopt;
    }
    const qsizetype width = hex.size() / 3;
    // One digit runs to 15 and two run to 255, so both forms reach 1.0 at full strength. A single
    // "8" gives 8/15, which equals 136/255, the same as "88".
    const double divisor = width == 1 ? 15.0 : 255.0;
    double components[3];
    for (int part = 0; part < 3; ++part) {
        components[part] =
            NSStringHTML::integerValueFromHex(hex.mid(part * width, width)) / divisor;
    }
    return rgbColor(components[0], components[1], components[2], 1.0);
}

std::optional<QColor> UIColorHTML::colorWithHTMLName(const QString& name) {
    if (name.startsWith(kHashPrefix)) {
        return colorWithHexString(name.mid(1));
    }
    // The longer prefix is tested first, since a text starting with "rgba" also starts with "rgb"
    // and would otherwise be held to three parts.
    const bool withAlpha = name.startsWith(kRgbaPrefix);
    if (withAlpha || name.startsWith(kRgbPrefix)) {
        const QStringList parts =
            trimmedOf(name, withAlpha ? kRgbaTrimmed : kRgbTrimmed).split(kComma);
        // The count is checked before any part is read, which makes parts[3] valid in the alpha
        // case. An empty list such as "rgb()" splits into one empty part and is refused here.
        if (parts.size() != (withAlpha ? 4 : 3)) {
            return std::nullopt;
        }
        const float red = KXNumberParsing::floatValue(parts[0]) / 255.0f;
        const float green = KXNumberParsing::floatValue(parts[1]) / 255.0f;
        const float blue = KXNumberParsing::floatValue(parts[2]) / 255.0f;
        // Alpha is already a fraction, while the colour parts count to 255: "rgba(255,0,0,0.5)"
        // gives 1, 0, 0 and 0.5. Without an alpha part the colour is opaque.
        const float alpha = withAlpha ? KXNumberParsing::floatValue(parts[3]) : 1.0f;
        return rgbColor(red, green, blue, alpha);
    }
    const auto found = colorNameTable().constFind(name.toLower());
    if (found == colorNameTable().constEnd()) {
        return std::nullopt;
    }
    // The table holds plain hex digits without a hash, so "Red" is lowered to "red", finds
    // "FF0000" and is read like any six-digit value.
    return colorWithHexString(*found);
}

std::optional<QString> UIColorHTML::htmlHexString(const QColor& color) {
    // A colour held in CMYK (one that is its own CMYK form) has no hex form here.
    if (!color.isValid() || color == color.toCmyk()) {
        return std::nullopt;
    }
    // From the 16-bit channels in integers, so a colour read from hex writes back the same
    // digits with no rounding on the way.
    const QRgba64 rgba = color.toRgb().rgba64();
    // An 8-bit value v is held as v * 257, so 128 is stored as 32896, and 32896 * 255 / 65535 is
    // exactly 128. Channels in between are cut down, so 65534 gives 254. The product stays below
    // 2^24 and cannot overflow.
    auto byte = [](quint16 channel) { return quint32(channel) * 255u / 65535u; };
    // Each channel is padded with a zero to two digits, so 5 becomes "05" and the result always
    // has six.
    return QStringLiteral("%1%2%3")
        .arg(byte(rgba.red()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgba.green()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgba.blue()), 2, 16, QLatin1Char('0'));
}

// The hex form drops alpha, so a caller that needs to keep transparency has to read it here, as a
// fraction from 0 to 1.
double UIColorHTML::alphaComponent(const QColor& color) {
    return color.alphaF();
}
