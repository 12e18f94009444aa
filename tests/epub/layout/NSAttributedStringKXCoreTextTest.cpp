/*
 * Checks the conversion of attributed text back to HTML and plain text, together with the helpers
 * that find lists, blocks, anchors and attachments in it and that write list item prefixes. Early
 * tests assemble text by hand, run by run, so the expected markup can be compared character by
 * character. Later ones build the text from HTML first and export it again, which covers the
 * attributes the builder really writes. A list is known by its shared object, and a list prefix by
 * its field mark; the exporter, the counting and the range searches rely on these. Tests that need
 * a font are skipped where none matches.
 */
#include "epub/layout/NSAttributedStringKXCoreText.h"
#include "tests/support/TestEnvironment.h"

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/text/SharedObjectList.h"
#include "platform/text/TextAttributeNames.h"

#include "platform/text/FontMatcher.h"

#include <gtest/gtest.h>

namespace nsattributedstringkxcoretexttest {

namespace names = platform::TextAttributeName;
using Export = NSAttributedStringKXCoreText;
using platform::AttributedString;
using platform::AttributeMap;
using platform::TextRange;

namespace {

// Each call makes a separate list object, which matters because lists are told apart by object and
// not by style. PositionInherit keeps the words "inside" and "outside" out of the exported tag.
std::shared_ptr<KXCSSListStyle> listOf(const char* type, qint64 start = 1) {
    auto list = std::make_shared<KXCSSListStyle>(
        QVariantMap{{QStringLiteral("list-style-type"), QString::fromLatin1(type)}});
    list->setStartingItemNumber(start);
    list->setPosition(KXCSSListStyle::PositionInherit);
    return list;
}

platform::AttributeValue lists(std::vector<std::shared_ptr<KXCSSListStyle>> styles) {
    return platform::makeSharedObjectList(styles);
}

// Appends list items as the builder writes them: each item's prefix (with the field mark) and
// its text, ending in a line feed, inside the given lists.
void appendItem(AttributedString& text, const std::vector<std::shared_ptr<KXCSSListStyle>>& in,
                qint64 number, const QString& itemText) {
    // The last list in the vector is the innermost one and supplies the marker, so the vector must
    // not be empty. A list without a marker gives an empty prefix.
    const QString prefix = in.back()->prefixWithCounter(number).value_or(QString());
    // The prefix and the item's text are separate runs. Only the prefix carries the field mark,
    // which lets the export leave out the number while keeping the text; without it "1." would
    // show up inside the li element.
    text.append(prefix, {{KXHTMLElement::kTextListsKey, lists(in)},
                         {Export::kFieldKey, Export::kListPrefixField}});
    text.append(itemText + QLatin1Char('\n'), {{KXHTMLElement::kTextListsKey, lists(in)}});
}

// Returns no value when the machine has no matching font, so the caller can skip its test instead
// of failing.
std::optional<platform::Font> fontOfSize(double size, bool bold = false) {
    KXCoreTextFontDescriptor descriptor;
    descriptor.setPointSize(size);
    descriptor.setBoldTrait(bold);
    const auto font = descriptor.newMatchingFont();
    return font ? std::optional<platform::Font>(*font) : std::nullopt;
}

} // namespace

// A line feed ends a paragraph and turns it into a p element; text left over after the last line
// feed becomes a span. "a\n\nb\n" thus splits into "a", an empty paragraph and "b", and the empty
// one is still written. Empty text gives no markup at all.
TEST(NSAttributedStringKXCoreText, PlainParagraphsAndTheLastSpan) {
    const struct {
        const char16_t* text;
        const char* html;
    } cases[] = {
        {u"Hello", "<span>Hello</span>\n"},
        {u"Hello\n", "<p>Hello</p>\n"},
        {u"a\n\nb\n", "<p>a</p>\n<p></p>\n<p>b</p>\n"},
        {u"a<b & c", "<span>a&lt;b &amp; c</span>\n"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(Export::htmlString(AttributedString(QString::fromUtf16(c.text))),
                  QString::fromUtf8(c.html));
    }
}

// The header level picks the block tag, so level 2 gives h2. Inside a paragraph a run without
// styling, such as the single space, is written bare. A styled run gets a span, but a link carries
// its style on the a element itself instead of in an extra span. The ampersand in the address is
// escaped because it stands in an attribute.
TEST(NSAttributedStringKXCoreText, RunStylesLinksAndHeadings) {
    AttributedString text;
    text.append(QStringLiteral("Title\n"), {{KXHTMLElement::kHeaderLevelKey, 2}});
    text.append(QStringLiteral("red"), {{names::foregroundColor, QColor(Qt::red)}});
    text.append(QStringLiteral(" "), {});
    text.append(QStringLiteral("under"), {{KXHTMLElement::kUnderlineKey, 1}});
    text.append(QStringLiteral("gone"), {{KXHTMLElement::kStrikeOutKey, true},
                                         {KXHTMLElement::kBackgroundColorKey, QColor(Qt::yellow)}});
    text.append(QStringLiteral("2"), {{names::superscript, 1}});
    text.append(QStringLiteral("link"),
                {{KXHTMLElement::kLinkKey, QUrl(QStringLiteral("chapter2.xhtml#n1"))}});
    text.append(QStringLiteral("blue link\n"),
                {{KXHTMLElement::kLinkKey, QUrl(QStringLiteral("https://example.com/a?b=1&c=2"))},
                 {names::foregroundColor, QColor(Qt::blue)}});
    EXPECT_EQ(Export::htmlString(text),
              QStringLiteral("<h2>Title</h2>\n"
                             "<p><span style=\"color:#ff0000;\">red</span> "
                             "<span style=\"text-decoration:underline;\">under</span>"
                             "<span style=\"background-color:#ffff00;text-decoration:line-through;"
                             "\">gone</span>"
                             "<span style=\"vertical-align:super;\">2</span>"
                             "<a href=\"chapter2.xhtml#n1\">link</a>"
                             "<a href=\"https://example.com/a?b=1&amp;c=2\" "
                             "style=\"color:#0000ff;\">blue link</a></p>\n"));
}

// List tags are written when the set of lists changes between paragraphs, not for each item. Going
// from {decimal} to {decimal, square} opens only the ul, and "after", which has no lists, closes
// the inner list before the outer one. The nested ul stands directly in the ol, beside its items.
TEST(NSAttributedStringKXCoreText, ListsOpenAndCloseAroundTheirItems) {
    const auto decimal = listOf("decimal");
    const auto square = listOf("square");
    AttributedString text;
    appendItem(text, {decimal}, 1, QStringLiteral("one"));
    appendItem(text, {decimal}, 2, QStringLiteral("two"));
    appendItem(text, {decimal, square}, 1, QStringLiteral("inner"));
    text.append(QStringLiteral("after\n"), {});
    EXPECT_EQ(Export::htmlString(text), QStringLiteral("<ol style=\"list-style='decimal';\">\n"
                                                       "<li>one</li>\n"
                                                       "<li>two</li>\n"
                                                       "<ul style=\"list-style='square';\">\n"
                                                       "<li>inner</li>\n"
                                                       "</ul>\n"
                                                       "</ol>\n"
                                                       "<p>after</p>\n"));

    // Here the text ends while still inside the list, with no later paragraph to trigger the
    // closing tag, so the export has to close what is open at the end.
    AttributedString open;
    appendItem(open, {square}, 1, QStringLiteral("only"));
    EXPECT_EQ(Export::htmlString(open), QStringLiteral("<ul style=\"list-style='square';\">\n"
                                                       "<li>only</li>\n"
                                                       "</ul>\n"));
}

// Numbered and lettered types give ol, the others ul. An inherited or invalid type is written as
// disc, so the tag still names a real style. Position 0 adds no word, 1 adds "inside" and 2 adds
// "outside".
TEST(NSAttributedStringKXCoreText, ListTagsNameTypeAndPosition) {
    const struct {
        qint64 type;
        qint64 position;
        const char* open;
        const char* close;
    } cases[] = {
        {KXCSSListStyle::TypeDecimal, 0, "<ol style=\"list-style='decimal';\">", "</ol>"},
        {KXCSSListStyle::TypeLowerAlpha, 1, "<ol style=\"list-style='lower-alpha inside';\">",
         "</ol>"},
        {KXCSSListStyle::TypeUpperLatin, 2, "<ol style=\"list-style='upper-latin outside';\">",
         "</ol>"},
        {KXCSSListStyle::TypeInherit, 0, "<ul style=\"list-style='disc';\">", "</ul>"},
        {KXCSSListStyle::TypeNone, 0, "<ul style=\"list-style='none';\">", "</ul>"},
        {KXCSSListStyle::TypeCircle, 2, "<ul style=\"list-style='circle outside';\">", "</ul>"},
        {KXCSSListStyle::TypeImage, 0, "<ul style=\"list-style='image';\">", "</ul>"},
        {KXCSSListStyle::kInvalidValue, 0, "<ul style=\"list-style='disc';\">", "</ul>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        KXCSSListStyle list;
        list.setType(c.type);
        list.setPosition(c.position);
        EXPECT_EQ(Export::_tagRepresentationForListStyle(list, false), QString::fromUtf8(c.open));
        EXPECT_EQ(Export::_tagRepresentationForListStyle(list, true), QString::fromUtf8(c.close));
    }
}

// A font that covers the whole paragraph is written once on the p element, and its run then needs
// no span. As soon as two fonts share a paragraph, as in "small" and "big", each run carries its
// own font and the p has no style.
TEST(NSAttributedStringKXCoreText, FontCssGoesToTheBlockWhenItSpansTheParagraph) {
    const auto regular = fontOfSize(12);
    const auto large = fontOfSize(20);
    if (!regular || !large) {
        ZOZURU_SKIP_WITHOUT_FONT("no font matches on this machine");
    }
    // The expected CSS is taken from the matched fonts, because which family matches depends on
    // the machine.
    const QString regularCss =
        KXCoreTextFontDescriptor::fontDescriptorForCTFont(*regular).cssStyleRepresentation();
    const QString largeCss =
        KXCoreTextFontDescriptor::fontDescriptorForCTFont(*large).cssStyleRepresentation();

    AttributedString text;
    text.append(QStringLiteral("one font\n"), {{names::font, *regular}});
    text.append(QStringLiteral("small"), {{names::font, *regular}});
    text.append(QStringLiteral("big\n"), {{names::font, *large}});
    EXPECT_EQ(
        Export::htmlString(text),
        QStringLiteral("<p style=\"%1\">one font</p>\n"
                       "<p><span style=\"%1\">small</span><span style=\"%2\">big</span></p>\n")
            .arg(regularCss, largeCss));
}

TEST(NSAttributedStringKXCoreText, ParagraphStyleGivesTheBlockStyle) {
    platform::ParagraphStyle centred;
    centred.alignment = platform::ParagraphAlignment::Center;
    AttributedString text(QStringLiteral("mid\n"), {{names::paragraphStyle, centred}});
    EXPECT_EQ(Export::htmlString(text),
              QStringLiteral("<p style=\"text-align:center;\">mid</p>\n"));
}

// The four attachments cover the different outcomes: an image with size and alignment, a video,
// and two that leave no trace in the markup, namely an iframe and an attachment with neither
// address nor picture. The surrounding "a" and "b" show that text next to a dropped attachment
// stays in place.
TEST(NSAttributedStringKXCoreText, AttachmentsBecomeImagesAndVideos) {
    auto image = std::make_shared<KXTextAttachment>();
    // A file inside the application bundle is written relative to it: "/opt/Zozuru.app/images/a
    // b.png" becomes "images/a b.png", with the space left as it is.
    image->setContentURL(QUrl::fromLocalFile(QStringLiteral("/opt/Zozuru.app/images/a b.png")));
    image->setOriginalSize({10, 20});
    image->setVerticalAlignment(KXTextAttachment::Center);
    // The attachment's own src and style entries must not reach the tag, since the exporter writes
    // both itself and they would appear twice. Other entries such as alt pass through, with quotes
    // escaped.
    image->setAttributes({{QStringLiteral("src"), QStringLiteral("ignored")},
                          {QStringLiteral("style"), QStringLiteral("ignored")},
                          {QStringLiteral("alt"), QStringLiteral("A \"quote\"")}});
    auto video = std::make_shared<KXTextAttachment>();
    video->setContentType(KXTextAttachment::Video);
    video->setContentURL(QUrl(QStringLiteral("media/clip.mp4")));
    auto frame = std::make_shared<KXTextAttachment>();
    frame->setContentType(KXTextAttachment::IFrame);
    frame->setContentURL(QUrl(QStringLiteral("https://example.com/embed/x")));
    auto noSource = std::make_shared<KXTextAttachment>();

    AttributedString text;
    const QString object(QChar(u'\uFFFC'));
    text.append(QStringLiteral("a"), {});
    text.append(object, {{names::attachment, image}});
    text.append(object, {{names::attachment, video}});
    text.append(object, {{names::attachment, frame}});
    text.append(object, {{names::attachment, noSource}});
    text.append(QStringLiteral("b\n"), {});
    EXPECT_EQ(Export::htmlString(text),
              QStringLiteral("<p>a<img src=\"images/a b.png\" "
                             "style=\"width:10px;height:20px;vertical-align:middle;\" "
                             "alt=\"A &quot;quote&quot;\" />"
                             "<video src=\"media/clip.mp4\" />b</p>\n"));
}

// With no address to point at, the pixels themselves are encoded as PNG into the src. The text has
// no line feed, so the picture sits in a span and not in a p. Only the start is compared, as the
// encoded bytes may differ between image library builds.
TEST(NSAttributedStringKXCoreText, PictureWithoutAddressIsWrittenAsDataURL) {
    auto image = std::make_shared<KXTextAttachment>();
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image->setContents(picture);
    const AttributedString text(QString(QChar(u'\uFFFC')), {{names::attachment, image}});
    const QString html = Export::htmlString(text);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<span><img src=\"data:image/png;base64,")))
        << html.toStdString();
}

