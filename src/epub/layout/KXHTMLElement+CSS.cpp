// The CSS declarations of one element: font, text, paragraph, display, size and page-break
// properties, then the box (padding, borders, margins, floats), the page properties and the
// element's text block. The steps run in a fixed order: later ones read what earlier ones set.

#include "epub/layout/KXCoreTextFontCollection.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXHTMLElementStyleMemo.h"
#include "epub/layout/KXNumberParsing.h"
#include "epub/layout/KXStyleDeclarations.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/UIColorHTML.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The keyword font sizes as CSS scales them from "medium", the default text size.
const std::array<std::pair<QLatin1String, double>, 8> kFontSizeKeywords = {{
    {QLatin1String("xx-small"), 3.0 / 5},
    {QLatin1String("x-small"), 3.0 / 4},
    {QLatin1String("small"), 8.0 / 9},
    {QLatin1String("medium"), 1},
    {QLatin1String("large"), 6.0 / 5},
    {QLatin1String("x-large"), 3.0 / 2},
    {QLatin1String("xx-large"), 2},
    {QLatin1String("xxx-large"), 3},
}};
// The size of "medium" before the reader's textScale_; "x-large" gives 12 * 1.5 = 18 times that
// scale, whatever size the element had before.
constexpr double kMediumFontSize = 12;

// The factor of "larger" and "smaller". It is a float widened at use, so the result carries its
// rounding: 12 made larger is about 14.4000006, not exactly 14.4.
constexpr float kFontSizeStep = 1.2f;
// The least multiple a plain number in "line-height" can give: 1.5 becomes 2, while 2.5 stays.
constexpr double kMinimumLineHeightMultiple = 2.0;
constexpr double kPointsPerPixelRatio = 0.0625;
// The same for a size declared in pt: a resulting size of 18 gives 18 / 12 = 1.5.
constexpr double kPointRatioBase = 12;
// The comparison is strict, so a weight of 600 is not bold and 700 is.
constexpr int kBoldWeightAbove = 600;

const QString kCenterKeyword = QStringLiteral("center");
const QString kAutoKeyword = QStringLiteral("auto");

// The padding sides by their own declarations.
const std::array<std::pair<QString, int>, 4> kPaddingSides = {{
    {QStringLiteral("padding-left"), KXTextBlock::MarginLeft},
    {QStringLiteral("padding-top"), KXTextBlock::MarginTop},
    {QStringLiteral("padding-right"), KXTextBlock::MarginRight},
    {QStringLiteral("padding-bottom"), KXTextBlock::MarginBottom},
}};

// Border style words, tried in this order from the beginning of a word.
const std::array<std::pair<QLatin1String, int>, 6> kBorderStyleWords = {{
    {QLatin1String("none"), KXTextBlock::BorderNone},
    {QLatin1String("hidden"), KXTextBlock::BorderHidden},
    {QLatin1String("dotted"), KXTextBlock::BorderDotted},
    {QLatin1String("dashed"), KXTextBlock::BorderDashed},
    {QLatin1String("solid"), KXTextBlock::BorderSolid},
    {QLatin1String("double"), KXTextBlock::BorderDouble},
}};

// Matched whole against the lower-cased value, so a position written as two words with a space
// between them finds no entry.
const std::array<std::pair<QLatin1String, qint64>, 9> kBackgroundPositions = {{
    {QLatin1String("center"), 4},
    {QLatin1String("top"), 5},
    {QLatin1String("bottom"), 6},
    {QLatin1String("left"), 11},
    {QLatin1String("right"), 12},
    {QLatin1String("topleft"), 9},
    {QLatin1String("topright"), 10},
    {QLatin1String("bottomleft"), 11},
    {QLatin1String("bottomright"), 12},
}};

// The words of a value between runs of ASCII white space (space, tab, line feed, vertical tab,
// form feed, carriage return). Most values are empty or one word: no expression is run.
QStringList splitAtWhiteSpace(const QString& value) {
    // The range from tab to carriage return takes in line feed, vertical tab and form feed, which
    // lie between them.
    const auto isWhiteSpace = [](QChar c) {
        const char16_t unit = c.unicode();
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    };
    QStringList words;
    const qsizetype length = value.size();
    for (qsizetype i = 0; i < length;) {
        while (i < length && isWhiteSpace(value.at(i))) {
            ++i;
        }
        const qsizetype start = i;
        while (i < length && !isWhiteSpace(value.at(i))) {
            ++i;
        }
        if (i > start) {
            // A value that is one word without surrounding blanks is appended as it is, which
            // shares its data instead of copying a slice.
            words.append(start == 0 && i == length ? value : value.mid(start, i - start));
        }
    }
    return words;
}

// Matches the beginning of the word without regard to case. "none" and a word that is no style
// give the same code, so callers that must tell them apart use beginsWithStyleWord().
int borderStyleValueWithCSSString(const QString& word) {
    const QString lower = word.toLower();
    for (const auto& [keyword, code] : kBorderStyleWords) {
        if (lower.startsWith(keyword)) {
            return code;
        }
    }
    return KXTextBlock::BorderNone;
}

// The words of a "border" shorthand by kind; the last word of a kind wins.
KXHTMLElementStyleMemo::BorderWords sortBorderWords(const QString& border) {
    // The kinds may come in any order: "solid 2px #333" gives width "2px", style "solid" and
    // colour "#333". A word that is neither a length nor a visible style is kept as the colour,
    // and whether it can be read as one is decided later by colorOf(). A kind without a word stays
    // empty, which applyBoxProperties() takes as not given.
    KXHTMLElementStyleMemo::BorderWords words;
    for (const QString& word : splitAtWhiteSpace(border)) {
        if (NSStringCSS::isCSSLengthValue(word)) {
            words.width = word;
        } else if (borderStyleValueWithCSSString(word) != KXTextBlock::BorderNone) {
            words.style = word;
        } else {
            words.color = word;
        }
    }
    return words;
}

// The parts of a value between single spaces, empty ones included ("1px  2px" has three).
QStringList splitAtSpaces(const QString& value) {
    // Because empty parts are kept, a doubled space raises the count that decides how the sides
    // are spread.
    return value.split(QLatin1Char(' '));
}

// The words of a value that are CSS lengths.
QStringList lengthWords(const QString& value) {
    // Words that are no lengths are dropped before the sides are counted, so they do not shift the
    // remaining widths to other sides.
    QStringList lengths;
    for (const QString& word : splitAtWhiteSpace(value)) {
        if (NSStringCSS::isCSSLengthValue(word)) {
            lengths.append(word);
        }
    }
    return lengths;
}

