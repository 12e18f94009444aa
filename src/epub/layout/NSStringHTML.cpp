/*
 * Converts between plain text and HTML character references, normalises white space and offers
 * small helpers for prefixes, numbers and identifiers. Decoding and encoding look up two hash
 * tables that are built from the same list on first use, so an entry added to the list serves both
 * directions. The white-space code first checks whether the text would change at all, eight units
 * at a time, and writes a new string only from the first block that does.
 */
#include "epub/layout/NSStringHTML.h"

#include "epub/layout/KXNumberParsing.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <utility>

namespace {

// The name stands without "&" and ";". The character is a single UTF-16 unit, so a character
// beyond U+FFFF cannot be listed.
struct NamedReference {
    const char* name;
    char16_t character;
};

// HTML 4.01's Latin-1, symbol and special references, less the invisible formatting ones
// (shy, zwnj, zwj, lrm, rlm), plus apos; lang and rang are the mathematical angle brackets.
constexpr NamedReference kNamedReferences[] = {
    {"nbsp", 160},     {"iexcl", 161},   {"cent", 162},    {"pound", 163},    {"curren", 164},
    {"yen", 165},      {"brvbar", 166},  {"sect", 167},    {"uml", 168},      {"copy", 169},
    {"ordf", 170},     {"laquo", 171},   {"not", 172},     {"reg", 174},      {"macr", 175},
    {"deg", 176},      {"plusmn", 177},  {"sup2", 178},    {"sup3", 179},     {"acute", 180},
    {"micro", 181},    {"para", 182},    {"middot", 183},  {"cedil", 184},    {"sup1", 185},
    {"ordm", 186},     {"raquo", 187},   {"frac14", 188},  {"frac12", 189},   {"frac34", 190},
    {"iquest", 191},   {"Agrave", 192},  {"Aacute", 193},  {"Acirc", 194},    {"Atilde", 195},
    {"Auml", 196},     {"Aring", 197},   {"AElig", 198},   {"Ccedil", 199},   {"Egrave", 200},
    {"Eacute", 201},   {"Ecirc", 202},   {"Euml", 203},    {"Igrave", 204},   {"Iacute", 205},
    {"Icirc", 206},    {"Iuml", 207},    {"ETH", 208},     {"Ntilde", 209},   {"Ograve", 210},
    {"Oacute", 211},   {"Ocirc", 212},   {"Otilde", 213},  {"Ouml", 214},     {"times", 215},
    {"Oslash", 216},   {"Ugrave", 217},  {"Uacute", 218},  {"Ucirc", 219},    {"Uuml", 220},
    {"Yacute", 221},   {"THORN", 222},   {"szlig", 223},   {"agrave", 224},   {"aacute", 225},
    {"acirc", 226},    {"atilde", 227},  {"auml", 228},    {"aring", 229},    {"aelig", 230},
    {"ccedil", 231},   {"egrave", 232},  {"eacute", 233},  {"ecirc", 234},    {"euml", 235},
    {"igrave", 236},   {"iacute", 237},  {"icirc", 238},   {"iuml", 239},     {"eth", 240},
    {"ntilde", 241},   {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},    {"otilde", 245},
    {"ouml", 246},     {"divide", 247},  {"oslash", 248},  {"ugrave", 249},   {"uacute", 250},
    {"ucirc", 251},    {"uuml", 252},    {"yacute", 253},  {"thorn", 254},    {"yuml", 255},
    {"fnof", 402},     {"Alpha", 913},   {"Beta", 914},    {"Gamma", 915},    {"Delta", 916},
    {"Epsilon", 917},  {"Zeta", 918},    {"Eta", 919},     {"Theta", 920},    {"Iota", 921},
    {"Kappa", 922},    {"Lambda", 923},  {"Mu", 924},      {"Nu", 925},       {"Xi", 926},
    {"Omicron", 927},  {"Pi", 928},      {"Rho", 929},     {"Sigma", 931},    {"Tau", 932},
    {"Upsilon", 933},  {"Phi", 934},     {"Chi", 935},     {"Psi", 936},      {"Omega", 937},
    {"alpha", 945},    {"beta", 946},    {"gamma", 947},   {"delta", 948},    {"epsilon", 949},
    {"zeta", 950},     {"eta", 951},     {"theta", 952},   {"iota", 953},     {"kappa", 954},
    {"lambda", 955},   {"mu", 956},      {"nu", 957},      {"xi", 958},       {"omicron", 959},
    {"pi", 960},       {"rho", 961},     {"sigmaf", 962},  {"sigma", 963},    {"tau", 964},
    {"upsilon", 965},  {"phi", 966},     {"chi", 967},     {"psi", 968},      {"omega", 969},
    {"thetasym", 977}, {"upsih", 978},   {"piv", 982},     {"bull", 8226},    {"hellip", 8230},
    {"prime", 8242},   {"Prime", 8243},  {"oline", 8254},  {"frasl", 8260},   {"weierp", 8472},
    {"image", 8465},   {"real", 8476},   {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},
    {"uarr", 8593},    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},    {"crarr", 8629},
    {"lArr", 8656},    {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},
    {"forall", 8704},  {"part", 8706},   {"exist", 8707},  {"empty", 8709},   {"nabla", 8711},
    {"isin", 8712},    {"notin", 8713},  {"ni", 8715},     {"prod", 8719},    {"sum", 8721},
    {"minus", 8722},   {"lowast", 8727}, {"radic", 8730},  {"prop", 8733},    {"infin", 8734},
    {"ang", 8736},     {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},
    {"int", 8747},     {"there4", 8756}, {"sim", 8764},    {"cong", 8773},    {"asymp", 8776},
    {"ne", 8800},      {"equiv", 8801},  {"le", 8804},     {"ge", 8805},      {"sub", 8834},
    {"sup", 8835},     {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},    {"oplus", 8853},
    {"otimes", 8855},  {"perp", 8869},   {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},
    {"lfloor", 8970},  {"rfloor", 8971}, {"lang", 0x27E8}, {"rang", 0x27E9},  {"loz", 9674},
    {"spades", 9824},  {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},   {"quot", 34},
    {"amp", 38},       {"lt", 60},       {"gt", 62},       {"apos", 39},      {"OElig", 338},
    {"oelig", 339},    {"Scaron", 352},  {"scaron", 353},  {"Yuml", 376},     {"circ", 710},
    {"tilde", 732},    {"ensp", 8194},   {"emsp", 8195},   {"thinsp", 8201},  {"ndash", 8211},
    {"mdash", 8212},   {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},   {"ldquo", 8220},
    {"rdquo", 8221},   {"bdquo", 8222},  {"dagger", 8224}, {"Dagger", 8225},  {"permil", 8240},
    {"lsaquo", 8249},  {"rsaquo", 8250}, {"euro", 8364},
};
// Fails the build when an entry is lost or added without changing the count.
static_assert(std::size(kNamedReferences) == 248);

