/*
 * Feeds short HTML snippets to the converter and checks both the characters and the attributes of
 * the text that comes out. Nearly every case runs the same path: convert yields an attributed
 * string, visible compares its characters in readable form, and indexOf finds the offset at which
 * styleAt, fontAt, linkAt or a direct attribute lookup then reads. Options reach the builder as a
 * variant map, and chapterOptions supplies the one for cases that need a screen size and a chapter
 * URL. The image cases share a folder under the app home, where writePicture puts its files and
 * against which the chapter URL resolves relative sources. Otherwise each case builds its own
 * input, so they can run in any order.
 */
#include "epub/layout/KXHTMLAttributedStringBuilder.h"

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/Paths.h"
#include "platform/text/TextAttributeNames.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>

namespace kxhtmlattributedstringbuildertest {

namespace {

namespace names = platform::TextAttributeName;
using Builder = KXHTMLAttributedStringBuilder;

// A br element and the inner line breaks of a pre element come out as this character, which leaves
// the line feed to mean the end of a paragraph, cell or list item.
constexpr char16_t kLineSeparator = 0x2028;
// Stands in the text where an image goes. The image itself hangs on this character as an
// attachment attribute.
constexpr char16_t kObject = 0xFFFC;

// A conversion that gives no value is recorded as a failure, but the test goes on with an empty
// text. Input that is meant to give no value therefore has to call initWithHTMLData directly.
platform::AttributedString convert(const QByteArray& html, const QVariantMap& options = {}) {
    const auto text = NSAttributedStringHTML::initWithHTMLData(html, options);
    EXPECT_TRUE(text);
    return text.value_or(platform::AttributedString());
}

// The characters of the text with line feeds, separators and objects written visibly.
QString visible(const platform::AttributedString& text) {
    // Works on a copy, and each replacement swaps one UTF-16 unit for one. An offset found in the
    // visible form is therefore valid in the text too, which the curly quote tests rely on. A
    // longer replacement would shift them.
    QString out = text.string();
    out.replace(QLatin1Char('\n'), QStringLiteral("¶"));
    out.replace(QChar(kLineSeparator), QStringLiteral("⏎"));
    out.replace(QChar(kObject), QStringLiteral("▣"));
    return out;
}

// Gives the first occurrence, so a searched part must not turn up earlier in the text. A miss
// fails the test and returns 0 instead of -1, which keeps the following lookups at an offset that
// is not negative.
qsizetype indexOf(const platform::AttributedString& text, const QString& part) {
    const qsizetype at = text.string().indexOf(part);
    EXPECT_GE(at, 0) << part.toStdString() << " in " << visible(text).toStdString();
    return std::max<qsizetype>(at, 0);
}

// Null both when the character carries no paragraph style and when the stored value holds none.
std::shared_ptr<const platform::ParagraphStyle> styleAt(const platform::AttributedString& text,
                                                        qsizetype index) {
    const auto* value = text.attribute(names::paragraphStyle, index);
    return value ? value->paragraphStyle() : nullptr;
}

// The returned pointer is not the caller's to free. Callers keep the converted text in a local
// variable for as long as they use it.
const platform::Font* fontAt(const platform::AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(names::font, index);
    return value ? value->font() : nullptr;
}

// Tells only whether the key is present. A stored false would count as present, so flags whose
// value matters are read with toBool instead.
bool hasKey(const platform::AttributedString& text, const QString& key, qsizetype index) {
    return text.attribute(key, index) != nullptr;
}

// A missing link and a link value without a URL both become an empty QUrl. No expected link in the
// table below is empty, so either one shows up as a mismatch.
QUrl linkAt(const platform::AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(KXHTMLElement::kLinkKey, index);
    return value && value->url() ? *value->url() : QUrl();
}

// A PNG of the size inside the test's app home, for image fitting.
QString writePicture(const QString& name, QSize size) {
    // Must stay the folder of the base URL in chapterOptions, because the HTML names pictures by
    // bare file name.
    const QString folder = platform::Paths::home() + QStringLiteral("/book");
    // QImage::save does not create missing folders, so the folder has to exist first. mkpath also
    // succeeds when it is already there.
    QDir().mkpath(folder);
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size starts with uninitialised pixels.
    image.fill(Qt::gray);
    const QString path = folder + QLatin1Char('/') + name;
    // Without an explicit format, save picks one from the file suffix, so the name has to end in
    // .png.
    EXPECT_TRUE(image.save(path));
    return path;
}

// The sizes fit together: a 320 by 480 screen less edges of 10 at each side and 20 at top and
// bottom leaves 300 by 440, the same as the image limit. Changing one of them means working out
// the expected image sizes again.
QVariantMap chapterOptions() {
    return {
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(platform::Paths::home() + QStringLiteral("/book/chapter.xhtml"))},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption, QSizeF(320, 480)},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption,
         QVariant::fromValue(platform::EdgeInsets{20, 10, 20, 10})},
        {KXTextAttachment::kMaxImageSizeOption, QSizeF(300, 440)},
        {Builder::kRXFootnoteClassNameOption, QStringLiteral("rx-footnote-link")},
    };
}

} // namespace

// Separates no result from an empty result: zero bytes give no value, while input of nothing but
// white space gives a value that holds an empty text.
TEST(KXHTMLAttributedStringBuilder, EmptyInputGivesNothingAnyOtherInputAText) {
    EXPECT_FALSE(NSAttributedStringHTML::initWithHTMLData(QByteArray()));
    const auto blank = NSAttributedStringHTML::initWithHTMLData(QByteArray("   \n "));
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->isEmpty());
    // The builder behaves the same when it is driven directly, without the initWithHTMLData
    // wrapper.
    Builder builder(QByteArray(), {});
    EXPECT_FALSE(builder.generatedAttributedString());
}

TEST(KXHTMLAttributedStringBuilder, TextOfBlocksAndWhiteSpace) {
    struct Case {
        const char* html;
        QString text;
    };
    // A block ends its text with a line feed, while loose text after a block gets none, so a div
    // followed by b gives "a¶b". A rule makes a paragraph of its own, hence two marks between a
    // and b. In pre, the line break right after the opening tag is dropped and the last one merges
    // into the paragraph end. Markup in the head, scripts, comments and hidden elements leave no
    // characters.
    const QList<Case> cases = {
        {"<p>a</p><p>b</p>", QStringLiteral("a¶b¶")},
        {"<p>a   b\n  c</p>", QStringLiteral("a b c¶")},
        {"<div>a</div>b", QStringLiteral("a¶b")},
        {"<p><b>x</b> <i>y</i></p>", QStringLiteral("x y¶")},
        {"<p>one<br/>two</p>", QStringLiteral("one⏎two¶")},
        {"<h1>Title</h1><p>body</p>", QStringLiteral("Title¶body¶")},
        {"<p>a</p><hr/><p>b</p>", QStringLiteral("a¶¶b¶")},
        {"<pre>\nline 1\n  line 2\n</pre>", QStringLiteral("line 1⏎  line 2¶")},
        {"<p>&amp; &lt;b&gt; &#x4E2D;&#25991; caf&eacute;&nbsp;!</p>",
         QStringLiteral("& <b> 中文 café\u00A0!¶")},
        {"<p>shown</p><p style=\"display:none\">hidden <b>too</b></p><p>again</p>",
         QStringLiteral("shown¶again¶")},
        {"<head><title>T</title><script>var x;</script></head><p>x</p>", QStringLiteral("x¶")},
        {"<ruby>漢<rp>(</rp><rt>kan</rt><rp>)</rp></ruby>", QStringLiteral("漢(kan)")},
        {"<p>a<!-- note -->b</p>", QStringLiteral("ab¶")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible(convert(c.html)), c.text) << c.html;
    }
}