// The border style code of each word of a value.
QList<double> borderStyleCodes(const QString& value) {
    // The codes are doubles, though they are whole numbers, so that they spread and turn into
    // insets by the same helpers as the widths.
    QList<double> codes;
    for (const QString& word : splitAtWhiteSpace(value)) {
        codes.append(borderStyleValueWithCSSString(word));
    }
    return codes;
}

// Finds the width among the words of a single side's border; plain numbers are tested separately
// by the caller.
bool endsWithLengthUnit(const QString& word) {
    return word.endsWith(QLatin1String("px")) || word.endsWith(QLatin1String("pt")) ||
           word.endsWith(QLatin1String("em"));
}

// Unlike a test of the style code, this also accepts "none", so that a side's explicit "none" is
// picked as its style word.
bool beginsWithStyleWord(const QString& word) {
    const QString lower = word.toLower();
    return std::any_of(kBorderStyleWords.begin(), kBorderStyleWords.end(),
                       [&lower](const auto& entry) { return lower.startsWith(entry.first); });
}

// Four side values (top, left, bottom, right) spread from one to four CSS values given in the
// CSS order (top, right, bottom, left); any other count gives nothing.
template <class T>
std::optional<std::array<T, 4>> spreadSides(const QList<T>& values) {
    // The order changes from CSS to that of the insets: the four values 1 2 3 4 (top, right,
    // bottom, left) come out as 1, 4, 3, 2 (top, left, bottom, right). With three values the
    // second serves both left and right. The KXTextBlock margin constants index these arrays, so
    // the order here and those constants must stay in step.
    switch (values.size()) {
    case 1:
        return std::array<T, 4>{values[0], values[0], values[0], values[0]};
    case 2:
        return std::array<T, 4>{values[0], values[1], values[0], values[1]};
    case 3:
        return std::array<T, 4>{values[0], values[1], values[2], values[1]};
    case 4:
        return std::array<T, 4>{values[0], values[3], values[2], values[1]};
    default:
        return std::nullopt;
    }
}

// Expects the order that spreadSides() produces, not the CSS order; passing raw CSS values would
// swap left and right.
platform::EdgeInsets insetsOf(const std::array<double, 4>& sides) {
    return {sides[0], sides[1], sides[2], sides[3]};
}

} // namespace

// The working values of one applyStyleDictionary call.
struct KXHTMLElement::StyleState {
    // How much this element's own "font-size" scaled the text. It stays 1 unless that value ends
    // in em, pt or px, so keywords and percentages leave em lengths undivided.
    double fontSizeRatio = 1;
    // An em length measured against the size before this element's own "font-size". A ratio of
    // 0 (a font size of 0em) or one out of range leaves the length as it is rather than
    // turning it into an infinite spacing.
    double perRatio(double value, const QString& text) const {
        // With a ratio of 2, a "1em" that resolved to 24 comes back as 12. Lengths in other units
        // pass through unchanged.
        const bool usable = fontSizeRatio != 0 && std::isfinite(fontSizeRatio);
        return usable && text.endsWith(QLatin1String("em")) ? value / fontSizeRatio : value;
    }
    // Raised by any step that finds something a plain paragraph cannot show; buildTextBlock()
    // makes no box without it, except that it raises it itself for table cells.
    bool needsBox = false;
    // The "margin" shorthand: top, left, bottom, right; null without a shorthand.
    std::array<QString, 4> shorthandMargins;
    // Kept beside the paragraph style's first-line indent, which already has the head indent
    // added: buildTextBlock() needs the bare value to recognise a hanging, negative indent.
    double textIndent = 0;
    // Box values, top, left, bottom, right.
    std::array<double, 4> padding{};
    // Widths, styles and colours go to the box together; a side whose width stays 0 needs neither
    // of the others.
    std::array<double, 4> borderWidths{};
    std::array<double, 4> borderStyles{};
    std::array<QColor, 4> borderColors;
    // The side margins stay text until the box is built, because "auto" and percentages must still
    // be recognisable there and cannot be turned into points yet.
    QString leftMarginText;
    QString rightMarginText;
};

namespace {

// A colour value: "#rrggbb" and "#rgb" are read here without making strings on the way, the
// same components as the full reader gives; anything else goes to the full reader.
std::optional<QColor> colorOf(const QString& text) {
    // Gives -1 for a character that is no hexadecimal digit, which makes the caller drop the quick
    // reading.
    const auto digit = [](char16_t unit) -> int {
        if (unit >= u'0' && unit <= u'9') {
            return unit - u'0';
        }
        if (unit >= u'a' && unit <= u'f') {
            return unit - u'a' + 10;
        }
        if (unit >= u'A' && unit <= u'F') {
            return unit - u'A' + 10;
        }
        return -1;
    };
    // For an empty text this is -1, so the length test below fails before front() is called on
    // nothing.
    const qsizetype digits = text.size() - 1;
    if ((digits == 6 || digits == 3) && text.front() == QLatin1Char('#')) {
        const qsizetype width = digits / 3;
        // One digit per part runs from 0 to 15 and two run from 0 to 255, so dividing by the
        // largest value puts both on the same scale: "#f80" and "#ff8800" both give 1, 8 / 15 =
        // 136 / 255 = 0.533 and 0.
        const double divisor = width == 1 ? 15.0 : 255.0;
        std::array<float, 3> components{};
        bool plain = true;
        for (qsizetype part = 0; part < 3 && plain; ++part) {
            int value = 0;
            for (qsizetype i = 0; i < width; ++i) {
                const int d = digit(text.at(1 + part * width + i).unicode());
                plain = plain && d >= 0;
                value = value * 16 + d;
            }
            components[std::size_t(part)] = float(value / divisor);
        }
        // Components worked out from a bad digit are thrown away here; the full reader gets the
        // untouched text instead.
        if (plain) {
            return QColor::fromRgbF(components[0], components[1], components[2], 1.0f);
        }
    }
    return UIColorHTML::colorWithHTMLName(text);
}

QString valueOf(const KXStyleDeclarations& styles, const QString& key) {
    return styles.text(key);
}

bool declares(const KXStyleDeclarations& styles, const QString& key) {
    return styles.contains(key);
}

} // namespace