constexpr char16_t kLineSeparator = 0x2028;
constexpr char32_t kReplacementCharacter = 0xFFFD;
// "#" and at most five decimal digits; "#x" and at most six hex digits.
constexpr qsizetype kLongestDecimalReference = 6;
constexpr qsizetype kLongestHexReference = 8;

const QString kLineSeparatorMarkup = QStringLiteral("<br />");

// Built on the first call; the language makes the initialisation of a local static happen once
// even when several threads arrive together. Keys are case-sensitive, which "alpha" and "Alpha"
// need.
const QHash<QString, QChar>& decodingTable() {
    static const QHash<QString, QChar> table = [] {
        QHash<QString, QChar> built;
        for (const auto& reference : kNamedReferences) {
            built.insert(QString::fromLatin1(reference.name), QChar(reference.character));
        }
        return built;
    }();
    return table;
}

const QHash<char16_t, QString>& encodingTable() {
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> built;
        for (const auto& reference : kNamedReferences) {
            built.insert(reference.character,
                         QLatin1Char('&') + QString::fromLatin1(reference.name) + QLatin1Char(';'));
        }
        // This is the one entry that writes markup instead of a reference. Decoding has no
        // counterpart for it, so a line separator does not come back from a round trip.
        built.insert(kLineSeparator, kLineSeparatorMarkup);
        return built;
    }();
    return table;
}