// The blank between the two inline elements lies inside neither of them. In "x y" it sits at
// offset 1 and has to carry the font of the y at offset 2, not that of the x at offset 0.
TEST(KXHTMLAttributedStringBuilder, LoneBlankBetweenInlineElementsTakesTheFollowingLook) {
    const auto text = convert("<p><b>x</b> <i>y</i></p>");
    const qsizetype space = indexOf(text, QStringLiteral(" "));
    const auto* spaceFont = fontAt(text, space);
    const auto* yFont = fontAt(text, space + 1);
    ASSERT_TRUE(spaceFont && yFont);
    EXPECT_TRUE(*spaceFont == *yFont);
    // The bold x must differ from the blank, or the equality above would hold even if both
    // elements had one font.
    EXPECT_FALSE(fontAt(text, 0) && *fontAt(text, 0) == *spaceFont);
}

// Two blanks at the start of a paragraph are taken out of the text and turned into a first line
// indent of twice the font size: at 12 points the indent is 24. A single blank stays as a
// character and gives no indent.
TEST(KXHTMLAttributedStringBuilder, TwoLeadingBlanksGiveATwoEmIndent) {
    struct Case {
        const char* name;
        QByteArray html;
        QString text;
        bool indented;
    };
    // Ideographic and no-break spaces count alike. A centred paragraph loses its two blanks as
    // well but gets no indent, which would push the line off centre.
    const QList<Case> cases = {
        {"two ideographic spaces", "<p>\u3000\u3000正文</p>", QStringLiteral("正文¶"), true},
        {"two blanks", "<p>&#160;&#160;text</p>", QStringLiteral("text¶"), true},
        {"one blank", "<p>\u3000text</p>", QStringLiteral("\u3000text¶"), false},
        {"centred", "<p style=\"text-align:center\">\u3000\u3000c</p>", QStringLiteral("c¶"),
         false},
    };
    for (const Case& c : cases) {
        const auto text = convert(c.html);
        EXPECT_EQ(visible(text), c.text) << c.name;
        const auto style = styleAt(text, 0);
        ASSERT_TRUE(style) << c.name;
        const auto* font = fontAt(text, 0);
        ASSERT_TRUE(font) << c.name;
        if (c.indented) {
            // Measured against the font the text really got, so the check does not depend on the
            // default size.
            EXPECT_DOUBLE_EQ(style->firstLineHeadIndent, 2 * font->pointSize()) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(style->firstLineHeadIndent, 0) << c.name;
        }
    }
}

TEST(KXHTMLAttributedStringBuilder, HeadingsCarryTheirLevelAndSize) {
    const auto text = convert("<h1>One</h1><h3>Three</h3><p>p</p>");
    EXPECT_EQ(visible(text), QStringLiteral("One¶Three¶p¶"));
    EXPECT_EQ(text.attribute(KXHTMLElement::kHeaderLevelKey, 0)->toInteger(), 1);
    EXPECT_EQ(text.attribute(KXHTMLElement::kHeaderLevelKey, indexOf(text, "Three"))->toInteger(),
              3);
    // Searching for the letter with its line feed ties the match to the last paragraph even if a
    // heading text with a p in it is added above.
    const qsizetype p = indexOf(text, "p\n");
    // The level has to end with the heading; body text has no level attribute at all rather than a
    // level of 0.
    EXPECT_FALSE(hasKey(text, KXHTMLElement::kHeaderLevelKey, p));
    EXPECT_GT(fontAt(text, 0)->pointSize(), fontAt(text, p)->pointSize());
}

// An item's line starts with a tab, the marker and another tab. The bullet follows the depth of
// nesting: • for the first level, ◦ for the second and ▪ for the third.
TEST(KXHTMLAttributedStringBuilder, ListsNumberNestAndTakeTheirMarkers) {
    struct Case {
        const char* html;
        QString text;
    };
    // An item that holds only a nested list still gets a line of its own with its marker, so the
    // inner item starts on the next line. A list placed straight inside a list, without an item
    // around it, counts as one level deeper all the same. With list-style-type none both tabs go
    // away along with the marker.
    const QList<Case> cases = {
        {"<ul><li>a</li><li>b</li></ul>", QStringLiteral("\t•\ta¶\t•\tb¶")},
        {"<ol><li>a</li><li>b</li><li>c</li></ol>", QStringLiteral("\t1.\ta¶\t2.\tb¶\t3.\tc¶")},
        {"<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul>",
         QStringLiteral("\t•\ta¶\t◦\tb¶\t▪\tc¶")},
        {"<ul><li><ul><li>inner</li></ul></li></ul>", QStringLiteral("\t•\t¶\t◦\tinner¶")},
        {"<p>x</p><ul><li><ul><li>inner</li></ul></li></ul>",
         QStringLiteral("x¶\t•\t¶\t◦\tinner¶")},
        {"<ol style=\"list-style-type:upper-alpha\"><li>x</li><li>y</li></ol>",
         QStringLiteral("\tA.\tx¶\tB.\ty¶")},
        {"<ul style=\"list-style-type:none\"><li>bare</li></ul>", QStringLiteral("bare¶")},
        {"<ul><li>a</li><ul><li>b</li><ul><li>c</li></ul></ul></ul>",
         QStringLiteral("\t•\ta¶\t◦\tb¶\t▪\tc¶")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible(convert(c.html)), c.text) << c.html;
    }
}

TEST(KXHTMLAttributedStringBuilder, ListItemsCarryListsTabsAndTheLastOneTheListSpacing) {
    // The list's bottom margin belongs after the whole list, so it must show up as paragraph
    // spacing on item b only and not between a and b.
    const auto text = convert("<ul style=\"margin-bottom:20px\"><li>a</li><li>b</li></ul><p>z</p>");
    const qsizetype a = indexOf(text, "a");
    const auto* lists = text.attribute(KXHTMLElement::kTextListsKey, a);
    ASSERT_TRUE(lists && lists->objects());
    EXPECT_EQ(lists->objects()->size(), 1u);
    const auto first = styleAt(text, a);
    ASSERT_TRUE(first);
    // Exactly zero: the list's margin must not leak onto an item that has another one after it.
    EXPECT_EQ(first->paragraphSpacing, 0);
    ASSERT_GE(first->tabStops.size(), 1u);
    // The tab after the marker leads to the item's text, so the last stop has to be left-aligned.
    EXPECT_EQ(first->tabStops.back().alignment, platform::ParagraphAlignment::Left);
    // A nested item's text lies in both lists, outermost first.
    const auto nested = convert("<ul><li>outer<ul><li>inner</li></ul></li></ul>");
    // The attribute on the inner item's text lists each list around it, so two entries are
    // expected here against the single one above.
    const auto* both = nested.attribute(KXHTMLElement::kTextListsKey, indexOf(nested, "inner"));
    ASSERT_TRUE(both && both->objects());
    EXPECT_EQ(both->objects()->size(), 2u);
    const auto last = styleAt(text, indexOf(text, "b"));
    ASSERT_TRUE(last);
    EXPECT_GT(last->paragraphSpacing, 0);
}