// Applies the declarations to the element. Font size and colour come first because shadows, line
// heights and em lengths count from them; line height precedes the forced spacing that is derived
// from it; the box step can still turn a float into a block, so page properties and the text block
// wait for it. Values that no declaration touches mostly keep what the element already had, which
// is how inherited settings survive.
void KXHTMLElement::applyStyleDictionary(const QVariantMap& declarations,
                                         bool forceAdjustParaSpacing) {
    // A cell is made a cell (display and box) by its tag, with or without rules of its own.
    const bool isCell =
        (tagName_ == QLatin1String("td") || tagName_ == QLatin1String("th")) && !strayTablePart_;
    // Without declarations an ordinary element keeps its state untouched, including styles_ from
    // an earlier call. Cells and stray table parts go on, because their display is settled below
    // from the element itself.
    if (declarations.isEmpty() && !isCell && !strayTablePart_) {
        return;
    }
    styles_ = declarations;
    const KXStyleDeclarations styles(declarations);
    if (!paragraphStyle_) {
        paragraphStyle_ = KXCoreTextParagraphStyle::defaultParagraphStyle();
    }

    // 1 and 2.
    beforeContent_ = declares(styles, QStringLiteral("before:content"))
                         ? NSStringCSS::stringByDecodingCSSContentAttribute(
                               valueOf(styles, QStringLiteral("before:content")))
                         : QString();
    // Lives for this call only and carries results from step to step; what must outlast the call
    // is written to members or to the paragraph style.
    StyleState state;

    applyFontProperties(styles, state);
    applyTextProperties(styles, state);
    applyParagraphSpacing(styles, state, forceAdjustParaSpacing);
    applyLayoutProperties(styles, state);
    applyBoxProperties(styles, state);
    // Tested after the box step, so a floated inline element, which has just become a block, gets
    // its page properties too.
    if (displayStyle_ == DisplayBlock) {
        applyPageProperties(styles);
    }
    buildTextBlock(state);
}

// Steps 3 to 10: font size, colours, float and clear, family, style and weight.
void KXHTMLElement::applyFontProperties(const KXStyleDeclarations& styles, StyleState& state) {
    KXCoreTextFontDescriptor& font = mutableFontDescriptor();
    if (declares(styles, QStringLiteral("font-size"))) {
        QString value = valueOf(styles, QStringLiteral("font-size"));
        // Looked up before the branches so that the found entry can supply the factor; this
        // comparison ignores case.
        const auto keyword = std::find_if(
            kFontSizeKeywords.begin(), kFontSizeKeywords.end(), [&value](const auto& entry) {
                return value.compare(entry.first, Qt::CaseInsensitive) == 0;
            });
        if (value == QLatin1String("smaller")) {
            font.setPointSize(font.pointSize() / double(kFontSizeStep));
        } else if (value == QLatin1String("larger")) {
            font.setPointSize(font.pointSize() * double(kFontSizeStep));
        } else if (keyword != kFontSizeKeywords.end()) {
            font.setPointSize(kMediumFontSize * keyword->second * textScale_);
        } else if (value == QLatin1String("inherit")) {
            // Without a parent, or with one that has no font descriptor, the size stays as it was.
            if (parent_ && parent_->fontDescriptor_) {
                font.setPointSize(parent_->fontDescriptor_->pointSize());
            }
        } else {
            if (value.endsWith(QLatin1String("rem"))) {
                // From here on a rem counts as an em, both for the resolved length and for the
                // ratio below.
                value.replace(QLatin1String("rem"), QLatin1String("em"));
            }
            font.setPointSize(resolveLength(value));
            // The ratio is recorded after the size is set, since the pt and px branches read the
            // new size. An em value is its own ratio: "1.5em" gives 1.5.
            if (NSStringCSS::isCSSLengthValue(value) && value.endsWith(QLatin1String("em"))) {
                state.fontSizeRatio = KXNumberParsing::floatValue(value);
            } else if (value.endsWith(QLatin1String("pt"))) {
                state.fontSizeRatio = font.pointSize() / kPointRatioBase;
            } else if (value.endsWith(QLatin1String("px"))) {
                state.fontSizeRatio = font.pointSize() * kPointsPerPixelRatio;
            }
        }
    }

    // Set before the shadows are read in applyTextProperties(), which pass the text colour on for
    // them to use.
    if (declares(styles, QStringLiteral("color"))) {
        setTextColor(styleMemo().color(valueOf(styles, QStringLiteral("color")), colorOf));
    }
    if (declares(styles, QStringLiteral("background-color"))) {
        // For an element that gets a box, buildTextBlock() hands this colour over to the box and
        // clears it here.
        backgroundColor_ =
            styleMemo().color(valueOf(styles, QStringLiteral("background-color")), colorOf);
    }

    // A value other than these three, or no declaration, leaves the float as it was. The result
    // matters well beyond this step: it exempts the element from forced spacing, turns it into a
    // block and lets its box nest deeper than others.
    const QString floatValue = valueOf(styles, QStringLiteral("float"));
    if (floatValue == QLatin1String("left")) {
        floatStyle_ = FloatLeft;
    } else if (floatValue == QLatin1String("right")) {
        floatStyle_ = FloatRight;
    } else if (floatValue == QLatin1String("none")) {
        floatStyle_ = FloatNone;
    }
    const QString clearValue = valueOf(styles, QStringLiteral("clear"));
    if (clearValue == QLatin1String("both")) {
        clear_ = ClearBoth;
    } else if (clearValue == QLatin1String("left")) {
        clear_ = ClearLeft;
    } else if (clearValue == QLatin1String("right")) {
        clear_ = ClearRight;
    }

    if (declares(styles, QStringLiteral("font-family"))) {
        // The collection picks from the whole list and reports two things separately. The family
        // may come back empty, and then the current one stays; the monospace trait is switched on
        // here but not off.
        const auto chosen =
            KXCoreTextFontCollection::availableFontsCollection().fontFamilyForCSSFontFamilyList(
                valueOf(styles, QStringLiteral("font-family")));
        if (chosen.monospace) {
            font.setMonospaceTrait(true);
        }
        if (!chosen.family.isEmpty()) {
            font.setFontFamily(chosen.family);
        }
    }

    const QString fontStyle = valueOf(styles, QStringLiteral("font-style")).toLower();
    if (fontStyle == QLatin1String("normal")) {
        // Slant is a single trait, so "oblique" is shown as italic. Other words leave the trait as
        // inherited.
        font.setItalicTrait(false);
    } else if (fontStyle == QLatin1String("italic") || fontStyle == QLatin1String("oblique")) {
        font.setItalicTrait(true);
    }

    if (declares(styles, QStringLiteral("font-weight"))) {
        const QString weight = valueOf(styles, QStringLiteral("font-weight")).toLower();
        if (weight == QLatin1String("normal") || weight == QLatin1String("lighter")) {
            font.setBoldTrait(false);
        } else if (weight == QLatin1String("bold") || weight == QLatin1String("bolder")) {
            font.setBoldTrait(true);
        } else {
            // Numbers have no relative meaning here: each is compared with the fixed limit,
            // whatever the weight of the surrounding text.
            font.setBoldTrait(KXNumberParsing::integerValue(weight) > kBoldWeightAbove);
        }
    }
}