bool isHexDigit(QChar unit) {
    return (unit >= QLatin1Char('0') && unit <= QLatin1Char('9')) ||
           (unit >= QLatin1Char('a') && unit <= QLatin1Char('f')) ||
           (unit >= QLatin1Char('A') && unit <= QLatin1Char('F'));
}

// A code point for text: invalid ones (zero, negative, surrogates, beyond Unicode) become
// U+FFFD so decoded text never carries a NUL or a lone surrogate.
void appendCodePoint(QString& out, qint64 value) {
    const bool valid = value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    const char32_t codePoint = valid ? char32_t(value) : kReplacementCharacter;
    // A code point above U+FFFF is appended as two UTF-16 units, so the text may grow by more than
    // one.
    out += QString::fromUcs4(&codePoint, 1);
}

// The numeric reference `body` ("#65", "#x41") as a code point value; nothing when it is too
// long to be one, so it is left as written.
std::optional<qint64> numericReferenceValue(QStringView body) {
    // Expects `body` to start with "#". The lengths include the prefix, so "#x1F600" with its 7
    // units is accepted, and five decimal digits reach up to 99999.
    const bool hex =
        body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
    if (hex) {
        if (body.size() > kLongestHexReference) {
            return std::nullopt;
        }
        qint64 value = 0;
        for (const QChar unit : body.mid(2)) {
            if (!isHexDigit(unit)) {
                // Digits before the first other unit count: "#x41z" gives 65. Without any digit
                // the value stays 0, which appendCodePoint turns into U+FFFD.
                break;
            }
            value = value * 16 + QString(unit).toInt(nullptr, 16);
        }
        return value;
    }
    if (body.size() > kLongestDecimalReference) {
        return std::nullopt;
    }
    return KXNumberParsing::integerValue(body.mid(1));
}

} // namespace

// Copies the text between references and replaces each "&...;" in turn. In "a &lt; b" the "&" is
// at 2 and the ";" at 5, so the body is "lt", "<" is written and reading goes on at 6.
QString NSStringHTML::stringByReplacingHTMLEntities(const QString& text) {
    // Text without "&" is returned as it is, which saves building a copy.
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), at);
        if (amp < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, amp - at);
        const qsizetype bodyStart = amp + 1;
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), bodyStart);
        // An "&" at the very end or right before ";" has no body. It is written as it is, and
        // reading goes on behind it.
        if (bodyStart >= text.size() || semicolon == bodyStart) {
            out += QLatin1Char('&');
            at = bodyStart;
            continue;
        }
        // Without a semicolon in the rest no further reference can end, so the rest is copied in
        // one go.
        if (semicolon < 0) {
            out += QStringView(text).mid(amp);
            break;
        }
        const QStringView body = QStringView(text).mid(bodyStart, semicolon - bodyStart);
        // Reading goes on behind the semicolon and never looks at decoded text again, so
        // "&amp;lt;" becomes "&lt;" and not "<".
        at = semicolon + 1;
        if (body.startsWith(QLatin1Char('#'))) {
            if (const auto value = numericReferenceValue(body)) {
                appendCodePoint(out, *value);
                continue;
            }
        }
        // A numeric reference that was too long also gets here. No listed name starts with "#", so
        // it is not found and is copied unchanged, like an unknown name.
        const auto found = decodingTable().constFind(body.toString());
        if (found != decodingTable().constEnd()) {
            out += *found;
        } else {
            out += QStringView(text).mid(amp, at - amp);
        }
    }
    return out;
}

// Looks at each UTF-16 unit: a listed one becomes its name, an unlisted one above 255 a decimal
// reference, and the rest stays. "<é" gives "&lt;&eacute;" and U+4E2D gives "&#20013;". The "&" is
// listed too, so text that already holds references is encoded a second time.
QString NSStringHTML::stringByAddingHTMLEntities(const QString& text) {
    QString out;
    out.reserve(text.size());
    const auto& table = encodingTable();
    for (const QChar unit : text) {
        const auto found = table.constFind(unit.unicode());
        if (found != table.constEnd()) {
            out += *found;
        } else if (unit.unicode() > 255) {
            out += QStringLiteral("&#%1;").arg(unit.unicode());
        } else {
            out += unit;
        }
    }
    return out;
}