TEST(KXHTMLAttributedStringBuilder, TableCellsAreMarkedWithTheirPositions) {
    struct Case {
        const char* name;
        QByteArray html;
        const char* text;
    };
    const QList<Case> cases = {
        {"plain", "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr></table>",
         "A¶B¶C¶D¶"},
        {"div inside cells",
         "<p>before</p><table><tr><td><div>A</div></td><td><div>B</div></td></tr>"
         "<tr><td>C</td><td><div>D</div></td></tr></table><p>after</p>",
         "before¶A¶B¶C¶D¶after¶"},
        {"nested table in a cell",
         "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td><td>"
         "<table><tr><td>X</td></tr></table>D</td></tr></table>",
         "A¶B¶C¶X¶D¶"},
    };
    // The point holds the row in x and the column in y, both counted from 0: B in the first row is
    // (0, 1) and C in the second row is (1, 0). One table serves all the cases, so each HTML
    // snippet must place A to D the same way.
    const QList<std::pair<QString, QPointF>> expected = {
        {QStringLiteral("A"), {0, 0}},
        {QStringLiteral("B"), {0, 1}},
        {QStringLiteral("C"), {1, 0}},
        {QStringLiteral("D"), {1, 1}},
    };
    for (const Case& c : cases) {
        // In the nested case D follows the inner table's X within the same outer cell. It must
        // still get (1, 1), so the inner table may not disturb the row and column count of the
        // outer one.
        const auto text = convert(c.html);
        EXPECT_EQ(visible(text), QString::fromUtf8(c.text)) << c.name;
        for (const auto& [cell, position] : expected) {
            const qsizetype at = indexOf(text, cell);
            platform::TextRange range;
            // The lookup also fills range with the stretch of text over which this value holds.
            const auto* value = text.attribute(kKXTableCellPositionAttribute, at, &range);
            ASSERT_TRUE(value && value->point()) << c.name << " " << cell.toStdString();
            EXPECT_EQ(*value->point(), position) << c.name << " " << cell.toStdString();
            // The range covers the cell's text and its closing line feed, never what came
            // before the table.
            const qsizetype tableStart = text.string().startsWith(QStringLiteral("before")) ? 7 : 0;
            // "before" and its line feed take 7 characters, so in that case the table starts at
            // offset 7; in the others it starts at 0.
            EXPECT_GE(range.location, tableStart) << c.name << " " << cell.toStdString();
            EXPECT_TRUE(range.contains(at)) << c.name;
            // end() is one past the last character, so the closing line feed sits at end() - 1.
            EXPECT_EQ(text.string().at(range.end() - 1), QLatin1Char('\n')) << c.name;
        }
    }
}

// The pictures must be on disk before the conversion, since their real pixel sizes decide the
// fitted ones.
TEST(KXHTMLAttributedStringBuilder, ImagesGetTheirFittedSizes) {
    writePicture(QStringLiteral("wide.png"), {2000, 1000});
    writePicture(QStringLiteral("tall.png"), {100, 1000});
    writePicture(QStringLiteral("small.png"), {40, 20});
    struct Case {
        const char* html;
        QSizeF display;
    };
    // A picture shrinks by one factor for both sides until it fits 300 by 440. The wide one is
    // limited by its width, 300 / 2000 = 0.15, which gives 300 by 150; the tall one by its height,
    // 440 / 1000 = 0.44, which gives 44 by 440. The small one fits already and is not enlarged. A
    // max-height of 100 makes the factor 0.1, hence 200 by 100.
    const QList<Case> cases = {
        {"<p><img src=\"wide.png\"/></p>", {300, 150}},
        {"<p><img src=\"tall.png\"/></p>", {44, 440}},
        {"<p><img src=\"small.png\"/></p>", {40, 20}},
        {"<p><img src=\"wide.png\" style=\"max-height:100px\"/></p>", {200, 100}},
    };
    for (const Case& c : cases) {
        const auto text = convert(c.html, chapterOptions());
        const qsizetype at = text.string().indexOf(QChar(kObject));
        ASSERT_GE(at, 0) << c.html;
        const auto* value = text.attribute(names::attachment, at);
        ASSERT_TRUE(value) << c.html;
        // The attribute stores the attachment under a general type, so the cast also checks that
        // the builder made a KXTextAttachment.
        const auto attachment = std::dynamic_pointer_cast<KXTextAttachment>(value->attachment());
        ASSERT_TRUE(attachment) << c.html;
        EXPECT_EQ(attachment->displaySize(), c.display) << c.html;
        // The run delegate has to be on the same character as the attachment.
        EXPECT_TRUE(hasKey(text, names::runDelegate, at)) << c.html;
    }
}

// An image with width and height both at 100% is treated as a full screen one, and rx-scale
// chooses how it fills the screen.
TEST(KXHTMLAttributedStringBuilder, FullScreenImagesFillTheScreen) {
    writePicture(QStringLiteral("cover.png"), {600, 800});
    const auto text = convert("<body><img src=\"cover.png\" "
                              "style=\"width:100%;height:100%;rx-scale:aspectfill\"/></body>",
                              chapterOptions());
    const qsizetype at = text.string().indexOf(QChar(kObject));
    ASSERT_GE(at, 0);
    const auto attachment = std::dynamic_pointer_cast<KXTextAttachment>(
        text.attribute(names::attachment, at)->attachment());
    ASSERT_TRUE(attachment);
    EXPECT_TRUE(attachment->isFullScreen());
    EXPECT_EQ(attachment->fullscreenContentMode(), KXTextAttachment::AspectFill);
}

