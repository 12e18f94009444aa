// The CSS declarations of an element: text and paragraph properties, box properties and text
// blocks, and the "rx-" page properties.

#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/UIColorHTML.h"
#include "platform/text/FontMatcher.h"
#include "tests/epub/layout/ElementTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kxhtmlelementstyletest {

namespace {

// Applies small dictionaries of CSS declarations to elements and checks the font, paragraph style,
// text block and page properties that come out. styled() copies the parent, so inherited values
// are there before the declarations are applied, and nested cases pass an earlier result as the
// next parent. It sets the tag name and the scale first, because the outcome depends on both.
// makeRoot() starts each tree with a font size and a scale, px() works out expected pixel lengths,
// and para() reads the paragraph style, in which some box properties end up too.
std::shared_ptr<KXHTMLElement> styled(const std::shared_ptr<KXHTMLElement>& parent,
                                      const QString& tag, const QVariantMap& styles,
                                      bool force = false) {
    auto child = parent->copy();
    child->setTagName(tag);
    child->setTextScale(parent->textScale());
    parent->addChild(child);
    child->applyStyleDictionary(styles, force);
    return child;
}

// The scale must be the one given to makeRoot(): px(2, 1.5) is 3 over the divisor. Point lengths
// in these tests are multiplied by the scale only.
double px(double value, double scale = 1) {
    return value * scale / NSStringCSS::pixelDivisor();
}

// Needs an element that has a paragraph style. The reference is good only as long as the element
// keeps that style.
const KXCoreTextParagraphStyle& para(const std::shared_ptr<KXHTMLElement>& element) {
    return *element->paragraphStyle();
}

} // namespace