namespace {

// The blanks of KXCharacterSet::blanks(), tested without its table.
bool isNormalizedBlank(char16_t unit) {
    // The subtraction wraps in 16 bits, so one comparison tests both ends of the range from tab to
    // carriage return: U+000D gives 4 and passes, while U+0008 gives 65535 and fails.
    return unit == u' ' || char16_t(unit - u'\t') <= char16_t(u'\r' - u'\t') || unit == 0x85;
}

// Units looked at together by the white-space normalisation.
constexpr qsizetype kBlankBlock = 8;

// True when the `kBlankBlock` units at `units` stay as they are after a blank (`afterBlank`) or
// not: their blanks are single spaces. `lastIsBlank` tells whether the last of them is one.
bool blockKeepsBlanks(const char16_t* units, bool afterBlank, bool& lastIsBlank) {
#if defined(__SSE2__)
    // The load works at any address, which matters because blocks are counted from the start of
    // the text and not from an aligned position.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i spaces = _mm_cmpeq_epi16(block, _mm_set1_epi16(0x20));
    const __m128i nextLines = _mm_cmpeq_epi16(block, _mm_set1_epi16(0x85));
    // The same range test for eight units: after 9 is subtracted, taking off 4 with saturation
    // leaves zero just for 0 to 4. A tab and a carriage return give 0, U+000E gives 1, and smaller
    // units wrap to large values.
    const __m128i controls = _mm_cmpeq_epi16(
        _mm_subs_epu16(_mm_sub_epi16(block, _mm_set1_epi16(0x09)), _mm_set1_epi16(0x0D - 0x09)),
        _mm_setzero_si128());
    // Two bits per unit.
    const unsigned blanks =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(spaces, nextLines), controls)));
    const unsigned spaceBits = unsigned(_mm_movemask_epi8(spaces));
    // The mask has 16 bits, and the top one belongs to the last unit.
    lastIsBlank = (blanks >> 15) != 0;
    // Equal masks mean that each blank is a plain space. The shift by two lays each unit's bits
    // over the next unit, with `afterBlank` filling the gap at the first, so a common bit means
    // two blanks in a row. Spaces at units 2 and 3 give 0x00F0, shifted 0x03C0, and the overlap
    // 0x00C0 rejects the block.
    return blanks == spaceBits && (blanks & ((blanks << 2) | (afterBlank ? 3U : 0U))) == 0;
#else
    // Gives the same answers one unit at a time. The loop runs to the end even after a failure, so
    // that `lastIsBlank` describes the last unit.
    bool keeps = true;
    for (qsizetype i = 0; i < kBlankBlock; ++i) {
        const bool blank = isNormalizedBlank(units[i]);
        keeps = keeps && !(blank && (afterBlank || units[i] != u' '));
        afterBlank = blank;
    }
    lastIsBlank = afterBlank;
    return keeps;
#endif
}

} // namespace