TEST(KXHTMLAttributedStringBuilder, LinkTargetsAndLinkKinds) {
    // The expected links are resolved against the same base URL that the conversion gets, so they
    // hold wherever the app home lies.
    const QUrl chapter = chapterOptions().value(KXTextAttachment::kBaseURLDocumentOption).toUrl();
    struct Case {
        const char* html;
        QUrl link;
        bool footnote;
        bool audio;
    };
    // A missing href and an empty one both lead to the chapter itself. White space around an
    // address is trimmed and a blank within it becomes %20. An address with a scheme of its own,
    // such as rx: or https:, is kept unresolved. The footnote mark needs the class attribute to
    // equal the option's name as a whole, so a second class beside it leaves the link an ordinary
    // one.
    const QList<Case> cases = {
        {"<a href=\"next.xhtml#p2\">t</a>", chapter.resolved(QUrl("next.xhtml#p2")), false, false},
        {"<a>t</a>", chapter, false, false},
        {"<a href=\"\">t</a>", chapter, false, false},
        {"<a href=\" \nnote one.xhtml \">t</a>", chapter.resolved(QUrl("note%20one.xhtml")), false,
         false},
        {"<a href=\"rx:search/books.json?keyword=x\">t</a>", QUrl("rx:search/books.json?keyword=x"),
         false, false},
        {"<a href=\"https://example.com/a\">t</a>", QUrl("https://example.com/a"), false, false},
        {"<a class=\"rx-footnote-link\" href=\"#n1\">t</a>", chapter.resolved(QUrl("#n1")), true,
         false},
        {"<a class=\"rx-footnote-link other\" href=\"#n1\">t</a>", chapter.resolved(QUrl("#n1")),
         false, false},
        {"<a class=\"rx-audio-playcontrol\" href=\"a.mp3\">t</a>", chapter.resolved(QUrl("a.mp3")),
         false, true},
    };
    for (const Case& c : cases) {
        const auto text = convert(c.html, chapterOptions());
        const qsizetype at = indexOf(text, "t");
        EXPECT_EQ(linkAt(text, at), c.link) << c.html;
        // Every kind of link gets a GUID, the ones without an href included.
        EXPECT_TRUE(hasKey(text, KXHTMLElement::kGUIDKey, at)) << c.html;
        EXPECT_EQ(hasKey(text, KXHTMLElement::kIsRXFootnoteLinkKey, at), c.footnote) << c.html;
        EXPECT_EQ(hasKey(text, KXHTMLElement::kIsRXAudioControlLinkKey, at), c.audio) << c.html;
    }
}

TEST(KXHTMLAttributedStringBuilder, LinkColourOptionAndDecoration) {
    // The colour is given as a string and the decoration as a flag. Setting the flag to false
    // removes the underline but leaves the colour in place.
    const QVariantMap options{{Builder::kDefaultLinkColorOption, QStringLiteral("#ff0000")},
                              {Builder::kDefaultLinkDecorationOption, false}};
    const auto text = convert("<p>a <a href=\"x.html\">link</a></p>", options);
    const qsizetype at = indexOf(text, "link");
    const auto* color = text.attribute(names::foregroundColor, at);
    ASSERT_TRUE(color && color->color());
    EXPECT_EQ(color->color()->name(), QStringLiteral("#ff0000"));
    EXPECT_FALSE(hasKey(text, KXHTMLElement::kUnderlineKey, at));
    // Converted without options to show that links are underlined by default, so the missing
    // underline above comes from the option.
    const auto plain = convert("<a href=\"x\">u</a>");
    EXPECT_TRUE(hasKey(plain, KXHTMLElement::kUnderlineKey, indexOf(plain, "u")));
}

// Books use "auto" to start a new page (the element's reading of the property).
TEST(KXHTMLAttributedStringBuilder, PageBreakBeforeMarksTheElementsText) {
    const auto text = convert("<p>x</p><div style=\"page-break-before:auto\"><p>A</p></div>"
                              "<p style=\"page-break-before:auto\">B</p>");
    EXPECT_EQ(visible(text), QStringLiteral("x¶A¶B¶"));
    platform::TextRange range;
    const auto* value = text.attribute(kKXPageBreakBefore, indexOf(text, "A"), &range);
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->toBool());
    // "x" and its line feed take offsets 0 and 1, so the div's text "A" with its line feed starts
    // at 2 and is 2 long. The mark covers this stretch and nothing around it.
    EXPECT_EQ(range, (platform::TextRange{2, 2}));
    EXPECT_FALSE(hasKey(text, kKXPageBreakBefore, 0));
    // The same property on a p element leaves no mark, unlike on the div.
    EXPECT_FALSE(hasKey(text, kKXPageBreakBefore, indexOf(text, "B")));
}

TEST(KXHTMLAttributedStringBuilder, PagePropertiesOfTheBody) {
    QVariantMap options = chapterOptions();
    // The div writes its quotes as &quot; because they stand inside a double-quoted style
    // attribute. They have to be decoded before the style is read, or the URL would keep the
    // entity text.
    const auto text =
        convert("<body style=\"rx-page-show-pageno:hidden; rx-page-show-title:hidden; "
                "rx-page-background-color:#336699; rx-background-img:url('bg.png'); "
                "rx-background-repeat:repeat-x; rx-background-position:center\">"
                "<p>one</p><div style=\"rx-background-img:url(&quot;own.png&quot;)\">two</div>"
                "<p>three</p></body>",
                options);
    const QUrl chapter = options.value(KXTextAttachment::kBaseURLDocumentOption).toUrl();
    const qsizetype one = indexOf(text, "one");
    EXPECT_TRUE(text.attribute(KXHTMLElement::kPageHidePageNoKey, one)->toBool());
    // Read at the last character to show that the body's properties reach to the end of the text,
    // past the div that has a background of its own.
    EXPECT_TRUE(text.attribute(KXHTMLElement::kPageHideTitleKey, text.length() - 1)->toBool());
    const auto* color = text.attribute(KXHTMLElement::kPageBackgroundColorKey, one);
    ASSERT_TRUE(color && color->color());
    EXPECT_EQ(color->color()->name(), QStringLiteral("#336699"));
    EXPECT_EQ(*text.attribute(Builder::kPageBackgroundImgSrcKey, one)->url(),
              chapter.resolved(QUrl("bg.png")));
    // Keywords are stored as integers: here repeat-x comes out as 2 and center as 4.
    EXPECT_EQ(text.attribute(KXHTMLElement::kPageBackgroundRepeatKey, one)->toInteger(), 2);
    EXPECT_EQ(text.attribute(KXHTMLElement::kPageBackgroundPositionKey, one)->toInteger(), 4);
    EXPECT_EQ(text.attribute(KXHTMLElement::kPageBackgroundRangeKey, one)->toInteger(), 1);
    // A block with an image of its own keeps it.
    EXPECT_EQ(*text.attribute(Builder::kPageBackgroundImgSrcKey, indexOf(text, "two"))->url(),
              chapter.resolved(QUrl("own.png")));
    // The paragraph after the div has the body's image again, so the div's own image ends with the
    // div.
    EXPECT_EQ(*text.attribute(Builder::kPageBackgroundImgSrcKey, indexOf(text, "three"))->url(),
              chapter.resolved(QUrl("bg.png")));
}

TEST(KXHTMLAttributedStringBuilder, RemoteBackgroundImagesAreNeverTaken) {
    const auto text = convert("<body style=\"rx-background-img:url(http://example.com/x.png)\">"
                              "<p>t</p></body>",
                              chapterOptions());
    // The key is missing altogether; a refused image does not leave an empty or unresolved URL
    // behind.
    EXPECT_FALSE(hasKey(text, Builder::kPageBackgroundImgSrcKey, 0));
}