// Steps 11 to 15: decoration, alignment, sub- and superscript, shadows, line height.
void KXHTMLElement::applyTextProperties(const KXStyleDeclarations& styles, StyleState& state) {
    const QString decoration = valueOf(styles, QStringLiteral("text-decoration")).toLower();
    if (decoration == QLatin1String("underline")) {
        // Underline and strike-through are separate settings: switching one on leaves the other as
        // it was, and "none" clears both.
        underlineStyle_ = 1;
    } else if (decoration == QLatin1String("line-through")) {
        strikeOut_ = true;
    } else if (decoration == QLatin1String("none")) {
        underlineStyle_ = 0;
        strikeOut_ = false;
    }

    // "left" justifies: books are set justified unless they centre or right-align.
    const QString align = valueOf(styles, QStringLiteral("text-align")).toLower();
    if (align == QLatin1String("left") || align == QLatin1String("justify")) {
        // The alignment chosen here is not final. applyLayoutProperties() replaces justified by
        // natural for preformatted text, and gives an inline element the alignment of its parent.
        paragraphStyle_->setAlignment(platform::ParagraphAlignment::Justified);
    } else if (align == QLatin1String("right")) {
        paragraphStyle_->setAlignment(platform::ParagraphAlignment::Right);
    } else if (align == kCenterKeyword) {
        paragraphStyle_->setAlignment(platform::ParagraphAlignment::Center);
    }

    const QString verticalAlign = valueOf(styles, QStringLiteral("vertical-align")).toLower();
    // The same property is read again in applyLayoutProperties() for the placement of attachments;
    // "baseline" resets both, the other words touch one or the other.
    if (verticalAlign == QLatin1String("sub")) {
        superscriptStyle_ = -1;
    } else if (verticalAlign == QLatin1String("super")) {
        superscriptStyle_ = 1;
    } else if (verticalAlign == QLatin1String("baseline")) {
        superscriptStyle_ = 0;
    }

    if (declares(styles, QStringLiteral("text-shadow"))) {
        // Em offsets in a shadow need the final text size, and a shadow may fall back on the text
        // colour, so this has to follow applyFontProperties().
        shadows_ = NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(
            valueOf(styles, QStringLiteral("text-shadow")), currentPointSize(),
            textColor_.value_or(QColor()));
    }

    if (declares(styles, QStringLiteral("line-height"))) {
        const QString lineHeight = valueOf(styles, QStringLiteral("line-height")).toLower();
        if (lineHeight == QLatin1String("normal")) {
            // Zero in all three removes the limits that an inherited style may have brought along.
            paragraphStyle_->setLineHeightMultiple(0);
            paragraphStyle_->setMinimumLineHeight(0);
            paragraphStyle_->setMaximumLineHeight(0);
        } else if (lineHeight == QLatin1String("inherit")) {
        } else if (NSStringHTML::isNumeric(lineHeight)) {
            // A plain number sets the multiple and leaves the minimum and maximum heights alone.
            paragraphStyle_->setLineHeightMultiple(std::max(
                double(KXNumberParsing::floatValue(lineHeight)), kMinimumLineHeightMultiple));
        } else {
            double height = state.perRatio(resolveLength(lineHeight), lineHeight);
            // A height smaller than the text is taken as space on top of it: at a text size of 16,
            // a resolved 10 becomes 26, while 20 stays 20.
            if (height < currentPointSize()) {
                height += currentPointSize();
            }
            // Equal minimum and maximum fix the height of every line. The maximum is also what the
            // forced paragraph spacing is worked out from.
            paragraphStyle_->setMinimumLineHeight(height);
            paragraphStyle_->setMaximumLineHeight(height);
        }
    }
}

// Steps 16 to 18: vertical margins, forced spacing, first-line indent.
void KXHTMLElement::applyParagraphSpacing(const KXStyleDeclarations& styles, StyleState& state,
                                          bool force) {
    const QString shorthand = valueOf(styles, QStringLiteral("margin"));
    if (!shorthand.isEmpty()) {
        // Words past the fourth are cut off, so spreadSides() gets a count it can spread. Without
        // a shorthand the four texts stay null, and the lookup below relies on that to tell "not
        // given" from a given value.
        const QStringList parts =
            styleMemo()
                .words(KXHTMLElementStyleMemo::Split::Margin, shorthand, splitAtWhiteSpace)
                .mid(0, 4);
        if (const auto sides = spreadSides(parts)) {
            state.shorthandMargins = *sides;
        }
    }
    // Finds one vertical margin: the side's own declaration first, then the shorthand, then the
    // "-webkit-" key. For "margin: 1em" with "margin-top: 3px" the top gets 3px and the bottom
    // 1em. With none of them it returns nothing, and the spacing already in the paragraph style
    // stays.
    const auto spacing = [&](const QString& key, const QString& shorthandText,
                             const QString& webkitKey) -> std::optional<double> {
        QString text;
        if (declares(styles, key) || !shorthandText.isNull()) {
            text = valueOf(styles, key);
            if (text.isEmpty()) {
                text = shorthandText;
            }
        } else if (declares(styles, webkitKey)) {
            text = valueOf(styles, webkitKey);
        } else {
            return std::nullopt;
        }
        // Paragraph spacing is never negative here: a margin that would pull paragraphs together
        // counts as 0.
        return std::max(state.perRatio(resolveLength(text), text), 0.0);
    };
    if (const auto after = spacing(QStringLiteral("margin-bottom"),
                                   state.shorthandMargins[KXTextBlock::MarginBottom],
                                   QStringLiteral("-webkit-margin-after"))) {
        // The spacing sits in the paragraph style for now; if the element gets a box,
        // buildTextBlock() moves it to the box's margins.
        paragraphStyle_->setParagraphSpacing(*after);
    }
    if (const auto before =
            spacing(QStringLiteral("margin-top"), state.shorthandMargins[KXTextBlock::MarginTop],
                    QStringLiteral("-webkit-margin-before"))) {
        paragraphStyle_->setParagraphSpacingBefore(*before);
    }

    // Raises both spacings to the part of the line height that exceeds the text. With a maximum
    // line height of 24 and a text size of 16 the least spacing is 8: a margin of 5 becomes 8 and
    // one of 12 stays. Without a maximum (0) the least is negative and raises no spacing that is 0
    // or more. Floats, headings and elements with an attachment keep their own spacing.
    if (force && floatStyle_ != FloatLeft && floatStyle_ != FloatRight && headerLevel_ == 0 &&
        !textAttachment_) {
        const double least = paragraphStyle_->maximumLineHeight() - currentPointSize();
        if (paragraphStyle_->paragraphSpacingBefore() < least) {
            paragraphStyle_->setParagraphSpacingBefore(least);
        }
        if (paragraphStyle_->paragraphSpacing() < least) {
            paragraphStyle_->setParagraphSpacing(least);
        }
    }

    if (paragraphStyle_->alignment() == platform::ParagraphAlignment::Center) {
        // An indent would push a centred first line off the middle, so a declared one is ignored
        // and the first line starts where the others do.
        paragraphStyle_->setFirstLineHeadIndent(paragraphStyle_->headIndent());
        state.textIndent = 0;
    } else if (declares(styles, QStringLiteral("text-indent"))) {
        const QString indent = valueOf(styles, QStringLiteral("text-indent"));
        const double value = state.perRatio(resolveLength(indent), indent);
        // The indent counts from where the other lines start (inside a definition or a list
        // item they start further in).
        paragraphStyle_->setFirstLineHeadIndent(paragraphStyle_->headIndent() + value);
        // Stored without the head indent: with other lines at 20 and an indent of 32, the first
        // line starts at 52 and this holds 32.
        state.textIndent = value;
    }
}

