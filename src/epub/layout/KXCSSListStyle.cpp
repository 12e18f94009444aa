/*
 * Turns CSS list declarations into a list style and builds the text prefix that goes before a list
 * item. updateFromStyleDictionary() reads the "list-style" shorthand or, when that is absent, the
 * three longhands, and the lookup functions map keywords to numeric constants. A null keyword is
 * looked up as kInvalidValue, which makes the setters leave the field as it was, whereas an
 * unknown word gets a fallback constant. prefixWithCounter() later joins the stored type, position
 * and image name with a counter supplied by its caller; it does not read the starting item number.
 */
#include "epub/layout/KXCSSListStyle.h"

#include "epub/layout/NSStringHTML.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <utility>

namespace {

const QString kListStyle = QStringLiteral("list-style");
const QString kListStyleType = QStringLiteral("list-style-type");
const QString kListStylePosition = QStringLiteral("list-style-position");
const QString kListStyleImage = QStringLiteral("list-style-image");

const QString kInherit = QStringLiteral("inherit");
const QString kInside = QStringLiteral("inside");
const QString kOutside = QStringLiteral("outside");
const QString kUrlPrefix = QStringLiteral("url");
// scanCssUrl() compares this with its case, so the shorthand path lower-cases the "url" part
// before calling it.
const QString kUrlOpening = QStringLiteral("url(");

// Names must be lower case, since the lookup lower-cases the keyword before comparing. The "latin"
// names share the constants of the "alpha" ones, so TypeUpperLatin and TypeLowerLatin do not come
// from this table, though the switches below accept them too.
const std::pair<QString, qint64> kTypeKeywords[] = {
    {QStringLiteral("inherit"), KXCSSListStyle::TypeInherit},
    {QStringLiteral("none"), KXCSSListStyle::TypeNone},
    {QStringLiteral("circle"), KXCSSListStyle::TypeCircle},
    {QStringLiteral("decimal"), KXCSSListStyle::TypeDecimal},
    {QStringLiteral("decimal-leading-zero"), KXCSSListStyle::TypeDecimalLeadingZero},
    {QStringLiteral("disc"), KXCSSListStyle::TypeDisc},
    {QStringLiteral("square"), KXCSSListStyle::TypeSquare},
    {QStringLiteral("upper-alpha"), KXCSSListStyle::TypeUpperAlpha},
    {QStringLiteral("upper-latin"), KXCSSListStyle::TypeUpperAlpha},
    {QStringLiteral("lower-alpha"), KXCSSListStyle::TypeLowerAlpha},
    {QStringLiteral("lower-latin"), KXCSSListStyle::TypeLowerAlpha},
    {QStringLiteral("plus"), KXCSSListStyle::TypePlus},
    {QStringLiteral("underscore"), KXCSSListStyle::TypeUnderscore},
    {QStringLiteral("lower-roman"), KXCSSListStyle::TypeLowerRoman},
    {QStringLiteral("upper-roman"), KXCSSListStyle::TypeUpperRoman},
};

const QString kCircleMarker = QStringLiteral("◦");
const QString kDiscMarker = QStringLiteral("•");
const QString kSquareMarker = QStringLiteral("▪");
const QString kPlusMarker = QStringLiteral("+");
const QString kUnderscoreMarker = QStringLiteral("_");
// The Unicode placeholder for an embedded object. It holds the place of an image marker in the
// prefix, which does not carry the image's name.
const QChar kObjectReplacement(0xFFFC);
// Letters count from the character before "A" / "a"; past "Z" they run on into what follows.
constexpr int kUpperLetterBase = 64;
// Item 1 gives 96 + 1 = 97, the code of "a".
constexpr int kLowerLetterBase = 96;

// Reads a CSS URL at the start of `text`: "url(" (matched as written), then a quoted text up to
// the same quote, or the text up to ")". Nothing when the text does not start with "url(".
std::optional<QString> scanCssUrl(const QString& text) {
    if (!text.startsWith(kUrlOpening)) {
        return std::nullopt;
    }
    const QString rest = text.mid(kUrlOpening.size());
    QString url;
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('"') || rest[0] == QLatin1Char('\''))) {
        const qsizetype end = rest.indexOf(rest[0], 1);
        // `end` counts from the opening quote, so the text between the quotes is end - 1 long: for
        // 'a.png' the closing quote is at 6 and 5 characters are taken. Without a closing quote,
        // the length -1 makes mid() take the rest.
        url = rest.mid(1, end < 0 ? -1 : end - 1);
    } else {
        const qsizetype end = rest.indexOf(QLatin1Char(')'));
        url = rest.left(end < 0 ? rest.size() : end);
    }
    return NSStringHTML::stringByReplacingHTMLEntities(url);
}