// In a book, a background picture outside the unpacked folder is never taken, however it is
// written; one inside it is.
TEST(KXHTMLAttributedStringBuilder, BackgroundImagesOutsideTheBookAreNeverTaken) {
    QVariantMap options = chapterOptions();
    const QString book = platform::Paths::home() + QStringLiteral("/book");
    // Names the folder that background pictures must lie in. The relative source resolves to
    // book/images/bg.png and is inside, while "../outside.png" resolves to the folder's parent. An
    // absolute path and a file URL are judged by where they lead as well.
    options.insert(KXTextAttachment::kDocumentRootOption, book);
    const struct {
        const char* source;
        bool taken;
    } cases[] = {
        {"images/bg.png", true},
        {"../outside.png", false},
        {"/etc/hostname", false},
        {"file:///etc/hostname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto text =
            convert(QStringLiteral("<body style=\"rx-background-img:url(%1)\"><p>t</p></body>")
                        .arg(QString::fromLatin1(c.source))
                        .toUtf8(),
                    options);
        // No test writes images/bg.png, so the attribute depends on where the address points and
        // not on whether a picture is there.
        EXPECT_EQ(hasKey(text, Builder::kPageBackgroundImgSrcKey, 0), c.taken);
    }
}

// The ids and their offsets are kept in one map on the very first character instead of on the
// elements' own text. "intro" and its line feed take 6 characters, so both the empty anchor and
// the paragraph after it map to 6.
TEST(KXHTMLAttributedStringBuilder, AnchorsPointAtTheTextThatFollows) {
    const auto text = convert("<p>intro</p><a id=\"mark\"></a><p id=\"p2\">target</p>");
    const auto* value = text.attribute(Builder::kAnchorOffsetKey, 0);
    ASSERT_TRUE(value && value->map());
    const qsizetype target = indexOf(text, "target");
    EXPECT_EQ(value->map()->value(QStringLiteral("mark")).toLongLong(), target);
    EXPECT_EQ(value->map()->value(QStringLiteral("p2")).toLongLong(), target);
    // A reader has to look at offset 0, since the second character already has no map.
    EXPECT_FALSE(hasKey(text, Builder::kAnchorOffsetKey, 1));
    // A text without ids has no map at all, so the lookup can return null and must be checked.
    EXPECT_FALSE(hasKey(convert("<p>no ids</p>"), Builder::kAnchorOffsetKey, 0));
}

// An empty paragraph normally keeps its line feed, which shows as a blank line. The option drops
// that line feed while the paragraphs around it keep theirs.
TEST(KXHTMLAttributedStringBuilder, EmptyParagraphsAndTheRemovalOption) {
    EXPECT_EQ(visible(convert("<p>a</p><p></p><p>b</p>")), QStringLiteral("a¶¶b¶"));
    EXPECT_EQ(visible(convert("<p>a</p><p></p><p>b</p>",
                              {{Builder::kForceRemoveBlankParagraphOption, true}})),
              QStringLiteral("a¶b¶"));
}

TEST(KXHTMLAttributedStringBuilder, DirectionStyleBlocksAndFontElements) {
    // The direction's value is matched without regard to case.
    const auto rtl = convert("<p dir=\"RTL\">r</p>");
    EXPECT_EQ(styleAt(rtl, 0)->baseWritingDirection, platform::WritingDirection::RightToLeft);

    // A style element in the middle of the body still applies to the elements that come after it.
    const auto styled = convert("<p>before</p><style>p.late { color: #00ff00; }</style>"
                                "<p class=\"late\">after</p>");
    const auto* color = styled.attribute(names::foregroundColor, indexOf(styled, "after"));
    ASSERT_TRUE(color && color->color());
    EXPECT_EQ(color->color()->name(), QStringLiteral("#00ff00"));

    const auto font = convert("<h1><font color=\"red\">f</font></h1>");
    // The font element goes back to the default 12 points instead of taking the larger size of the
    // heading around it.
    EXPECT_DOUBLE_EQ(fontAt(font, 0)->pointSize(), 12);
    EXPECT_EQ(font.attribute(names::foregroundColor, 0)->color()->name(),
              QStringLiteral("#ff0000"));
}

TEST(KXHTMLAttributedStringBuilder, OptionsSetTheDefaults) {
    // Style sheets travel as shared pointers wrapped in a variant, so the option value must be
    // made with fromValue on exactly this pointer type.
    auto sheet = std::make_shared<KXCSSStylesheet>(QStringLiteral("p { color: #123456; }"));
    const QVariantMap options{
        {Builder::kTextSizeMultiplierDocumentOption, 1.5},
        {Builder::kDefaultStyleSheetOption, QVariant::fromValue(sheet)},
        {Builder::kDefaultTextAlignmentOption, 3},
        {Builder::kDefaultHeadIndentOption, 7},
    };
    const auto text = convert("<p>t</p>", options);
    // The default size of 12 points times 1.5 gives 18.
    EXPECT_DOUBLE_EQ(fontAt(text, 0)->pointSize(), 18);
    EXPECT_EQ(text.attribute(names::foregroundColor, 0)->color()->name(),
              QStringLiteral("#123456"));
    // The alignment option is an integer, and 3 stands for justified.
    EXPECT_EQ(styleAt(text, 0)->alignment, platform::ParagraphAlignment::Justified);
    // The head indent stays at 7 and is not multiplied along with the text size.
    EXPECT_DOUBLE_EQ(styleAt(text, 0)->headIndent, 7);
}

TEST(KXHTMLAttributedStringBuilder, WillFlushCallbackSeesEveryFlushedElement) {
    QStringList tags;
    // The callback collects into a local list by reference, so the list has to outlive the
    // conversion.
    Builder::WillFlushCallback callback = [&tags](const std::shared_ptr<KXHTMLElement>& element) {
        tags.append(element->tagName());
    };
    convert("<p>a<b>b</b></p><h2>c</h2>",
            {{Builder::kWillFlushBlockCallBackOption, QVariant::fromValue(callback)}});
    // The paragraph comes first because its text "a" is flushed before the b element within it.
    // Each element is reported once, in the order of the text.
    EXPECT_EQ(tags, QStringList({"p", "b", "h2"}));
}

TEST(KXHTMLAttributedStringBuilder, MalformedAndHugeChaptersGiveTheirText) {
    struct Case {
        const char* name;
        QByteArray html;
        QString mustContain;
    };
    // Every added piece leaves a link and a paragraph open, so the chapter is over ten megabytes
    // long and also full of unclosed elements.
    QByteArray huge = "<html><body>";
    while (huge.size() < 10 * 1024 * 1024) {
        huge += "<p>Paragraph with <b>bold</b> words and an <a href=\"#x\">unclosed link<p>";
    }
    // 5000 pairs of div and span open 10,000 elements inside one another and close none. Code that
    // called itself once per level would need as many stack frames here.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<div><span>";
    }
    deep += "bottom";
    // In the invalid UTF-8 case the blank after \xFE also ends the escape; a b right behind it
    // would be read as another hex digit.
    const QList<Case> cases = {
        {"unclosed tags", "<div><p><b><i>deep text", QStringLiteral("deep text")},
        {"bad declared encoding",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=bogus\"><p>ok</p>",
         QStringLiteral("ok")},
        {"invalid utf-8", "<p>a\xFF\xFE b</p>", QStringLiteral("a")},
        {"deep nesting", deep, QStringLiteral("bottom")},
        {"ten megabytes", huge, QStringLiteral("unclosed link")},
    };
    for (const Case& c : cases) {
        const auto text = convert(c.html);
        // Asks only that the words survive. How the damaged markup is split into paragraphs is
        // left open.
        EXPECT_TRUE(text.string().contains(c.mustContain)) << c.name;
    }
}