// Each object replacement character becomes a visible marker, including one at the very end, and
// empty text stays empty.
TEST(NSAttributedStringKXCoreText, PlainTextMarksAttachments) {
    EXPECT_EQ(Export::plainTextString(AttributedString(QString::fromUtf16(u"a\uFFFCb\uFFFC"))),
              QStringLiteral("a[图]b[图]"));
    EXPECT_EQ(Export::plainTextString(AttributedString()), QString());
}

// Numbers are counted from the list's starting number through the text before the index. The outer
// list starts at 3; its nested items "a" and "b" do not advance it, so at "b" the outer number is
// still 3 and the inner one 2, and the next outer item is 4. Text outside the list gives 0.
TEST(NSAttributedStringKXCoreText, ItemNumbersCountPerList) {
    const auto outer = listOf("decimal", 3);
    const auto inner = listOf("lower-alpha");
    AttributedString text;
    text.append(QStringLiteral("before\n"), {});
    appendItem(text, {outer}, 3, QStringLiteral("three"));
    appendItem(text, {outer, inner}, 1, QStringLiteral("a"));
    appendItem(text, {outer, inner}, 2, QStringLiteral("b"));
    appendItem(text, {outer}, 4, QStringLiteral("four"));
    appendItem(text, {outer}, 5, QStringLiteral("five"));
    const QString& plain = text.string();
    // The line feed in "a\n" and "b\n" is part of the search. A bare "b" would be found in
    // "before" at index 0, and a bare "a" in the item's own marker rather than in its text.
    const struct {
        const char* marker;
        std::shared_ptr<KXCSSListStyle> list;
        qint64 number;
    } cases[] = {
        {"three", outer, 3}, {"a\n", inner, 1},  {"b\n", inner, 2},    {"b\n", outer, 3},
        {"four", outer, 4},  {"five", outer, 5}, {"before", outer, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        const qsizetype index = plain.indexOf(QString::fromUtf8(c.marker));
        ASSERT_GE(index, 0);
        EXPECT_EQ(Export::itemNumberInTextList(text, c.list, index), c.number);
    }
}

// The two lists have the same style but are different objects, so searching for the second must
// fail where the first one is found.
TEST(NSAttributedStringKXCoreText, RangesOfListsAndBlocks) {
    const auto list = listOf("disc");
    const auto other = listOf("disc");
    const auto block = std::make_shared<KXTextBlock>();
    AttributedString text;
    text.append(QStringLiteral("x\n"), {});
    appendItem(text, {list}, 1, QStringLiteral("one"));
    appendItem(text, {list}, 2, QStringLiteral("two"));
    text.append(
        QStringLiteral("boxed\n"),
        {{KXHTMLElement::kTextBlocksKey,
          platform::makeSharedObjectList(std::vector<std::shared_ptr<KXTextBlock>>{block})}});
    // "x\n" takes up indexes 0 and 1, so the list begins at 2, with the first item's prefix; the
    // prefixes count as part of the list.
    const qsizetype listStart = 2;
    const qsizetype listEnd = text.string().indexOf(QStringLiteral("boxed"));
    // An index at either end of the list gives the same range, so a caller can ask from anywhere
    // inside it. A miss is reported as location 0 with kNotFound as the length, which means the
    // length has to be tested and not the location.
    EXPECT_EQ(Export::rangeOfTextList(text, list, listEnd - 1),
              (TextRange{listStart, listEnd - listStart}));
    EXPECT_EQ(Export::rangeOfTextList(text, list, listStart),
              (TextRange{listStart, listEnd - listStart}));
    EXPECT_EQ(Export::rangeOfTextList(text, other, listStart),
              (TextRange{0, TextRange::kNotFound}));
    EXPECT_EQ(Export::rangeOfTextList(text, list, 0), (TextRange{0, TextRange::kNotFound}));
    // The block covers "boxed\n", 6 characters with its line feed. An index beyond the end of the
    // text is answered as a miss and not as an error.
    EXPECT_EQ(Export::rangeOfTextBlock(text, block, text.length() - 1), (TextRange{listEnd, 6}));
    EXPECT_EQ(Export::rangeOfTextBlock(text, block, text.length() + 5),
              (TextRange{0, TextRange::kNotFound}));
}

// The colour splits the anchor into two runs, yet one range comes back: it starts after the 6
// characters of "intro " and spans "note" and " again", 4 + 6 = 10. In contrast to lists and
// blocks, a miss here puts kNotFound in the location and 0 in the length.
TEST(NSAttributedStringKXCoreText, AnchorsByName) {
    AttributedString text;
    text.append(QStringLiteral("intro "), {});
    text.append(QStringLiteral("note"), {{KXHTMLElement::kAnchorKey, QStringLiteral("n1")}});
    text.append(QStringLiteral(" again"), {{KXHTMLElement::kAnchorKey, QStringLiteral("n1")},
                                           {names::foregroundColor, QColor(Qt::red)}});
    EXPECT_EQ(Export::rangeOfAnchorNamed(text, QStringLiteral("n1")), (TextRange{6, 10}));
    EXPECT_EQ(Export::rangeOfAnchorNamed(text, QStringLiteral("n2")),
              (TextRange{TextRange::kNotFound, 0}));
}

// Matches come back in text order. When nothing matches, the result is an empty optional and not
// an empty list, so callers must test it before use.
TEST(NSAttributedStringKXCoreText, AttachmentsByPredicate) {
    auto picture = std::make_shared<KXTextAttachment>();
    auto video = std::make_shared<KXTextAttachment>();
    video->setContentType(KXTextAttachment::Video);
    AttributedString text;
    const QString object(QChar(u'\uFFFC'));
    text.append(object, {{names::attachment, picture}});
    text.append(QStringLiteral("text"), {});
    text.append(object, {{names::attachment, video}});
    const auto all = Export::textAttachmentsWithPredicate(text, [](const auto&) { return true; });
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (QList<std::shared_ptr<KXTextAttachment>>{picture, video}));
    const auto videos = Export::textAttachmentsWithPredicate(
        text, [](const KXTextAttachment& a) { return a.contentType() == KXTextAttachment::Video; });
    ASSERT_TRUE(videos);
    EXPECT_EQ(videos->size(), 1);
    EXPECT_FALSE(Export::textAttachmentsWithPredicate(text, [](const auto&) { return false; }));
}