// Steps 19 to 28: small caps, sizes, white space, display, page breaks, list indent.
void KXHTMLElement::applyLayoutProperties(const KXStyleDeclarations& styles, StyleState& state) {
    if (declares(styles, QStringLiteral("font-variant"))) {
        const QString variant = valueOf(styles, QStringLiteral("font-variant")).toLower();
        // A declared word that is not listed falls back to normal here, but to inherit for
        // "text-transform" below.
        fontVariant_ = variant == QLatin1String("small-caps") ? SmallCaps
                       : variant == QLatin1String("inherit")  ? FontVariantInherit
                                                              : FontVariantNormal;
    }

    if (declares(styles, QStringLiteral("text-transform"))) {
        const QString transform = valueOf(styles, QStringLiteral("text-transform")).toLower();
        textTransform_ = transform == QLatin1String("uppercase")    ? TextTransformUppercase
                         : transform == QLatin1String("lowercase")  ? TextTransformLowercase
                         : transform == QLatin1String("capitalize") ? TextTransformCapitalize
                         : transform == QLatin1String("none")       ? TextTransformNone
                                                                    : TextTransformInherit;
    }

    // The text is passed on whether or not a width is declared, and the height likewise. The two
    // limits below get a value only when declared, so an unset limit can be told from a set one.
    // buildTextBlock() copies the three widths to the box.
    setSizeInfo(styles.text(QStringLiteral("width")), widthInfo_);
    if (declares(styles, QStringLiteral("max-width"))) {
        if (!maxWidthInfo_) {
            maxWidthInfo_.emplace();
        }
        setSizeInfo(valueOf(styles, QStringLiteral("max-width")), *maxWidthInfo_);
    }
    if (declares(styles, QStringLiteral("min-width"))) {
        if (!minWidthInfo_) {
            minWidthInfo_.emplace();
        }
        setSizeInfo(valueOf(styles, QStringLiteral("min-width")), *minWidthInfo_);
    }
    setSizeInfo(styles.text(QStringLiteral("height")), heightInfo_);

    // White space is inherited: text inside a <code> of a <pre> keeps its line breaks too.
    if (declares(styles, QStringLiteral("white-space"))) {
        const QString whiteSpace = valueOf(styles, QStringLiteral("white-space")).toLower();
        if (whiteSpace != QLatin1String("inherit")) {
            // Covers "pre", "pre-wrap" and "pre-line" by their common beginning. Other values,
            // "normal" and "nowrap" among them, end the inherited line breaks.
            preserveNewlines_ = whiteSpace.startsWith(QLatin1String("pre"));
        }
    }
    // Preformatted text keeps its own spacing: stretching its wrapped lines to the margins
    // would pull code apart.
    if (preserveNewlines_ && paragraphStyle_ &&
        paragraphStyle_->alignment() == platform::ParagraphAlignment::Justified) {
        paragraphStyle_->setAlignment(platform::ParagraphAlignment::Natural);
    }

    // A value that is not listed leaves the display the element already had. The tests after it
    // come later on purpose: table tags and footnote links override what the declarations say.
    const QString display = valueOf(styles, QStringLiteral("display"));
    if (display == QLatin1String("none")) {
        displayStyle_ = DisplayNone;
    } else if (display == QLatin1String("block")) {
        displayStyle_ = DisplayBlock;
    } else if (display == QLatin1String("inline")) {
        displayStyle_ = DisplayInline;
    } else if (display == QLatin1String("list-item")) {
        displayStyle_ = DisplayListItem;
    }
    // A header cell is a cell like any other; laid out inline it would run the header row's
    // text into the first data row.
    if (strayTablePart_) {
        // A stray part counts neither as cell nor as table, so it becomes an ordinary block,
        // unless it is hidden.
        if (displayStyle_ != DisplayNone) {
            displayStyle_ = DisplayBlock;
        }
    } else if (tagName_ == QLatin1String("td") || tagName_ == QLatin1String("th")) {
        displayStyle_ = DisplayTableCell;
    } else if (tagName_ == QLatin1String("table")) {
        displayStyle_ = DisplayTable;
    }
    if (isRXFootnoteLink_) {
        // Keeps the link within its line of text. A float declared on it still wins, because
        // applyBoxProperties() makes floats blocks afterwards.
        displayStyle_ = DisplayInline;
    }

    // An inline element sits in its parent's paragraph and never changes its alignment.
    if (displayStyle_ == DisplayInline && parent_ && parent_->paragraphStyle_) {
        // Runs once the display is final for this step; earlier the element could still have
        // become a block with an alignment of its own.
        paragraphStyle_->setAlignment(parent_->paragraphStyle_->alignment());
        if (tagName_ == QLatin1String("img")) {
            // An image in a line would otherwise bring its own multiple into the paragraph it
            // stands in.
            paragraphStyle_->setLineHeightMultiple(parent_->paragraphStyle_->lineHeightMultiple());
        }
    }

    if (valueOf(styles, QStringLiteral("page-break-after")) == QLatin1String("always")) {
        // Set here but not cleared, so a value other than "always" leaves an earlier setting in
        // force.
        pageBreakAfter_ = true;
    }

    const QString verticalAlign = valueOf(styles, QStringLiteral("vertical-align")).toLower();
    if (verticalAlign == QLatin1String("text-top")) {
        // These codes place an attachment, such as an image, within its line; they do not raise or
        // lower text as superscriptStyle_ does.
        textAttachmentAlignment_ = 1;
    } else if (verticalAlign == QLatin1String("middle")) {
        textAttachmentAlignment_ = 2;
    } else if (verticalAlign == QLatin1String("text-bottom")) {
        textAttachmentAlignment_ = 3;
    } else if (verticalAlign == QLatin1String("baseline")) {
        textAttachmentAlignment_ = 0;
    }

    if (declares(styles, QStringLiteral("-webkit-padding-start"))) {
        const QString start = valueOf(styles, QStringLiteral("-webkit-padding-start"));
        // A provisional list indent: a "padding" or "padding-left" declaration replaces it in
        // applyBoxProperties().
        paragraphStyle_->setListIndent(state.perRatio(resolveLength(start), start));
    }

    // Books rely on "auto" starting a new page and on "always" not doing so.
    if (valueOf(styles, QStringLiteral("page-break-before")) == kAutoKeyword) {
        pageBreakBefore_ = true;
        // The break travels with a box, so an otherwise plain paragraph is given one.
        state.needsBox = true;
    }

    // A background on a div has to fill an area and not just sit behind its text, hence the box.
    // For other elements a background alone asks for none.
    if ((tagName_ == QLatin1String("div") && backgroundColor_) || displayStyle_ == DisplayTable ||
        displayStyle_ == DisplayTableCell) {
        state.needsBox = true;
    }
}