TEST(KXHTMLElementText, FontSizeSetsTheRatioForEmLengths) {
    auto root = makeRoot(10, 1.5);
    // An em margin is the new font size divided by the size's ratio. With 2em on a 10 point parent
    // the size is 20, the ratio 2, and a 1em margin gives 10. 24pt becomes 36 at scale 1.5 with a
    // ratio of 2 x 1.5 = 3, so 3em gives 3 x 36 / 3 = 36. A percentage leaves the ratio at 1, so
    // 150% gives 15 for both. Point margins take the scale alone: 10pt is 15.
    const struct {
        const char* name;
        QVariantMap styles;
        double size;
        double spacingBefore;
    } cases[] = {
        {"2em, margin 1em", {{"font-size", "2em"}, {"margin-top", "1em"}}, 20, 10},
        {"2em, margin 10pt", {{"font-size", "2em"}, {"margin-top", "10pt"}}, 20, 15},
        {"1.5rem as 1.5em", {{"font-size", "1.5rem"}, {"margin-top", "1em"}}, 15, 10},
        {"24pt ratio 2 x scale", {{"font-size", "24pt"}, {"margin-top", "3em"}}, 36, 36},
        {"150% ratio 1", {{"font-size", "150%"}, {"margin-top", "1em"}}, 15, 15},
        {"medium keyword", {{"font-size", "medium"}}, 18, 0},
        {"inherit", {{"font-size", "inherit"}}, 10, 0},
        {"larger", {{"font-size", "larger"}}, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = styled(root, QStringLiteral("p"), c.styles);
        EXPECT_EQ(p->fontDescriptor()->pointSize(), c.size);
        EXPECT_DOUBLE_EQ(para(p).paragraphSpacingBefore(), c.spacingBefore);
    }
    const auto pxSized =
        styled(root, QStringLiteral("p"), {{"font-size", "32px"}, {"margin-top", "1em"}});
    // The size is read back from the element because it depends on the pixel divisor. It cancels
    // out in the expected value, leaving 1 / 0.0625 = 16.
    const double size = pxSized->fontDescriptor()->pointSize();
    EXPECT_NEAR(para(pxSized).paragraphSpacingBefore(), size / (size * 0.0625), 1e-9);
}

TEST(KXHTMLElementText, LineHeights) {
    auto root = makeRoot(16);
    // A bare number sets the multiple and leaves the fixed heights at 0; 1.5 comes out as 2 while
    // 3 stays as it is. A length sets minimum and maximum to the same value, which fixes the
    // height of the line: 0.5em on a 16 point font gives 24, not 8.
    const struct {
        const char* value;
        double multiple;
        double minimum;
    } cases[] = {
        {"1.5", 2.0, 0}, {"3", 3.0, 0}, {"0.5em", 0, 24}, {"20pt", 0, 20}, {"normal", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto p = styled(root, QStringLiteral("p"), {{"line-height", c.value}});
        EXPECT_EQ(para(p).lineHeightMultiple(), c.multiple);
        EXPECT_EQ(para(p).minimumLineHeight(), c.minimum);
        EXPECT_EQ(para(p).maximumLineHeight(), c.minimum);
    }
}

TEST(KXHTMLElementText, FamiliesWeightsStylesAndDecorations) {
    auto root = makeRoot();
    // The installed family fontconfig's aliases give for a family that is not installed.
    const auto substitute = [](const char* family) {
        // What stands in for a family depends on the fonts of the machine, so the expected name is
        // asked for at run time. When no face is found, the family's own name is expected.
        const auto face = platform::FontMatcher::substituteFace(QString::fromUtf8(family));
        return face ? face->familyName().toStdString() : std::string(family);
    };
    // The cases also fix where bold begins: 700 and bolder are bold, 600 is not, and inherit takes
    // the plain weight of the root. The cases that name DejaVu faces outright need those fonts
    // installed.
    const struct {
        QVariantMap styles;
        std::string family; // empty: not asserted
        bool bold;
        bool italic;
    } cases[] = {
        {{{"font-family", "sans-serif"}}, substitute("sans-serif"), false, false},
        {{{"font-family", "serif"}}, substitute("serif"), false, false},
        {{{"font-family", "'DejaVu Serif'"}}, "DejaVu Serif", false, false},
        // The first family of the list that exists wins.
        {{{"font-family", "'No Such Face', \"DejaVu Sans Mono\", serif"}},
         "DejaVu Sans Mono",
         false,
         false},
        {{{"font-family", "'No Such Face', fantasy, serif"}}, substitute("fantasy"), false, false},
        // None exists: the first one's kind.
        {{{"font-family", "Arial, Verdana"}}, substitute("Arial"), false, false},
        {{{"font-family", "Geneva"}}, substitute("Geneva"), false, false},
        {{{"font-weight", "700"}, {"font-style", "oblique"}}, {}, true, true},
        {{{"font-weight", "600"}}, {}, false, false},
        {{{"font-weight", "bolder"}}, {}, true, false},
        {{{"font-weight", "inherit"}}, {}, false, false},
    };
    for (const auto& c : cases) {
        // QVariantMap is sorted by key, so the trace shows the value of the alphabetically first
        // property: for the case with 700 and oblique that is oblique, since font-style comes
        // before font-weight.
        SCOPED_TRACE(c.styles.first().toString().toStdString());
        const auto p = styled(root, QStringLiteral("p"), c.styles);
        if (!c.family.empty()) {
            EXPECT_EQ(p->fontDescriptor()->fontFamily().toStdString(), c.family);
            // The check above would pass if the substitute itself were a CJK face, because both
            // sides ask the same matcher. This one rules that out.
            EXPECT_FALSE(p->fontDescriptor()->fontFamily().contains(QStringLiteral("CJK")));
        }
        EXPECT_EQ(p->fontDescriptor()->boldTrait(), c.bold);
        EXPECT_EQ(p->fontDescriptor()->italicTrait(), c.italic);
    }
    // The generic name has to set the trait as well as the family, so both are checked.
    const auto mono = styled(root, QStringLiteral("code"), {{"font-family", "monospace"}});
    EXPECT_TRUE(mono->fontDescriptor()->monospaceTrait());
    EXPECT_EQ(mono->fontDescriptor()->fontFamily().toStdString(), substitute("monospace"));
    const auto script = styled(root, QStringLiteral("p"), {{"font-family", "cursive"}});
    EXPECT_EQ(script->fontDescriptor()->fontFamily().toStdString(), substitute("cursive"));

    // The strike-out is inherited through the copy. none clears it, while overline, another
    // decoration, neither sets nor clears it.
    const auto struck = styled(root, QStringLiteral("s"), {{"text-decoration", "line-through"}});
    EXPECT_TRUE(struck->strikeOut());
    const auto cleared = styled(struck, QStringLiteral("span"), {{"text-decoration", "none"}});
    EXPECT_FALSE(cleared->strikeOut());
    const auto kept = styled(struck, QStringLiteral("span"), {{"text-decoration", "overline"}});
    EXPECT_TRUE(kept->strikeOut());
}

TEST(KXHTMLElementText, AlignmentAndIndent) {
    auto root = makeRoot(10);
    // left gives justified text here, not a ragged right edge.
    const auto left =
        styled(root, QStringLiteral("p"), {{"display", "block"}, {"text-align", "left"}});
    EXPECT_EQ(para(left).alignment(), platform::ParagraphAlignment::Justified);
    const auto indented = styled(root, QStringLiteral("div"), {{"text-indent", "2em"}});
    EXPECT_EQ(para(indented).firstLineHeadIndent(), 20);
    // The parent's first-line indent of 20 arrives with the copy and has to go back to 0, or the
    // first line of centred text would sit off centre.
    const auto centred =
        styled(indented, QStringLiteral("p"), {{"display", "block"}, {"text-align", "center"}});
    EXPECT_EQ(para(centred).alignment(), platform::ParagraphAlignment::Center);
    EXPECT_EQ(para(centred).firstLineHeadIndent(), 0);
    // The span declares no block display, so its text-align is passed over and the paragraph keeps
    // the centring it inherited.
    const auto span = styled(centred, QStringLiteral("span"), {{"text-align", "right"}});
    EXPECT_EQ(para(span).alignment(), platform::ParagraphAlignment::Center);
}

TEST(KXHTMLElementText, MarginsAndForcedSpacing) {
    auto root = makeRoot(10);
    // Three values stand for top, both sides and bottom, so 1em and 3em of 10 points give 10
    // before and 30 after.
    const auto shorthand = styled(root, QStringLiteral("p"), {{"margin", "1em 2em 3em"}});
    EXPECT_EQ(para(shorthand).paragraphSpacingBefore(), 10);
    EXPECT_EQ(para(shorthand).paragraphSpacing(), 30);
    // Paragraph spacing does not go below 0, so a negative margin is held there.
    const auto negative = styled(root, QStringLiteral("p"), {{"margin-bottom", "-5pt"}});
    EXPECT_EQ(para(negative).paragraphSpacing(), 0);
    const auto webkit = styled(root, QStringLiteral("p"), {{"-webkit-margin-after", "4pt"}});
    EXPECT_EQ(para(webkit).paragraphSpacing(), 4);

    const auto tall = styled(root, QStringLiteral("div"), {{"line-height", "16pt"}});
    // With `force` set, the declared 1pt gives way to a spacing of 6 on both sides, under a line
    // height of 16 and a font size of 10 taken from the parent.
    const auto forced = styled(tall, QStringLiteral("p"), {{"margin-top", "1pt"}}, true);
    EXPECT_EQ(para(forced).paragraphSpacingBefore(), 6);
    EXPECT_EQ(para(forced).paragraphSpacing(), 6);
    // Built by hand and not by styled(), because the header level has to be known before the
    // declarations are applied. A heading keeps its own 1pt even when the style is forced.
    const auto heading = tall->copy();
    heading->setTagName(QStringLiteral("h1"));
    heading->setHeaderLevel(1);
    heading->setTextScale(1);
    heading->applyStyleDictionary({{"margin-top", "1pt"}}, true);
    EXPECT_EQ(para(heading).paragraphSpacingBefore(), 1);
}

TEST(KXHTMLElementText, LengthsStayFiniteForZeroAndHugeSizes) {
    auto root = makeRoot(10);
    // A size of 0em makes the ratio that em lengths are divided by zero as well, so a plain
    // division would give an infinity or a NaN that spreads through the layout. isfinite refuses
    // both.
    const auto zero = styled(root, QStringLiteral("p"),
                             {{"display", "block"},
                              {"font-size", "0em"},
                              {"margin-top", "1em"},
                              {"text-indent", "2em"},
                              {"line-height", "1em"},
                              {"-webkit-padding-start", "1em"}});
    for (const double length :
         {para(zero).paragraphSpacingBefore(), para(zero).firstLineHeadIndent(),
          para(zero).minimumLineHeight(), para(zero).listIndent()}) {
        EXPECT_TRUE(std::isfinite(length));
    }
    // 1e999 is beyond the range of a double, so reading it as a number overflows. One length is
    // positive and the other negative, to try both directions.
    const auto huge = styled(root, QStringLiteral("p"),
                             {{"margin-bottom", "1e999em"}, {"text-indent", "-1e999pt"}});
    EXPECT_TRUE(std::isfinite(para(huge).paragraphSpacing()));
    EXPECT_TRUE(std::isfinite(para(huge).firstLineHeadIndent()));
}

TEST(KXHTMLElementText, DisplayBreaksAndWhiteSpace) {
    auto root = makeRoot();
    // The tag outweighs the declared display for table parts: a td stays a cell under display:
    // block, and a table gets its own display from a dictionary that names only a colour.
    const auto cell = styled(root, QStringLiteral("td"), {{"display", "block"}});
    EXPECT_EQ(cell->displayStyle(), KXHTMLElement::DisplayTableCell);
    const auto table = styled(root, QStringLiteral("table"), {{"color", "red"}});
    EXPECT_EQ(table->displayStyle(), KXHTMLElement::DisplayTable);
    // The flag must be set before the declarations are applied, which styled() leaves no room for.
    // A footnote link stays inline even when block is asked for.
    auto footnote = root->copy();
    footnote->setIsRXFootnoteLink(true);
    footnote->applyStyleDictionary({{"display", "block"}}, false);
    EXPECT_EQ(footnote->displayStyle(), KXHTMLElement::DisplayInline);

    EXPECT_FALSE(
        styled(root, QStringLiteral("p"), {{"page-break-before", "always"}})->pageBreakBefore());
    EXPECT_TRUE(
        styled(root, QStringLiteral("p"), {{"page-break-before", "auto"}})->pageBreakBefore());
    EXPECT_TRUE(
        styled(root, QStringLiteral("p"), {{"page-break-after", "always"}})->pageBreakAfter());

    const auto pre = styled(root, QStringLiteral("pre"), {{"white-space", "pre-wrap"}});
    EXPECT_TRUE(pre->preserveNewlines());
    // White space is inherited: code inside preformatted text keeps its lines.
    const auto classed = styled(pre, QStringLiteral("span"), {{"color", "red"}});
    EXPECT_TRUE(classed->preserveNewlines());
    // A declared value goes before the inherited one, so white-space: normal ends the preservation
    // taken from the pre.
    const auto normal = styled(pre, QStringLiteral("span"), {{"white-space", "normal"}});
    EXPECT_FALSE(normal->preserveNewlines());

    // inherit has to give the parent's small caps, not set the variant back to normal.
    const auto small = styled(root, QStringLiteral("span"), {{"font-variant", "small-caps"}});
    EXPECT_EQ(small->fontVariant(), KXHTMLElement::SmallCaps);
    const auto inherits = styled(small, QStringLiteral("span"), {{"font-variant", "inherit"}});
    EXPECT_EQ(inherits->fontVariant(), KXHTMLElement::SmallCaps);

    const auto aligned = styled(root, QStringLiteral("img"), {{"vertical-align", "baseline"}});
    EXPECT_EQ(aligned->textAttachmentAlignment(), 0);
    EXPECT_EQ(aligned->superscriptStyle(), 0);
    const auto middle = styled(root, QStringLiteral("img"), {{"vertical-align", "middle"}});
    EXPECT_EQ(middle->textAttachmentAlignment(), 2);

    // A property of a pseudo-element comes in the same dictionary under a "before:" prefix. The
    // value is a CSS escape of four hex digits ended by a space, and it must arrive decoded as the
    // one character U+25B6.
    const auto before = styled(root, QStringLiteral("p"), {{"before:content", "\\25B6 "}});
    EXPECT_TRUE(before->beforeContent().startsWith(QChar(0x25B6)));

    // A percentage is kept as a fraction, so 50% is 0.5, and auto is a value of its own. The
    // minimum and maximum are optional: the undeclared min-width stays empty, which is why
    // max-width is asserted before it is read.
    const auto sized = styled(root, QStringLiteral("div"),
                              {{"width", "50%"}, {"max-width", "300px"}, {"height", "auto"}});
    EXPECT_EQ(sized->widthInfo(), KXSizeInfo::percent(0.5));
    ASSERT_TRUE(sized->maxWidthInfo());
    EXPECT_DOUBLE_EQ(sized->maxWidthInfo()->value(), px(300));
    EXPECT_TRUE(sized->heightInfo().isAuto());
    EXPECT_FALSE(sized->minWidthInfo());
}

TEST(KXHTMLElementBox, Borders) {
    const double scale = 1.5;
    auto root = makeRoot(12, scale);
    // The shorthand reaches all four sides; width, style and colour are each looked at on a
    // different side to show it.
    const auto dashed =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"border", "2px dashed #f00"}});
    auto block = dashed->textBlock();
    ASSERT_TRUE(block);
    EXPECT_DOUBLE_EQ(block->border().top, px(2, scale));
    EXPECT_DOUBLE_EQ(block->border().right, px(2, scale));
    EXPECT_EQ(block->borderStyle().left, KXTextBlock::BorderDashed);
    EXPECT_EQ(block->borderColor()[2].rgba(), QColor(Qt::red).rgba());

    // A style without a width is still a border and gets 3px, the usual medium width of CSS.
    const auto doubled =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"border", "double"}});
    ASSERT_TRUE(doubled->textBlock());
    EXPECT_DOUBLE_EQ(doubled->textBlock()->border().bottom, px(3, scale));
    EXPECT_EQ(doubled->textBlock()->borderStyle().bottom, KXTextBlock::BorderDouble);

    // A colour alone gives neither width nor style, so there is no border and no text block is
    // made for it.
    const auto colourOnly =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"border", "red"}});
    EXPECT_FALSE(colourOnly->textBlock());

    // A shorthand for one side must leave the others at 0. Index 0 of the colours is the top side.
    const auto top = styled(root, QStringLiteral("div"),
                            {{"display", "block"}, {"border-top", "1px solid #000"}});
    ASSERT_TRUE(top->textBlock());
    EXPECT_DOUBLE_EQ(top->textBlock()->border().top, px(1, scale));
    EXPECT_EQ(top->textBlock()->border().left, 0);
    EXPECT_EQ(top->textBlock()->borderStyle().top, KXTextBlock::BorderSolid);
    EXPECT_EQ(top->textBlock()->borderColor()[0].rgba(), QColor(Qt::black).rgba());

    // Widths alone are enough to make a block with those borders, without any style declared.
    const auto sides =
        styled(root, QStringLiteral("div"),
               {{"display", "block"}, {"border-right-width", "3px"}, {"border-left-width", "1px"}});
    ASSERT_TRUE(sides->textBlock());
    EXPECT_DOUBLE_EQ(sides->textBlock()->border().right, px(3, scale));
    EXPECT_DOUBLE_EQ(sides->textBlock()->border().left, px(1, scale));

    // Words apart by tabs, line breaks and runs of spaces are words all the same.
    const auto spaced =
        styled(root, QStringLiteral("div"),
               {{"display", "block"}, {"border-bottom", " 2px\t\tdashed \n #00ff00 "}});
    ASSERT_TRUE(spaced->textBlock());
    EXPECT_DOUBLE_EQ(spaced->textBlock()->border().bottom, px(2, scale));
    EXPECT_EQ(spaced->textBlock()->borderStyle().bottom, KXTextBlock::BorderDashed);
    EXPECT_EQ(spaced->textBlock()->borderColor()[KXTextBlock::MarginBottom].rgba(),
              QColor(Qt::green).rgba());

    // Declarations that are no border leave the block without one.
    const auto plain = styled(root, QStringLiteral("div"),
                              {{"display", "block"}, {"color", "red"}, {"padding-top", "1px"}});
    ASSERT_TRUE(plain->textBlock());
    // The block exists because of the padding. The colour and the 1px of padding must not be taken
    // for parts of a border.
    EXPECT_EQ(plain->textBlock()->border(), platform::EdgeInsets({0, 0, 0, 0}));
}