// The prefix is built from the item's attributes with a few replaced: the indent of 30 overrides
// the head indent of 10, and the paragraph spacing of 8 becomes 0, while the colour is kept. The
// first tab right-aligns the marker at 25 and the second starts the text at 30, so numbers of
// different width end at the same place.
TEST(NSAttributedStringKXCoreText, ListPrefixCarriesTheListAndItsTabs) {
    const auto list = listOf("decimal");
    platform::ParagraphStyle style;
    style.headIndent = 10;
    style.paragraphSpacing = 8;
    const AttributeMap attributes{{names::paragraphStyle, style},
                                  {names::foregroundColor, QColor(Qt::darkGreen)}};
    const auto prefix = Export::prefixForListItemWithCounter(2, list, 30, attributes);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->string(), QStringLiteral("\t2.\t"));
    const AttributeMap& written = prefix->attributesAt(0);
    EXPECT_EQ(*written.at(Export::kFieldKey).text(), Export::kListPrefixField);
    EXPECT_EQ(*written.at(names::foregroundColor).color(), QColor(Qt::darkGreen));
    const auto listsWritten = platform::sharedObjectsOf<KXCSSListStyle>(
        *written.at(KXHTMLElement::kTextListsKey).objects());
    EXPECT_EQ(listsWritten, (std::vector<std::shared_ptr<KXCSSListStyle>>{list}));
    const auto paragraph = written.at(names::paragraphStyle).paragraphStyle();
    ASSERT_TRUE(paragraph);
    EXPECT_DOUBLE_EQ(paragraph->headIndent, 30);
    EXPECT_DOUBLE_EQ(paragraph->paragraphSpacing, 0);
    EXPECT_EQ(paragraph->tabStops,
              (std::vector<platform::TextTab>{{platform::ParagraphAlignment::Right, 25},
                                              {platform::ParagraphAlignment::Left, 30}}));
    // The counter 2 shapes only the visible marker. The number is worked out from the list's start
    // and the items in the text, and as this prefix is the sole item of a list starting at 1, the
    // answer is 1.
    EXPECT_EQ(Export::itemNumberInTextList(*prefix, list, 0), 1);
}