// Steps 29 to 33: padding, borders, horizontal margins, floats.
void KXHTMLElement::applyBoxProperties(const KXStyleDeclarations& styles, StyleState& state) {
    if (declares(styles, QStringLiteral("padding"))) {
        const QString padding = valueOf(styles, QStringLiteral("padding"));
        QList<double> lengths;
        for (const QString& part :
             styleMemo().words(KXHTMLElementStyleMemo::Split::Padding, padding, splitAtSpaces)) {
            lengths.append(resolveLength(part));
        }
        // Two to four parts are spread over the sides. A single length takes the other way below
        // and fills all four with the same value.
        const auto sides =
            lengths.size() >= 2 && lengths.size() <= 4 ? spreadSides(lengths) : std::nullopt;
        state.padding = sides.value_or(std::array<double, 4>{});
        if (!sides) {
            state.padding.fill(resolveLength(padding));
        }
        // A side declared on its own wins over the shorthand, as margins do: style sheets
        // reset "padding: 0" for every element and then set "padding-left" for lists.
        for (const auto& [key, side] : kPaddingSides) {
            if (declares(styles, key)) {
                state.padding[side] = resolveLength(valueOf(styles, key));
            }
        }
        // Written even when the left padding is 0, so that a reset by "padding: 0" also clears an
        // indent set earlier.
        paragraphStyle_->setListIndent(state.padding[KXTextBlock::MarginLeft]);
        // Padding of 0 on every side is no reason for a box.
        if (state.padding[0] + state.padding[1] + state.padding[2] + state.padding[3] > 0) {
            state.needsBox = true;
        }
    } else {
        // Without the shorthand only declared sides are touched; the list indent therefore changes
        // only with "padding-left".
        for (const auto& [key, side] : kPaddingSides) {
            if (!declares(styles, key)) {
                continue;
            }
            state.padding[side] = resolveLength(valueOf(styles, key));
            if (side == KXTextBlock::MarginLeft) {
                paragraphStyle_->setListIndent(state.padding[side]);
            }
            if (state.padding[side] > 0) {
                state.needsBox = true;
            }
        }
    }

    // Border colour: "border-color", else the element's own "color", else black.
    std::optional<QColor> defaultColor;
    if (declares(styles, QStringLiteral("border-color"))) {
        defaultColor = styleMemo().color(valueOf(styles, QStringLiteral("border-color")), colorOf);
    } else if (declares(styles, QStringLiteral("color"))) {
        defaultColor = styleMemo().color(valueOf(styles, QStringLiteral("color")), colorOf);
    }
    // Each side starts with this colour; the "border" shorthand or a single side's declaration may
    // replace it below. A declared colour that cannot be read also ends up black.
    state.borderColors.fill(defaultColor.value_or(QColor(Qt::black)));

    QString widthText = valueOf(styles, QStringLiteral("border-width"));
    QString styleText = valueOf(styles, QStringLiteral("border-style"));
    QString colorText = valueOf(styles, QStringLiteral("border-color"));
    const QString border = valueOf(styles, QStringLiteral("border"));
    // Words of the shorthand replace the separate width, style and colour. The declarations are a
    // map sorted by key, so the order in which the sheet gave them is not available to decide
    // between them.
    if (!border.isEmpty()) {
        const KXHTMLElementStyleMemo::BorderWords words =
            styleMemo().borderWords(border, sortBorderWords);
        if (!words.width.isEmpty()) {
            widthText = words.width;
        }
        if (!words.style.isEmpty()) {
            styleText = words.style;
        }
        if (!words.color.isEmpty()) {
            colorText = words.color;
        }
        // Fills in what the shorthand leaves out. "2px #333" gets the style "solid"; "dashed" gets
        // a width of 1px, and "double" 3px, room for two strokes with a gap.
        if (!widthText.isEmpty() && styleText.isEmpty()) {
            styleText = QStringLiteral("solid");
        } else if (widthText.isEmpty()) {
            widthText = styleText == QLatin1String("double") ? QStringLiteral("3px")
                                                             : QStringLiteral("1px");
        }
        if (!colorText.isEmpty()) {
            if (const auto color = styleMemo().color(colorText, colorOf)) {
                state.borderColors.fill(*color);
            }
        }
    }

    // Borders common to the whole box need both a style and a width. Failing that, the sides are
    // read one by one, provided a border key exists at all: in the sorted map the first key not
    // before "border" shows this with a single lookup instead of a dozen.
    if (!styleText.isEmpty() && !widthText.isEmpty()) {
        // borderWidthsWithBorderWidthStyleStr: and borderStyleFromCSSString:.
        QList<double> widths;
        for (const QString& word : styleMemo().words(KXHTMLElementStyleMemo::Split::BorderWidths,
                                                     widthText, lengthWords)) {
            widths.append(resolveLength(word));
        }
        const auto widthSides = spreadSides(widths).value_or(std::array<double, 4>{});
        // With every width 0 the box is not requested and widths and styles keep their zeros.
        if (widthSides[0] + widthSides[1] + widthSides[2] + widthSides[3] > 0) {
            state.borderWidths = widthSides;
            const QList<double> codes = styleMemo().styleCodes(styleText, borderStyleCodes);
            state.borderStyles = spreadSides(codes).value_or(std::array<double, 4>{});
            state.needsBox = true;
        }
    } else if (const auto firstBorderKey = styles.map().lowerBound(QStringLiteral("border"));
               firstBorderKey != styles.map().cend() &&
               firstBorderKey.key().startsWith(QLatin1String("border"))) {
        // Sides are read only when some border is declared: most elements declare none.
        const std::array<std::pair<QLatin1String, int>, 4> sides = {{
            {QLatin1String("top"), KXTextBlock::MarginTop},
            {QLatin1String("bottom"), KXTextBlock::MarginBottom},
            {QLatin1String("left"), KXTextBlock::MarginLeft},
            {QLatin1String("right"), KXTextBlock::MarginRight},
        }};
        for (const auto& [name, side] : sides) {
            // Each side is put together from its own shorthand and the three longer keys, which
            // win when declared. "border-bottom: 2px dotted #888" gives a width of 2px, the style
            // dotted and the colour #888 for the bottom side, and the other three stay without a
            // border.
            const QString prefix = QStringLiteral("border-") + name;
            const QStringList words = splitAtWhiteSpace(valueOf(styles, prefix));
            // Returns the first word the test accepts, or a null string, so the words may stand in
            // any order.
            const auto firstWord = [&words](const auto& accept) {
                const auto found = std::find_if(words.begin(), words.end(), accept);
                return found == words.end() ? QString() : *found;
            };
            QString width = valueOf(styles, prefix + QStringLiteral("-width"));
            if (!declares(styles, prefix + QStringLiteral("-width"))) {
                width = firstWord([](const QString& word) {
                    return endsWithLengthUnit(word) || NSStringHTML::isNumeric(word);
                });
            }
            const double resolved = resolveLength(width);
            // Nothing would be drawn, so the side neither records a style nor asks for a box.
            if (resolved <= 0) {
                continue;
            }
            state.borderWidths[side] = resolved;
            QString color = valueOf(styles, prefix + QStringLiteral("-color"));
            if (!declares(styles, prefix + QStringLiteral("-color"))) {
                color = firstWord(
                    [](const QString& word) { return word.startsWith(QLatin1Char('#')); });
            }
            // If the colour cannot be read, the side keeps the one filled in above.
            if (const auto named = styleMemo().color(color, colorOf)) {
                state.borderColors[side] = *named;
            }
            QString style = valueOf(styles, prefix + QStringLiteral("-style"));
            if (!declares(styles, prefix + QStringLiteral("-style"))) {
                style = firstWord(beginsWithStyleWord);
            }
            state.borderStyles[side] = borderStyleValueWithCSSString(style);
            state.needsBox = true;
        }
    }

    // The side's own declaration wins over the shorthand, as for the vertical margins. Both texts
    // are kept for buildTextBlock().
    state.leftMarginText = valueOf(styles, QStringLiteral("margin-left"));
    if (state.leftMarginText.isEmpty()) {
        state.leftMarginText = state.shorthandMargins[KXTextBlock::MarginLeft];
    }
    state.rightMarginText = valueOf(styles, QStringLiteral("margin-right"));
    if (state.rightMarginText.isEmpty()) {
        state.rightMarginText = state.shorthandMargins[KXTextBlock::MarginRight];
    }
    const auto opensBox = [this](const QString& text) {
        // A negative side margin alone opens no box, nor do the vertical margins, which a plain
        // paragraph can carry as spacing. "auto" does, since centring is worked out on a box.
        return !text.isEmpty() && (text == kAutoKeyword || resolveLength(text) > 0);
    };
    if (opensBox(state.leftMarginText) || opensBox(state.rightMarginText)) {
        state.needsBox = true;
    }

    if (floatStyle_ == FloatLeft || floatStyle_ == FloatRight) {
        // A floated element is laid out as a block whatever its display was, as CSS has it. This
        // must come before the page properties and buildTextBlock(), which both test the display.
        displayStyle_ = DisplayBlock;
        state.needsBox = true;
    }
}