TEST(KXHTMLElementBox, ColoursReadAsTheFullReaderReadsThem) {
    auto root = makeRoot();
    // Besides valid short, long, named and functional forms, the list has wrong digit counts,
    // letters that are not hex, a blank among the digits, a lone # and an empty text. For these
    // the element must agree with colorWithHTMLName() on whether there is a colour at all.
    const QStringList texts = {
        "#787878",         "#abc",     "#ABCDEF", "#a0B1c2", "#000", "#fff", "#12345",
        "#1234567",        "#zzzzzz",  "#12 456", "#",       "gray", "Gray", "rgb(215,215,195)",
        "rgba(1,2,3,0.5)", "nonsense", ""};
    // Each twice: the second reading comes from the chapter's memo.
    for (int round = 0; round < 2; ++round) {
        for (const QString& text : texts) {
            const auto element = styled(root, QStringLiteral("span"), {{"color", text}});
            const std::optional<QColor> expected = UIColorHTML::colorWithHTMLName(text);
            // An assertion and not an expectation, because the next step reads both optionals.
            ASSERT_EQ(element->textColor().has_value(), expected.has_value()) << text.toStdString();
            if (expected) {
                // rgba64 compares sixteen bits a channel, alpha included, so a rounding difference
                // that eight bits would hide still shows.
                EXPECT_EQ(element->textColor()->rgba64(), expected->rgba64()) << text.toStdString();
            }
        }
    }
}