// The item number in upper-case Roman numerals; decimal beyond what they write (0 and
// numbers from 4000 on).
QString romanNumeral(qint64 number) {
    if (number <= 0 || number >= 4000) {
        return QString::number(number);
    }
    // The order must stay descending and include the subtractive pairs, because the loop takes the
    // largest value that still fits. 1994 becomes M (994 left), CM (94), XC (4), IV, so "MCMXCIV".
    static const std::pair<int, const char*> kDigits[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
    };
    QString text;
    for (const auto& [value, digits] : kDigits) {
        while (number >= value) {
            text += QLatin1String(digits);
            number -= value;
        }
    }
    return text;
}

// A missing key gives a null string, which the lookup functions tell apart from an empty one.
QString styleText(const QVariantMap& styles, const QString& key) {
    const auto found = styles.constFind(key);
    return found == styles.constEnd() ? QString() : found->toString();
}

} // namespace

// Position and starting number are set before the map is read, because updateFromStyleDictionary()
// changes just what the map mentions. An empty map therefore leaves an outside marker and a start
// of 1.
KXCSSListStyle::KXCSSListStyle(const QVariantMap& styles)
    : position_(PositionOutside)
    , startingItemNumber_(1) {
    updateFromStyleDictionary(styles);
}

void KXCSSListStyle::updateFromStyleDictionary(const QVariantMap& styles) {
    // The shorthand takes precedence: when it is present, longhands in the same map are not read.
    // Without it, a longhand that is absent leaves its field unchanged, so an update can be
    // applied over earlier values.
    if (!styles.contains(kListStyle)) {
        if (styles.contains(kListStyleType)) {
            setTypeWithString(styleText(styles, kListStyleType));
        }
        if (styles.contains(kListStylePosition)) {
            setPositionWithString(styleText(styles, kListStylePosition));
        }
        if (styles.contains(kListStyleImage)) {
            // A value that does not start with "url(", such as "none", leaves the image name as it
            // was.
            if (auto url = scanCssUrl(styleText(styles, kListStyleImage))) {
                imageName_ = *url;
            }
        }
        return;
    }
    const QString value = styleText(styles, kListStyle).trimmed();
    // A lone "inherit" just raises the flag; type, position and image name keep their values.
    if (value.toLower() == kInherit) {
        inherit_ = true;
        return;
    }
    // Keywords compare lower-cased; a URL keeps its case, since file names in a book are
    // case-sensitive on this system.
    bool typeSet = false;
    bool positionSet = false;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    for (const QString& piece : value.split(whiteSpace, Qt::SkipEmptyParts)) {
        if (piece.startsWith(kUrlPrefix, Qt::CaseInsensitive)) {
            // Lower-cases the three letters of the prefix and nothing after them: "URL(Dot.png)"
            // becomes "url(Dot.png)" and gives the image name "Dot.png".
            const QString normalised =
                piece.left(kUrlPrefix.size()).toLower() + piece.mid(kUrlPrefix.size());
            if (auto url = scanCssUrl(normalised)) {
                imageName_ = *url;
                // An image uses up neither the type nor the position, so the words around it are
                // still read for those. A piece that starts with "url" but has no bracket after it
                // falls through and is treated as a word.
                continue;
            }
        }
        // In "square inside" the first word sets the type, and the flag then sends the second one
        // to the position.
        if (!typeSet) {
            typeSet = setTypeWithString(piece.toLower());
        } else if (!positionSet) {
            positionSet = setPositionWithString(piece.toLower());
        }
    }
}

qint64 KXCSSListStyle::listStyleTypeFromString(const QString& keyword) {
    // Null means there was no keyword and must stay distinct from an empty or unknown one, which
    // ends up as TypeNone below.
    if (keyword.isNull()) {
        return kInvalidValue;
    }
    const QString lower = keyword.toLower();
    for (const auto& [name, value] : kTypeKeywords) {
        if (lower == name) {
            return value;
        }
    }
    return TypeNone;
}