// Both a list of type none and a null list give no prefix, so callers need no check of their own
// beforehand.
TEST(NSAttributedStringKXCoreText, ListsWithoutMarkersGiveNoPrefix) {
    EXPECT_FALSE(Export::prefixForListItemWithCounter(1, listOf("none"), 20, {}));
    EXPECT_FALSE(Export::prefixForListItemWithCounter(1, nullptr, 20, {}));
    // A missing list image falls back to the plain marker.
    const auto list = listOf("disc");
    list->setImageName(QStringLiteral("no-such-bullet.png"));
    const auto prefix = Export::prefixForListItemWithCounter(1, list, 20, {});
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->string(), QStringLiteral("\t•\t"));
    // The fallback also changes the list passed in: its image name is cleared, so later items of
    // the same list no longer ask for the image.
    EXPECT_TRUE(list->imageName().isEmpty());
}

// The marker is drawn in the regular face even when the item's own font is bold; the size of 14
// carries over unchanged.
TEST(NSAttributedStringKXCoreText, ListPrefixDropsBoldAndItalic) {
    const auto bold = fontOfSize(14, true);
    if (!bold) {
        ZOZURU_SKIP_WITHOUT_FONT("no font matches on this machine");
    }
    const auto prefix =
        Export::prefixForListItemWithCounter(1, listOf("disc"), 20, {{names::font, *bold}});
    ASSERT_TRUE(prefix);
    const auto* font = prefix->attribute(names::font, 0);
    ASSERT_TRUE(font && font->font());
    const auto descriptor = KXCoreTextFontDescriptor::fontDescriptorForCTFont(*font->font());
    EXPECT_FALSE(descriptor.boldTrait());
    EXPECT_DOUBLE_EQ(descriptor.pointSize(), 14);
}