TEST(KXHTMLElementBox, ARepeatedBorderFollowsEachElementsOwnSize) {
    auto small = makeRoot(10);
    auto large = makeRoot(20);
    const QVariantMap declarations = {{"display", "block"}, {"border", "1em solid gray"}};
    // The same words are read at sizes 10, 20 and 10 again. The 1em width has to be worked out for
    // each element: the second must be wider than the first, and the third must match the first,
    // not the one read just before it.
    const auto first = styled(small, QStringLiteral("div"), declarations);
    const auto second = styled(large, QStringLiteral("div"), declarations);
    const auto third = styled(small, QStringLiteral("div"), declarations);
    ASSERT_TRUE(first->textBlock() && second->textBlock() && third->textBlock());
    EXPECT_GT(second->textBlock()->border().top, first->textBlock()->border().top);
    EXPECT_DOUBLE_EQ(third->textBlock()->border().top, first->textBlock()->border().top);
    EXPECT_EQ(third->textBlock()->borderStyle().left, KXTextBlock::BorderSolid);
    EXPECT_EQ(third->textBlock()->borderColor()[1].rgba(), QColor(128, 128, 128).rgba());
    // A longhand declared beside the shorthand still gives way to the shorthand's own word.
    const auto longhand =
        styled(small, QStringLiteral("div"),
               {{"display", "block"}, {"border", "1em solid gray"}, {"border-style", "dashed"}});
    ASSERT_TRUE(longhand->textBlock());
    EXPECT_EQ(longhand->textBlock()->borderStyle().left, KXTextBlock::BorderSolid);
}