// Turns each run of blanks into one space. Nothing is trimmed: blanks at the start or the end
// shrink to a single space but do not vanish.
QString NSStringHTML::stringByNormalizingWhitespace(const QString& text) {
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Most text has only single spaces between words: it is kept as it is, shared. The text is
    // looked at a block at a time up to the first block that changes.
    qsizetype first = 0;
    bool afterBlank = false;
    for (bool lastIsBlank = false;
         first + kBlankBlock <= size && blockKeepsBlanks(units + first, afterBlank, lastIsBlank);
         first += kBlankBlock) {
        // Taken over only for a block that stays, so on leaving the loop `afterBlank` still
        // describes the unit before `first`, as the writing below expects.
        afterBlank = lastIsBlank;
    }
    // Fewer than eight units are left, so they are checked singly. The check works on its own
    // copies, because `first` and `afterBlank` must keep their place in case the text has to be
    // rewritten.
    if (first + kBlankBlock > size) {
        qsizetype tail = first;
        bool tailAfterBlank = afterBlank;
        for (; tail < size; ++tail) {
            const bool blank = isNormalizedBlank(units[tail]);
            if (blank && (tailAfterBlank || units[tail] != u' ')) {
                break;
            }
            tailAfterBlank = blank;
        }
        // An empty text is not returned here; it passes through the code below, which copies
        // nothing and gives an empty string.
        if (tail == size && size > 0) {
            return text;
        }
    }
    // Written in place from the first changed block: the result is never longer than the text.
    // Blocks that stay are copied whole; in the others each unit is written without a branch,
    // and a blank after a blank is written over by the next unit.
    QString out(size, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(out.data());
    std::copy(units, units + first, start);
    char16_t* end = start + first;
    // Carries over whether the unit before the first changed block was a blank, so a run that
    // crosses the block border still gives one space.
    bool inRun = afterBlank;
    qsizetype i = first;
    for (bool lastIsBlank = false; i + kBlankBlock <= size; i += kBlankBlock) {
        if (blockKeepsBlanks(units + i, inRun, lastIsBlank)) {
            // The write position is never ahead of the read position, so a whole block fits into
            // the room that is left.
            std::copy(units + i, units + i + kBlankBlock, end);
            end += kBlankBlock;
            inRun = lastIsBlank;
            continue;
        }
        for (qsizetype j = i; j < i + kBlankBlock; ++j) {
            const char16_t unit = units[j];
            const bool blank = isNormalizedBlank(unit);
            *end = blank ? u' ' : unit;
            // The pointer moves by 1, or by 0 for a blank that follows a blank.
            end += !(blank && inRun);
            inRun = blank;
        }
    }
    // Handles the units behind the last full block in the same way. For "a", space, tab, space,
    // "b" the first space stays, the next two blanks are both written to position 2 without
    // advancing, and "b" lands there, giving "a b".
    for (; i < size; ++i) {
        const char16_t unit = units[i];
        const bool blank = isNormalizedBlank(unit);
        *end = blank ? u' ' : unit;
        end += !(blank && inRun);
        inRun = blank;
    }
    // Cuts off the unused room, including a surplus blank that no later unit has overwritten.
    out.truncate(end - start);
    return out;
}

// Empty text answers false before front() is reached, which needs at least one unit; the suffix
// test below does the same for back().
bool NSStringHTML::hasPrefixCharacterFromSet(const QString& text, const KXCharacterSet& set) {
    return !text.isEmpty() && set.contains(text.front());
}

bool NSStringHTML::hasSuffixCharacterFromSet(const QString& text, const KXCharacterSet& set) {
    return !text.isEmpty() && set.contains(text.back());
}

quint32 NSStringHTML::integerValueFromHex(const QString& text) {
    return KXNumberParsing::hexValue(text);
}

// Checks the characters and not the form of a number: "1.2.3" and empty text answer true, "-1"
// answers false. Digits of other scripts fail, since their UTF-8 bytes lie outside "0" to "9".
bool NSStringHTML::isNumeric(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char byte : utf8) {
        if (!((byte >= '0' && byte <= '9') || byte == '.')) {
            return false;
        }
    }
    return true;
}

float NSStringHTML::percentValue(const QString& text) {
    // "50%" gives 0.5. A text without a leading number counts as 1 and gives 0.01.
    return KXNumberParsing::leadingFloat(text).value_or(1.0f) / 100.0f;
}

QString NSStringHTML::guid() {
    // Version 4 bits from a generator each thread seeds once from the system's: asking the
    // system source for every link of a chapter cost more than the link itself.
    thread_local QRandomGenerator64 generator(QRandomGenerator::system()->generate64());
    std::array<quint64, 2> words{generator.generate64(), generator.generate64()};
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    // The layout of a random UUID fixes six bits: the upper half of byte 6 holds the version 4,
    // and the top two bits of byte 8 are 1 and 0. A byte 6 of 0x3A becomes 0x4A, and a byte 8 of
    // 0xFF becomes 0xBF; the other 122 bits stay random.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}