// Bullet symbols can be a full em wide in the system face, which would push them away from the
// item's text, so disc, circle and square are set in a Latin face. A decimal marker keeps the
// item's face.
TEST(NSAttributedStringKXCoreText, ListMarkersTakeNarrowFormsWhereTheFaceIsFullWidth) {
    const auto system = platform::Font::systemFont(16);
    const auto latin = platform::FontMatcher::latinFace();
    if (!system || !latin) {
        ZOZURU_SKIP_WITHOUT_FONT("no system or Latin face on this machine");
    }
    // The marker field is the index of the symbol in the prefix: 1 for an outside marker, after
    // the leading tab, and 2 for an inside one, which has one more character in front.
    struct Case {
        const char* type;
        qint64 position;
        qsizetype marker;
        bool swapped;
    };
    const Case cases[] = {
        {"disc", 2, 1, true}, {"circle", 2, 1, true},   {"square", 2, 1, true},
        {"disc", 1, 2, true}, {"decimal", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto list = listOf(c.type);
        list->setPosition(c.position);
        const auto prefix =
            Export::prefixForListItemWithCounter(1, list, 20, {{names::font, *system}});
        ASSERT_TRUE(prefix);
        const platform::Font* marker = prefix->attribute(names::font, c.marker)->font();
        ASSERT_TRUE(marker);
        // The preferred Latin face, or the next Latin face that has the symbol.
        EXPECT_EQ(marker->face() != system->face(), c.swapped);
        if (c.swapped) {
            EXPECT_EQ(marker->face(), platform::FontMatcher::latinFaceCovering(
                                          prefix->string().at(c.marker).unicode()));
        }
        EXPECT_DOUBLE_EQ(marker->pointSize(), 16);
        if (c.swapped) {
            // Checks the effect as well as the choice of face: at 16 points the symbol must
            // advance less than 0.9 * 16 = 14.4, which a full-width glyph of 16 would not.
            const std::uint32_t glyph =
                marker->glyphForCodePoint(prefix->string().at(c.marker).unicode());
            EXPECT_LT(marker->advanceOfGlyph(glyph), 0.9 * 16);
        }
        // The tabs around the marker keep the item's font.
        EXPECT_EQ(prefix->attribute(names::font, 0)->font()->face(), system->face());
    }
}

namespace {

// The builder's text of some markup: what a reader copies out of a chapter.

platform::AttributedString buildFromHtml(const QString& html) {
    return NSAttributedStringHTML::initWithHTMLData(html.toUtf8(), QVariantMap())
        .value_or(platform::AttributedString());
}

} // namespace

// Text, HTML and text again must agree in plain text, which would reveal lost paragraphs, doubled
// list numbers or badly escaped characters. Markup and styling are not compared, since the export
// may write them differently from the fixture.
TEST(NSAttributedStringKXCoreText, RoundTripBuildsTheSameText) {
    const char* fixtures[] = {
        "<p>Hello <b>bold</b> and <i>italic</i> words.</p><p>Second &amp; last.</p>",
        "<h2>Title</h2><p>Body text</p>",
        "<ol><li>one</li><li>two</li></ol><p>after</p>",
        "<p>H<sub>2</sub>O and <a href=\"note.xhtml#n1\">a link</a></p>",
        "<p>中文段落，标点。</p>",
    };
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const auto original = buildFromHtml(QString::fromUtf8(fixture));
        // Two empty results would compare equal, so the first build is checked before the round
        // trip means anything.
        ASSERT_FALSE(original.isEmpty());
        const QString html = NSAttributedStringKXCoreText::htmlString(original);
        const auto again = buildFromHtml(html);
        EXPECT_EQ(NSAttributedStringKXCoreText::plainTextString(again),
                  NSAttributedStringKXCoreText::plainTextString(original))
            << html.toStdString();
    }
}