TEST(KXHTMLElementBox, PaddingMarginsAndIndent) {
    auto root = makeRoot(10);
    // A left padding serves two places: the block's inset and the paragraph's list indent, 10 in
    // both for 1em of a 10 point font.
    const auto padded =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"padding-left", "1em"}});
    ASSERT_TRUE(padded->textBlock());
    EXPECT_TRUE(padded->isNeedTextBlock());
    EXPECT_EQ(padded->textBlock()->padding().left, 10);
    EXPECT_EQ(para(padded).listIndent(), 10);

    // A zero on one side does not cancel the block that the other side calls for.
    const auto zeroTop =
        styled(root, QStringLiteral("div"),
               {{"display", "block"}, {"padding-top", "0"}, {"padding-left", "10px"}});
    EXPECT_TRUE(zeroTop->textBlock());

    const auto shorthand =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"padding", "1pt 2pt 3pt 4pt"}});
    ASSERT_TRUE(shorthand->textBlock());
    // CSS lists the sides as top, right, bottom, left, while EdgeInsets goes top, left, bottom,
    // right. So 1 2 3 4 becomes {1, 4, 3, 2}.
    EXPECT_EQ(shorthand->textBlock()->padding(), platform::EdgeInsets({1, 4, 3, 2}));

    // A reset shorthand with a side of its own: the side wins, as it does for margins.
    const auto reset = styled(root, QStringLiteral("ol"),
                              {{"display", "block"}, {"padding", "0"}, {"padding-left", "25pt"}});
    ASSERT_TRUE(reset->textBlock());
    EXPECT_EQ(reset->textBlock()->padding(), platform::EdgeInsets({0, 25, 0, 0}));
    EXPECT_EQ(para(reset).listIndent(), 25);

    // The side margins have to stay auto and not turn into 0, so that the free half of the width
    // can still be shared out when the block is placed.
    const auto centred = styled(root, QStringLiteral("div"),
                                {{"display", "block"}, {"margin", "0 auto"}, {"width", "50%"}});
    ASSERT_TRUE(centred->textBlock());
    EXPECT_TRUE(centred->textBlock()->margins()[KXTextBlock::MarginLeft].isAuto());
    EXPECT_TRUE(centred->textBlock()->margins()[KXTextBlock::MarginRight].isAuto());
    // A float becomes a block although no display is declared, and its auto margin counts as 0, so
    // it is not centred.
    const auto floating = styled(root, QStringLiteral("div"),
                                 {{"float", "left"}, {"margin", "0 auto"}, {"width", "50%"}});
    ASSERT_TRUE(floating->textBlock());
    EXPECT_EQ(floating->displayStyle(), KXHTMLElement::DisplayBlock);
    EXPECT_EQ(floating->textBlock()->margins()[KXTextBlock::MarginLeft], KXSizeInfo::points(0));

    // The margin and the negative indent are folded into the paragraph: lines after the first
    // start at 20 and the first at 20 - 20 = 0. The block's left margin must then be 0, or the
    // same 2em would be applied twice.
    const auto hanging =
        styled(root, QStringLiteral("p"),
               {{"display", "block"}, {"text-indent", "-2em"}, {"margin-left", "2em"}});
    ASSERT_TRUE(hanging->textBlock());
    EXPECT_EQ(para(hanging).headIndent(), 20);
    EXPECT_EQ(para(hanging).firstLineHeadIndent(), 0);
    EXPECT_EQ(hanging->textBlock()->margins()[KXTextBlock::MarginLeft], KXSizeInfo::points(0));
    EXPECT_EQ(hanging->textBlock()->margins()[KXTextBlock::MarginRight], KXSizeInfo::points(0));

    // The padding makes a block, and the top margin goes to it. The paragraph's own spacing is 0
    // so that the 10 points are not counted a second time.
    const auto spaced = styled(root, QStringLiteral("div"),
                               {{"display", "block"}, {"margin-top", "1em"}, {"padding", "2pt"}});
    ASSERT_TRUE(spaced->textBlock());
    EXPECT_EQ(spaced->textBlock()->margins()[KXTextBlock::MarginTop], KXSizeInfo::points(10));
    EXPECT_EQ(para(spaced).paragraphSpacingBefore(), 0);
}