TEST(KXHTMLAttributedStringBuilder, ObjectsRulesAndGeneratedContent) {
    // No page plays a video: it shows its fallback content, as an object without a picture
    // does.
    const auto video =
        convert("<p>a</p><video src=\"clip.mp4\">fallback text</video><p>b</p>", chapterOptions());
    // The fallback text becomes a paragraph of its own instead of running into the one after it.
    EXPECT_EQ(visible(video), QStringLiteral("a¶fallback text¶b¶"));
    const auto object =
        convert("<p>a</p><object data=\"x.swf\"><p>instead</p></object>", chapterOptions());
    EXPECT_EQ(visible(object), QStringLiteral("a¶instead¶"));

    const auto rule = convert("<p>a</p><hr style=\"background-color:#00ff00\"/><p>b</p>");
    // The text is "a¶¶b¶", so offset 2 is the line feed that stands for the rule and carries its
    // style.
    const auto* style = rule.attribute(Builder::kHorizontalRuleStyleKey, 2);
    ASSERT_TRUE(style && style->map());
    EXPECT_TRUE(style->map()->value(QStringLiteral("Dummy")).toBool());
    EXPECT_EQ(style->map()->value(QStringLiteral("BackgroundColor")).value<QColor>().name(),
              QStringLiteral("#00ff00"));

    // Generated content goes to the front of the element's own paragraph and does not start a new
    // one.
    const auto before =
        convert("<style>p.q:before { content: \"»\"; }</style><p class=\"q\">x</p>");
    EXPECT_EQ(visible(before), QStringLiteral("»x¶"));
}

TEST(KXHTMLAttributedStringBuilder, FullXhtmlChapterWithDeclarationAndDoctype) {
    // Neither the declaration, the doctype, the title nor the line breaks between the blocks may
    // leave characters, and the linked remote style sheet must not stop the conversion. The two
    // ideographic spaces become the indent, so they are missing from the text as well.
    const auto text =
        convert("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title>"
                "<link rel=\"stylesheet\" href=\"http://example.com/remote.css\"/></head>\n"
                "<body>\n<h2>第一章</h2>\n<p>\u3000\u3000正文。</p>\n</body></html>\n");
    EXPECT_EQ(visible(text), QStringLiteral("第一章¶正文。¶"));
}

TEST(KXHTMLAttributedStringBuilder, EveryElementIsFreedAfterTheConversion) {
    // Weak pointers watch the elements without keeping them alive; shared ones would make the
    // check below fail every time.
    QList<std::weak_ptr<KXHTMLElement>> seen;
    Builder::WillFlushCallback callback = [&seen](const std::shared_ptr<KXHTMLElement>& element) {
        // Walks up through the parents, because an element without text of its own may never be
        // passed to the callback and would be missed.
        for (auto ancestor = element; ancestor; ancestor = ancestor->parent()) {
            seen.append(ancestor);
        }
    };
    // A NUL inside a tag once ended the parse with elements still open.
    const QByteArray html = QByteArray::fromBase64(
        "PHAANyA8Yj5iPC9iPjwvcD48Yj5iPC/iPjwvcD48dWxpPnk8L2xpPjwv6Gw+PC9saT48L3VsPg==");
    const auto text =
        convert(html, {{Builder::kWillFlushBlockCallBackOption, QVariant::fromValue(callback)}});
    EXPECT_FALSE(text.isEmpty());
    // With nothing collected the loop below would pass without checking anything.
    ASSERT_FALSE(seen.isEmpty());
    // The converted text still exists at this point, so an expired pointer also shows that the
    // result itself holds on to no element.
    for (const auto& element : std::as_const(seen)) {
        EXPECT_TRUE(element.expired());
    }
}

TEST(KXHTMLAttributedStringBuilder, BookStyleSheetRulesAndTheBlankIndent) {
    // The sheet sets text-indent to 0, yet the two leading blanks still have to give an indent of
    // twice the font size. Ordinary blanks count here just like the ideographic ones.
    auto indentSheet = std::make_shared<KXCSSStylesheet>(QStringLiteral("p { text-indent: 0; }"));
    const auto indented =
        convert("<p>  Two leading blanks.</p>",
                {{Builder::kDefaultStyleSheetOption, QVariant::fromValue(indentSheet)}});
    EXPECT_EQ(visible(indented), QStringLiteral("Two leading blanks.¶"));
    EXPECT_DOUBLE_EQ(styleAt(indented, 0)->firstLineHeadIndent,
                     2 * fontAt(indented, 0)->pointSize());

    auto sheet = std::make_shared<KXCSSStylesheet>(
        QStringLiteral(".center { text-align: center; color: #aa3300; }"));
    const QVariantMap options{{Builder::kDefaultStyleSheetOption, QVariant::fromValue(sheet)}};
    // The first paragraph has no class, so the sheet's rule has to pick out the second one alone
    // by its class.
    const auto text = convert("<p>first</p><p class=\"center\">middle</p>", options);
    const qsizetype middle = indexOf(text, "middle");
    EXPECT_EQ(styleAt(text, middle)->alignment, platform::ParagraphAlignment::Center);
    EXPECT_EQ(text.attribute(names::foregroundColor, middle)->color()->name(),
              QStringLiteral("#aa3300"));
}

TEST(KXHTMLAttributedStringBuilder, CellWithoutBordersTakesThePreviousCellsBorder) {
    const auto text =
        convert("<table><tr><td style=\"display:table-cell; border-left:2px solid #ff0000\">A</td>"
                "<td style=\"display:table-cell\">B</td></tr></table>");
    // Gives the last text block listed for the cell's text, or null when there is none. The blocks
    // are shared pointers, so the caller can compare them to see whether two cells use the same
    // one.
    const auto blockOf = [&text](const QString& cell) -> std::shared_ptr<KXTextBlock> {
        const auto* blocks = text.attribute(KXHTMLElement::kTextBlocksKey, indexOf(text, cell));
        if (!blocks || !blocks->objects()) {
            return nullptr;
        }
        const auto all = platform::sharedObjectsOf<KXTextBlock>(*blocks->objects());
        return all.empty() ? nullptr : all.back();
    };
    const auto first = blockOf(QStringLiteral("A"));
    const auto second = blockOf(QStringLiteral("B"));
    ASSERT_TRUE(first && second);
    // Two separate blocks are needed; with one block shared by both cells the border comparisons
    // below would always agree.
    ASSERT_NE(first, second);
    EXPECT_GT(first->border().left, 0);
    EXPECT_EQ(second->border().left, first->border().left);
    EXPECT_EQ(second->borderColor(), first->borderColor());
}