// Step 34: the "rx-" page properties of a block element.
void KXHTMLElement::applyPageProperties(const KXStyleDeclarations& styles) {
    if (valueOf(styles, QStringLiteral("rx-page-show-pageno")) == QLatin1String("hidden")) {
        // These flags are only ever raised here; a value other than "hidden" does not bring the
        // number or the title back.
        hidePageNo_ = true;
    }
    if (valueOf(styles, QStringLiteral("rx-page-show-title")) == QLatin1String("hidden")) {
        hidePageTitle_ = true;
    }
    const QString image = valueOf(styles, QStringLiteral("rx-background-img"));
    if (!image.isEmpty()) {
        pagebackgroundImg_ = image;
    }
    // Repeat, cap insets and position mean something only together with an image, which may also
    // have been set before this call.
    if (!pagebackgroundImg_.isEmpty()) {
        const QString repeat = valueOf(styles, QStringLiteral("rx-background-repeat")).toLower();
        if (!repeat.isEmpty()) {
            pageBackgroundRepeat_ = repeat == QLatin1String("repeat")     ? 1
                                    : repeat == QLatin1String("repeat-x") ? 2
                                    : repeat == QLatin1String("repeat-y") ? 3
                                                                          : 0;
        }
        const QString capInset = valueOf(styles, QStringLiteral("rx-background-capinset"));
        if (!capInset.isEmpty()) {
            // Four lengths in the CSS order (top, right, bottom, left) are reordered for the
            // insets: "1px 2px 3px 4px" gives top 1, left 4, bottom 3, right 2. With any other
            // number of parts, as a doubled space would cause, the insets stay as they are.
            const QStringList parts = capInset.split(QLatin1Char(' '));
            if (parts.size() == 4) {
                pageBackgroundImgCapInsets_ = {resolveLength(parts[0]), resolveLength(parts[3]),
                                               resolveLength(parts[2]), resolveLength(parts[1])};
            }
        }
        const QString position =
            valueOf(styles, QStringLiteral("rx-background-position")).toLower();
        if (!position.isEmpty()) {
            const auto mode =
                std::find_if(kBackgroundPositions.begin(), kBackgroundPositions.end(),
                             [&position](const auto& entry) { return position == entry.first; });
            // An unknown word resets the mode to 0 instead of keeping the earlier one.
            bgImgContentMode_ = mode == kBackgroundPositions.end() ? 0 : mode->second;
        }
    }
    const QString color = valueOf(styles, QStringLiteral("rx-page-background-color"));
    if (!color.isEmpty()) {
        pagebackgroundColor_ = styleMemo().color(color, colorOf);
    }
    if (pagebackgroundColor_ || !pagebackgroundImg_.isEmpty() || hidePageNo_ || hidePageTitle_) {
        // The range is set once any page property is present: settings on the body hold for the
        // chapter, those on another block for that element. Without one the range is not touched.
        pageBackgroundRange_ = tagName_ == QLatin1String("body") ? RangeChapter : RangeElement;
    }
}