TEST(KXHTMLElementBox, BackgroundsAndNesting) {
    auto root = makeRoot();
    // A background belongs to the block when there is one and to the text otherwise. The div
    // therefore has no colour on the element itself, while the inline span has no block and keeps
    // the colour as a text property.
    const auto div =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"background-color", "yellow"}});
    ASSERT_TRUE(div->textBlock());
    ASSERT_TRUE(div->textBlock()->backgroundColor());
    EXPECT_EQ(div->textBlock()->backgroundColor()->rgba(), QColor(Qt::yellow).rgba());
    EXPECT_FALSE(div->backgroundColor());
    const auto span = styled(root, QStringLiteral("span"), {{"background-color", "yellow"}});
    EXPECT_FALSE(span->textBlock());
    ASSERT_TRUE(span->backgroundColor());
    EXPECT_EQ(span->backgroundColor()->rgba(), QColor(Qt::yellow).rgba());

    // The paragraph style holds the whole chain of blocks around the text, so the count is 2: the
    // one from the parent div and its own.
    const auto inner =
        styled(div, QStringLiteral("div"), {{"display", "block"}, {"padding", "1pt"}});
    ASSERT_TRUE(inner->textBlock());
    EXPECT_EQ(para(inner).textBlocks().size(), 2);
    // Outside tables the chain ends at two blocks. A third level gets no block, and its background
    // is dropped, not moved to the text.
    const auto third =
        styled(inner, QStringLiteral("div"), {{"display", "block"}, {"background-color", "red"}});
    EXPECT_FALSE(third->textBlock());
    EXPECT_FALSE(third->backgroundColor());
    EXPECT_EQ(para(third).textBlocks().size(), 2);
    // Inside a table a third block is allowed. The table flag and the tag are set before the style
    // is applied, because that is when the depth is decided.
    auto cellParent = inner->copy();
    cellParent->setInsideTable(true);
    cellParent->setTagName(QStringLiteral("td"));
    cellParent->applyStyleDictionary({{"padding", "1pt"}}, false);
    EXPECT_EQ(para(cellParent).textBlocks().size(), 3);

    // The body makes no text block of its own, even with display: block and a padding.
    const auto body =
        styled(root, QStringLiteral("body"), {{"display", "block"}, {"padding", "1pt"}});
    EXPECT_FALSE(body->textBlock());
}