qint64 KXCSSListStyle::listStylePositionFromString(const QString& keyword) {
    if (keyword.isNull()) {
        return kInvalidValue;
    }
    const QString lower = keyword.toLower();
    if (lower == kInside) {
        return PositionInside;
    }
    if (lower == kOutside) {
        return PositionOutside;
    }
    // An unknown word counts as inherit here, while an unknown type counts as none.
    return PositionInherit;
}

// The result tells whether the type was stored; on false the earlier type is still in place.
bool KXCSSListStyle::setTypeWithString(const QString& keyword) {
    const qint64 value = listStyleTypeFromString(keyword);
    if (value == kInvalidValue) {
        return false;
    }
    type_ = value;
    return true;
}

bool KXCSSListStyle::setPositionWithString(const QString& keyword) {
    const qint64 value = listStylePositionFromString(keyword);
    if (value == kInvalidValue) {
        return false;
    }
    position_ = value;
    return true;
}

std::optional<QString> KXCSSListStyle::prefixWithCounter(qint64 counter) const {
    // An image name overrides the type for the marker, without changing type_ itself. With no
    // image name the type decides.
    const qint64 kind = imageName_.isEmpty() ? type_ : TypeImage;
    QString marker;
    switch (kind) {
    case TypeCircle:
        marker = kCircleMarker;
        break;
    case TypeDecimal:
        marker = QString::asprintf("%lld.", static_cast<long long>(counter));
        break;
    case TypeDecimalLeadingZero:
        // Pads to at least two digits: 7 gives "07.", 12 gives "12." and 100 gives "100.".
        marker = QString::asprintf("%02lld.", static_cast<long long>(counter));
        break;
    case TypeDisc:
        marker = kDiscMarker;
        break;
    case TypeSquare:
        marker = kSquareMarker;
        break;
    case TypeUpperAlpha:
    case TypeUpperLatin:
        // Like a "%c" conversion, the code is taken as one byte.
        marker = QString(QChar(uchar(kUpperLetterBase + counter))) + QLatin1Char('.');
        break;
    case TypeLowerAlpha:
    case TypeLowerLatin:
        // Item 3 gives 96 + 3 = 99, so "c.".
        marker = QString(QChar(uchar(kLowerLetterBase + counter))) + QLatin1Char('.');
        break;
    case TypeUpperRoman:
        marker = romanNumeral(counter) + QLatin1Char('.');
        break;
    case TypeLowerRoman:
        // Lower-casing afterwards lets both Roman types share one conversion: 4 gives "iv.". The
        // plain digits used outside the Roman range are unaffected.
        marker = romanNumeral(counter).toLower() + QLatin1Char('.');
        break;
    case TypePlus:
        marker = kPlusMarker;
        break;
    case TypeUnderscore:
        marker = kUnderscoreMarker;
        break;
    case TypeImage:
        marker = QString(kObjectReplacement);
        break;
    default:
        // TypeNone and TypeInherit end here. No value means no prefix at all, not even the tabs,
        // so callers must check before using the result.
        return std::nullopt;
    }
    // Tabs place the marker. Item 3 of a decimal list is two tabs and "3." when inside, and a tab,
    // "3." and another tab otherwise. PositionInherit takes the second form as well.
    if (position_ == PositionInside) {
        return QStringLiteral("\t\t%1").arg(marker);
    }
    return QStringLiteral("\t%1\t").arg(marker);
}

// Goes by the type alone, so an image name does not affect the answer. A new numbered or lettered
// type has to be added here as well as in prefixWithCounter().
bool KXCSSListStyle::isOrdered() const {
    switch (type_) {
    case TypeDecimal:
    case TypeDecimalLeadingZero:
    case TypeUpperAlpha:
    case TypeUpperLatin:
    case TypeLowerAlpha:
    case TypeLowerLatin:
    case TypeLowerRoman:
    case TypeUpperRoman:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<KXCSSListStyle> KXCSSListStyle::copy() const {
    auto copy = std::make_shared<KXCSSListStyle>();
    copy->setType(type_);
    copy->setPosition(position_);
    copy->setImageName(imageName_);
    copy->setTag(tag_);
    return copy;
}

QString KXCSSListStyle::description() const {
    // Type and position appear as their raw constants, and the address tells apart objects with
    // equal values.
    return QString::asprintf("<%s %p type=%lld position=%lld>", "KXCSSListStyle",
                             static_cast<const void*>(this), static_cast<long long>(type_),
                             static_cast<long long>(position_));
}