// Here the field mark comes from the builder and not from appendItem, so this shows that the two
// sides agree on it. The patterns "decimal" without a closing quote and "<li" without a bracket
// leave room for a position word or a style.
TEST(NSAttributedStringKXCoreText, BuiltListsExportWithoutTheirNumbers) {
    const auto text = buildFromHtml(QStringLiteral("<ol><li>one</li><li>two</li></ol>"));
    const QString html = NSAttributedStringKXCoreText::htmlString(text);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<ol style=\"list-style='decimal")))
        << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<li")), 2) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("1."))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("</ol>\n"))) << html.toStdString();
}

// "<h1" and the link are matched without their closing bracket, because the built text also
// carries fonts and colours that may be written as a style attribute.
TEST(NSAttributedStringKXCoreText, BuiltHeadingsAndLinksExport) {
    const auto text = buildFromHtml(
        QStringLiteral("<h1>Top</h1><p>see <a href=\"http://example.com/x\">here</a></p>"));
    const QString html = NSAttributedStringKXCoreText::htmlString(text);
    EXPECT_TRUE(html.contains(QStringLiteral("<h1"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://example.com/x\"")))
        << html.toStdString();
}

// The builder stands a picture in the text as one replacement character, which then becomes the
// marker; the line feed at the end comes from closing the p element.
TEST(NSAttributedStringKXCoreText, PlainTextOfABuiltPicture) {
    const auto text =
        buildFromHtml(QStringLiteral("<p>a<img src=\"data:image/png;base64,"
                                     "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                     "2mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==\"/>b</p>"));
    EXPECT_EQ(NSAttributedStringKXCoreText::plainTextString(text), QStringLiteral("a[图]b\n"));
}

} // namespace nsattributedstringkxcoretexttest