TEST(KXHTMLElementBox, InlineRightMarginGoesToTheAttachment) {
    const double scale = 2;
    auto root = makeRoot(12, scale);
    // An inline image has no block to hold a margin, so its right margin is kept on the element
    // for the attachment: 5px at scale 2 is 10 over the divisor. An auto margin gives 0 there.
    const auto img = styled(root, QStringLiteral("img"), {{"margin-right", "5px"}});
    EXPECT_DOUBLE_EQ(img->inlineMarginRightPXValue(), px(5, scale));
    EXPECT_FALSE(img->textBlock());
    const auto autoMargin = styled(root, QStringLiteral("img"), {{"margin-right", "auto"}});
    EXPECT_EQ(autoMargin->inlineMarginRightPXValue(), 0);
}

TEST(KXHTMLElementPage, PagePropertiesOfBlocks) {
    auto root = makeRoot();
    // A page property on a block sets its flag, marks the range it covers and puts a key among the
    // attributes of the text, by which the property leaves the element.
    const auto div = styled(root, QStringLiteral("div"),
                            {{"display", "block"}, {"rx-page-show-pageno", "hidden"}});
    EXPECT_TRUE(div->hidePageNo());
    EXPECT_EQ(div->pageBackgroundRange(), KXHTMLElement::RangeElement);
    EXPECT_TRUE(div->attributesDictionary().count(KXHTMLElement::kPageHidePageNoKey));
    // Page properties are not inherited, although the child starts as a copy of the div.
    const auto child = styled(div, QStringLiteral("p"), {{"display", "block"}});
    EXPECT_FALSE(child->hidePageNo());
    // An element that is not a block takes no page properties.
    const auto span = styled(root, QStringLiteral("span"), {{"rx-page-show-pageno", "hidden"}});
    EXPECT_FALSE(span->hidePageNo());
    // The word hidden is what counts: none neither hides the title nor opens a page range.
    const auto title =
        styled(root, QStringLiteral("div"), {{"display", "block"}, {"rx-page-show-title", "none"}});
    EXPECT_FALSE(title->hidePageTitle());
    EXPECT_EQ(title->pageBackgroundRange(), KXHTMLElement::RangeNone);

    // Repeat and position mean nothing without an image, so both stay at 0 when none is declared.
    const auto noImage = styled(root, QStringLiteral("div"),
                                {{"display", "block"},
                                 {"rx-background-repeat", "repeat"},
                                 {"rx-background-position", "center"}});
    EXPECT_EQ(noImage->pageBackgroundRepeat(), 0);
    EXPECT_EQ(noImage->bgImgContentMode(), 0);

    // On the body a page property covers the whole chapter, where on a div it covers only that
    // element.
    const auto body = styled(root, QStringLiteral("body"),
                             {{"display", "block"}, {"rx-page-background-color", "#000"}});
    EXPECT_EQ(body->pageBackgroundRange(), KXHTMLElement::RangeChapter);
    ASSERT_TRUE(body->pagebackgroundColor());
    EXPECT_EQ(body->pagebackgroundColor()->rgba(), QColor(Qt::black).rgba());
}