// Step 35: the element's own box, or the right margin of an inline element's object.
void KXHTMLElement::buildTextBlock(StyleState& state) {
    // Other displays get no box. They leave through the branch below, which keeps the few margins
    // that still matter without one.
    const bool boxed = displayStyle_ == DisplayBlock || displayStyle_ == DisplayTable ||
                       displayStyle_ == DisplayTableCell;
    if (!boxed) {
        if (displayStyle_ == DisplayListItem) {
            const QString& margin = state.leftMarginText;
            if (!margin.isEmpty() && margin != kAutoKeyword && !margin.endsWith(QLatin1Char('%'))) {
                // A list item has no box to carry its margin, so the indent is kept as a number of
                // its own, never below 0. "auto" and percentages have no fixed length and are
                // passed over.
                listItemIndent_ = std::max(0.0, resolveLength(margin));
            }
        }
        if (displayStyle_ != DisplayNone && displayStyle_ != DisplayInline &&
            displayStyle_ != DisplayListItem) {
            return;
        }
        if (!state.rightMarginText.isEmpty() && state.rightMarginText != kAutoKeyword) {
            // The space to leave after the object, for instance between an inline image and the
            // text that follows it.
            inlineMarginRightPXValue_ = resolveLength(state.rightMarginText);
        }
        return;
    }
    // The frame lays out a row from the boxes of its cells: a cell without borders or
    // padding still needs its box, or the table's cells would run down the page one by one.
    if (displayStyle_ == DisplayTableCell) {
        state.needsBox = true;
    }
    // The body gets no box from its declarations, whatever margins or padding they give it.
    if (!state.needsBox || tagName_ == QLatin1String("body")) {
        return;
    }

    auto block = std::make_shared<KXTextBlock>();
    block->setFloatStyle(floatStyle_);
    block->setWidthInfo(widthInfo_);
    block->setMinWidthInfo(minWidthInfo_);
    block->setMaxWidthInfo(maxWidthInfo_);
    block->setPadding(insetsOf(state.padding));
    // The block paints the background, so the text does not paint it again.
    block->setBackgroundColor(backgroundColor_);
    backgroundColor_.reset();
    block->setBorder(insetsOf(state.borderWidths));
    block->setBorderColor(state.borderColors);
    block->setBorderStyle(insetsOf(state.borderStyles));

    // Turns one margin text into a size. A percentage is kept as a fraction, "50%" as 0.5, to be
    // settled once the width of an ancestor is known. An empty text leaves the box's own default,
    // which the steps below then deal with.
    const auto marginFromText = [this](const QString& text, KXSizeInfo& margin) {
        if (text.isEmpty()) {
            return;
        }
        if (text == kAutoKeyword) {
            margin.setIsAuto(true);
        } else if (text.endsWith(QLatin1Char('%'))) {
            margin = KXSizeInfo::percent(NSStringCSS::CSSpixelSize(text) / 100);
        } else {
            margin = KXSizeInfo::points(resolveLength(text));
        }
    };
    KXSizeInfo& left = block->margin(KXTextBlock::MarginLeft);
    KXSizeInfo& right = block->margin(KXTextBlock::MarginRight);
    marginFromText(state.leftMarginText, left);
    // With a left margin of 40 and an indent of -30 the box starts at 10, its first line stands at
    // the box edge and the other lines start 30 further in, at 40. The margin takes up the indent
    // because the first line cannot start left of its own box.
    if (state.textIndent < 0) {
        // The first line hangs out to the left by the indent.
        const double hang = -state.textIndent;
        paragraphStyle_->setHeadIndent(hang);
        left.setValue(left.value() - hang);
        paragraphStyle_->setFirstLineHeadIndent(0);
    }
    marginFromText(state.rightMarginText, right);
    // Two auto margins stay as they are, which lets a block be centred; a float is placed at a
    // side, so they become 0 for it. In the other cases a side without a declared margin is set to
    // 0 points.
    if (left.isAuto() && right.isAuto()) {
        if (floatStyle_ == FloatLeft || floatStyle_ == FloatRight) {
            left = KXSizeInfo::points(0);
            right = KXSizeInfo::points(0);
        }
    } else {
        if (state.leftMarginText.isEmpty()) {
            // This also undoes the subtraction made for a hanging indent: without a left margin to
            // take it from, the box starts at 0 and the later lines are moved in instead.
            left = KXSizeInfo::points(0);
        }
        if (state.rightMarginText.isEmpty()) {
            right = KXSizeInfo::points(0);
        }
    }

    // The vertical spacing moves from the paragraph to the box and is cleared behind it, otherwise
    // it would count twice. This has to come after applyParagraphSpacing(), which settles and
    // raises the values.
    if (paragraphStyle_->paragraphSpacing() >= 0) {
        block->margin(KXTextBlock::MarginBottom) =
            KXSizeInfo::points(paragraphStyle_->paragraphSpacing());
        paragraphStyle_->setParagraphSpacing(0);
    }
    if (paragraphStyle_->paragraphSpacingBefore() >= 0) {
        block->margin(KXTextBlock::MarginTop) =
            KXSizeInfo::points(paragraphStyle_->paragraphSpacingBefore());
        paragraphStyle_->setParagraphSpacingBefore(0);
    }

    // Outside tables boxes nest at most two deep; a third one is dropped, unless it floats:
    // without its box a float (a poem's line number in an indented line) is no float at all.
    QList<std::shared_ptr<KXTextBlock>> blocks = paragraphStyle_->textBlocks();
    const bool floating = floatStyle_ == FloatLeft || floatStyle_ == FloatRight;
    if (blocks.size() < 2 || tagName_ == QLatin1String("img") || insideTable_ || floating) {
        blocks.append(block);
        paragraphStyle_->setTextBlocks(blocks);
        // Raised only when the box is really added, so the flag and textBlock_ belong together.
        isNeedTextBlock_ = true;
        textBlock_ = block;
    } else if (const double inset =
                   (left.isAuto() || left.isPercent() ? 0.0 : left.value()) + block->padding().left;
               inset != 0) {
        // The dropped box still moves its text in by its left margin and padding, so that each
        // level of a deep list or contents steps in by its own margin.
        paragraphStyle_->setHeadIndent(std::max(0.0, paragraphStyle_->headIndent() + inset));
        paragraphStyle_->setFirstLineHeadIndent(
            std::max(0.0, paragraphStyle_->firstLineHeadIndent() + inset));
    }
}