TEST(KXHTMLAttributedStringBuilder, CurlyQuotesAmongLatinLettersTakeProportionalForms) {
    // The default family is not installed here, so the text is set in the CJK system face,
    // whose quotes are full-width unless its proportional forms are asked for.
    const auto text = convert(QStringLiteral("<p>It’s “so” ‘here’</p><p>他说：“你好”。</p>"
                                             "<p>“</p><p>他说“OK”，好</p>")
                                  .toUtf8());
    struct Case {
        QString context;
        qsizetype offset;
        bool proportional;
    };
    // Offsets count from the start of the context: in "It’s" the quote is at 2, in "‘here’" the
    // closing one is at 5. Quotes take the proportional form in Latin text only. Those around "OK"
    // do not, since the Chinese character before them decides, and a quote alone in its paragraph
    // does not either.
    const Case cases[] = {
        {QStringLiteral("It’s"), 2, true},      {QStringLiteral("“so”"), 0, true},
        {QStringLiteral("“so”"), 3, true},      {QStringLiteral("‘here’"), 0, true},
        {QStringLiteral("‘here’"), 5, true},    {QStringLiteral("：“你好”"), 1, false},
        {QStringLiteral("：“你好”"), 4, false}, {QStringLiteral("¶“¶"), 1, false},
        {QStringLiteral("说“OK”"), 1, false},   {QStringLiteral("说“OK”"), 4, false},
    };
    // Searching the visible form lets a context include the paragraph mark. The offsets carry over
    // to the text because each mark replaces exactly one character.
    const QString shown = visible(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context.toStdString() + " +" + std::to_string(c.offset));
        const qsizetype at = shown.indexOf(c.context);
        ASSERT_GE(at, 0);
        const platform::Font* font = fontAt(text, at + c.offset);
        ASSERT_NE(font, nullptr);
        // The face has to offer the pwid feature, or the cases that expect it unused would pass
        // for the wrong reason.
        ASSERT_TRUE(font->face()->hasFeature(QByteArrayLiteral("pwid")));
        EXPECT_EQ(font->featureTags().contains(QByteArrayLiteral("pwid")), c.proportional);
    }
    // The English line is one stretch of one font, so it stays one shaping run; the Chinese
    // paragraph keeps the plain face.
    platform::TextRange run;
    text.attribute(names::font, indexOf(text, QStringLiteral("It")), &run);
    EXPECT_EQ(run.location, indexOf(text, QStringLiteral("It")));
    // "here’" has 5 characters, so the run must reach past its closing quote and take in the whole
    // line.
    EXPECT_GE(run.end(), indexOf(text, QStringLiteral("here’")) + 5);
    EXPECT_TRUE(fontAt(text, indexOf(text, QStringLiteral("他")))->featureTags().isEmpty());
}

TEST(KXHTMLAttributedStringBuilder, QuotesAfterAFaceWithoutProportionalFormsStillTakeThem) {
    // Stretches in a face without the forms are passed over; the quotes of the stretch in the
    // CJK system face right after them still take the forms, and those of a later stretch in
    // the plain face do not.
    const auto text =
        convert(QStringLiteral("<p><span style=\"font-family: 'DejaVu Sans'\">a “b” ‘c’</span>"
                               " then “d” and <span style=\"font-family: 'DejaVu Sans'\">“e”</span>"
                               " and ‘f’</p>")
                    .toUtf8());
    const QString shown = visible(text);
    struct Case {
        QString context;
        qsizetype offset;
        bool offered;
        bool proportional;
    };
    // The offered column says whether the face has the feature, the proportional column whether it
    // is used. The cases that expect false need the DejaVu Sans family to be found, because text
    // in the CJK system face would report the feature as present.
    const Case cases[] = {
        {QStringLiteral("“b”"), 0, false, false}, {QStringLiteral("‘c’"), 2, false, false},
        {QStringLiteral("“d”"), 0, true, true},   {QStringLiteral("“d”"), 2, true, true},
        {QStringLiteral("“e”"), 0, false, false}, {QStringLiteral("‘f’"), 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context.toStdString() + " +" + std::to_string(c.offset));
        const qsizetype at = shown.indexOf(c.context);
        ASSERT_GE(at, 0);
        const platform::Font* font = fontAt(text, at + c.offset);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->face()->hasFeature(QByteArrayLiteral("pwid")), c.offered);
        EXPECT_EQ(font->featureTags().contains(QByteArrayLiteral("pwid")), c.proportional);
    }
}