TEST(KXHTMLElementPage, BackgroundImageSettings) {
    const double scale = 1.5;
    auto root = makeRoot(12, scale);
    const QVariantMap image{{"display", "block"}, {"rx-background-img", "url(\"bg.png\")"}};
    // The keywords are matched without regard to case, as CENTER shows, and a word that is not
    // known gives 0.
    const struct {
        const char* position;
        qint64 mode;
    } positions[] = {{"left", 11}, {"CENTER", 4}, {"topright", 10}, {"middle", 0}};
    for (const auto& c : positions) {
        SCOPED_TRACE(c.position);
        // Each round starts from a fresh copy of the image declarations, so no position is left
        // over from the round before.
        QVariantMap styles = image;
        styles.insert(QStringLiteral("rx-background-position"), c.position);
        EXPECT_EQ(styled(root, QStringLiteral("div"), styles)->bgImgContentMode(), c.mode);
    }
    QVariantMap styles = image;
    styles.insert(QStringLiteral("rx-background-repeat"), QStringLiteral("Repeat-X"));
    styles.insert(QStringLiteral("rx-background-capinset"), QStringLiteral("10px 20px 30px 40px"));
    const auto div = styled(root, QStringLiteral("div"), styles);
    // The image is kept as it was written, with the url() and its quotes still around the name.
    EXPECT_EQ(div->pagebackgroundImg(), QStringLiteral("url(\"bg.png\")"));
    EXPECT_EQ(div->pageBackgroundRepeat(), 2);
    // The four insets follow the order of CSS, clockwise from the top, and each is scaled as a
    // pixel length: 10px at scale 1.5 is 15 over the divisor.
    EXPECT_DOUBLE_EQ(div->pageBackgroundImgCapInsets().top, px(10, scale));
    EXPECT_DOUBLE_EQ(div->pageBackgroundImgCapInsets().right, px(20, scale));
    EXPECT_DOUBLE_EQ(div->pageBackgroundImgCapInsets().bottom, px(30, scale));
    EXPECT_DOUBLE_EQ(div->pageBackgroundImgCapInsets().left, px(40, scale));
    EXPECT_EQ(div->pageBackgroundRange(), KXHTMLElement::RangeElement);
    const auto keys = div->attributesDictionary();
    EXPECT_EQ(keys.at(KXHTMLElement::kPageBackgroundRepeatKey).toInteger(), 2);
    EXPECT_TRUE(keys.count(KXHTMLElement::kPageBackgroundCapInsetsKey));

    // insert replaces the value under the same key, so the other declarations stay. Two values are
    // not spread over the four sides as in a padding shorthand; the insets stay at their default.
    styles.insert(QStringLiteral("rx-background-capinset"), QStringLiteral("10px 20px"));
    const auto two = styled(root, QStringLiteral("div"), styles);
    EXPECT_EQ(two->pageBackgroundImgCapInsets(), platform::EdgeInsets());
}

} // namespace kxhtmlelementstyletest