TEST(KXHTMLAttributedStringBuilder, RepeatedPartsAreGrowingBeginningsOfTheText) {
    QString body;
    for (int i = 0; i < 200; ++i) {
        body +=
            QStringLiteral("<p>Paragraph %1 with words enough to make a line or two.</p>").arg(i);
        // Adds a table after paragraphs 10, 60, 110 and 160, so the growing parts also have to
        // cope with cells between the paragraphs.
        if (i % 50 == 10) {
            body += QStringLiteral("<table><tr><td>a cell</td><td>another</td></tr></table>");
        }
    }
    const QByteArray html =
        (QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>")).toUtf8();
    constexpr qint64 kStep = 1000;
    std::vector<platform::AttributedString> parts;
    QVariantMap options;
    // The callback copies each part into the vector, so all of them can be compared with the whole
    // text once it is finished.
    options.insert(
        Builder::kPartCallbackOption,
        QVariant::fromValue(Builder::PartCallback([&parts](const platform::AttributedString& part) {
            parts.push_back(part);
            return true;
        })));
    options.insert(Builder::kPartLengthOption, kStep);
    options.insert(Builder::kPartRepeatLengthOption, kStep);
    const auto whole = convert(html, options);
    // Makes sure the repeat really took place before the loop checks how the parts grow.
    ASSERT_GT(parts.size(), 4u);
    qint64 previous = 0;
    for (const auto& part : parts) {
        // Each at least a step (or a quarter) longer than the one before, and the text's start.
        EXPECT_GE(part.length(), previous + std::max(kStep, previous / 4));
        EXPECT_TRUE(whole.string().startsWith(part.string()));
        previous = part.length();
    }
    // Without the repeat, one part.
    parts.clear();
    options.remove(Builder::kPartRepeatLengthOption);
    convert(html, options);
    EXPECT_EQ(parts.size(), 1u);
}

TEST(KXHTMLAttributedStringBuilder, AParentsTopMarginGoesBeforeItsFirstLineOnly) {
    const auto text =
        convert(QStringLiteral("<div style=\"margin-top:20pt\"><div>one</div>"
                               "<div>two <span>span</span></div><div>three</div></div>"
                               "<ul style=\"margin-top:12pt\"><li>first</li><li>second</li></ul>"
                               "<div style=\"margin-top:20pt\">lead<div>after text</div></div>"
                               "<div style=\"margin-top:20pt\"><div style=\"margin-top:"
                               "6pt\">own</div><div style=\"margin-top:6pt\">own too</div></div>")
                    .toUtf8());
    struct Case {
        const char* part;
        double before;
    };
    // The margin of 20 goes to "one" as the first line of its parent, and the siblings after it
    // get 0. "after text" gets 0 because "lead" already came first in that div. Where the first
    // child has a margin of its own, that one wins: "own" has 6, neither 20 nor the sum of 26.
    const Case cases[] = {
        {"one", 20},   {"two", 0},        {"three", 0}, {"first", 12},
        {"second", 0}, {"after text", 0}, {"own", 6},   {"own too", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const auto style = styleAt(text, indexOf(text, QString::fromUtf8(c.part)));
        ASSERT_TRUE(style);
        EXPECT_DOUBLE_EQ(style->paragraphSpacingBefore, c.before);
    }
    // An inline element keeps the style of the paragraph it sits in.
    EXPECT_EQ(*styleAt(text, indexOf(text, QStringLiteral("span"))),
              *styleAt(text, indexOf(text, QStringLiteral("two"))));
}

TEST(KXHTMLAttributedStringBuilder, NestedListsNumberEachOfTheirItems) {
    // Each inner list counts from its own start, and the outer one goes on where it stopped: Intro
    // is 2 although three inner items came in between, and its inner list begins at a again.
    const auto text = convert(QByteArrayLiteral(
        "<ol><li>Preface<ol style=\"list-style-type:lower-alpha\"><li>one</li><li>two</li>"
        "<li>three</li></ol></li><li>Intro<ol style=\"list-style-type:lower-alpha\"><li>four</li>"
        "</ol></li><li>End</li></ol>"));
    QStringList markers;
    for (const QString& line : text.string().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line such as tab, "1.", tab, "Preface" splits into an empty field, the marker and the
        // text, so fields 1 and 2 join to "1.Preface".
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Stops before the at() calls below when a line has no marker, since at() requires an
        // index within the list.
        ASSERT_GE(fields.size(), 3) << line.toStdString();
        markers.append(fields.at(1) + fields.at(2));
    }
    EXPECT_EQ(markers, (QStringList{QStringLiteral("1.Preface"), QStringLiteral("a.one"),
                                    QStringLiteral("b.two"), QStringLiteral("c.three"),
                                    QStringLiteral("2.Intro"), QStringLiteral("a.four"),
                                    QStringLiteral("3.End")}));
}

TEST(KXHTMLAttributedStringBuilder, HeaderAndEmptyCellsKeepTheirColumnsAndEveryCellItsBox) {
    const auto text = convert(
        QByteArrayLiteral("<table><tr><th> </th><th>no</th><th>yes</th></tr>"
                          "<tr><td>Readium</td><td></td><td>shown</td></tr></table><p>after</p>"));
    // A cell that is empty or holds only a blank comes out as a no-break space, so it has a
    // character to carry its position and its column is not lost.
    EXPECT_EQ(visible(text), QStringLiteral("\u00A0¶no¶yes¶Readium¶\u00A0¶shown¶after¶"));
    struct Case {
        qsizetype at;
        QPointF position;
    };
    const QString& plain = text.string();
    // "Readium" has 7 letters and a line feed, so 8 characters on lies the no-break space of the
    // empty cell beside it. Offset 0 is the blank header cell.
    const Case cases[] = {
        {0, {0, 0}},
        {plain.indexOf(QStringLiteral("no")), {0, 1}},
        {plain.indexOf(QStringLiteral("yes")), {0, 2}},
        {plain.indexOf(QStringLiteral("Readium")), {1, 0}},
        {plain.indexOf(QStringLiteral("Readium")) + 8, {1, 1}},
        {plain.indexOf(QStringLiteral("shown")), {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const auto* value = text.attribute(kKXTableCellPositionAttribute, c.at);
        ASSERT_TRUE(value && value->point());
        EXPECT_EQ(*value->point(), c.position);
        // Cells without rules of their own still get the box the frame lays rows out with.
        const auto* blocks = text.attribute(KXHTMLElement::kTextBlocksKey, c.at);
        ASSERT_TRUE(blocks && blocks->objects());
        EXPECT_FALSE(platform::sharedObjectsOf<KXTextBlock>(*blocks->objects()).empty());
    }
    // The position must end with the table, so the paragraph after it has none.
    EXPECT_FALSE(
        text.attribute(kKXTableCellPositionAttribute, indexOf(text, QStringLiteral("after"))));
}

TEST(KXHTMLAttributedStringBuilder, PreformattedTextIsNeverJustified) {
    const auto text =
        convert(QByteArrayLiteral("<body style=\"text-align:justify\"><p>prose</p><pre>&lt;item  "
                                  "href=\"a\"/&gt;</pre></body>"));
    // Shows that the body's alignment does reach an ordinary paragraph, so the result for pre
    // below is an exception and not a rule that failed to apply.
    EXPECT_EQ(styleAt(text, indexOf(text, QStringLiteral("prose")))->alignment,
              platform::ParagraphAlignment::Justified);
    // The entities are decoded in the text, so the search uses a real angle bracket.
    EXPECT_NE(styleAt(text, indexOf(text, QStringLiteral("<item")))->alignment,
              platform::ParagraphAlignment::Justified);
}

namespace {

// The family of the face a paragraph gets from a body rule naming `families`.
QString familyFromBodyRule(const QString& families) {
    // The family list goes into a style element and not a style attribute, so names in double
    // quotes need no escaping. The paragraph has no family of its own and inherits the one of the
    // body.
    const auto text = convert(QStringLiteral("<style>body { font-family: %1; }</style><p>text</p>")
                                  .arg(families)
                                  .toUtf8());
    const platform::Font* font = fontAt(text, indexOf(text, QStringLiteral("text")));
    return font ? font->familyName() : QString();
}

} // namespace

TEST(KXHTMLAttributedStringBuilder, TheFirstFamilyOfAListThatExistsIsUsed) {
    // Each list gets what its first existing entry gets on its own; a list must never fall to
    // the plain default because its entries run together.
    const struct {
        const char* list;
        const char* alone;
    } cases[] = {
        {"'Zozuru No Such Face', monospace", "monospace"},
        {"\"Zozuru No Such Face\", serif", "serif"},
        {"'DejaVu Sans Mono', serif", "'DejaVu Sans Mono'"},
        {"serif, monospace", "serif"},
        {"times, 'times new roman', serif", "times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The expected face comes from a conversion too, so the test does not fix which face this
        // machine uses for serif or monospace.
        const QString expected = familyFromBodyRule(QString::fromUtf8(c.alone));
        // Two lookups that both found no font would give equal empty names, so an empty one has to
        // fail here.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(familyFromBodyRule(QString::fromUtf8(c.list)), expected);
    }
    // Serif and monospace lists do end on different faces.
    EXPECT_NE(familyFromBodyRule(QStringLiteral("'Zozuru No Such Face', serif")),
              familyFromBodyRule(QStringLiteral("'Zozuru No Such Face', monospace")));
}

} // namespace kxhtmlattributedstringbuildertest
