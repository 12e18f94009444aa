// Books with the constructs real books use and a reader easily draws wrong: selectors with
// combinators, keyword font sizes, lists of every kind, tables with spans, preformatted code,
// rules, floats, object fallbacks, picture and SVG spine items, a page ending in a hyphenated
// word, and the footnote and audio icons. Each test writes a small unpacked book, opens it
// as the reader does and reads the chapter's styled text, its layout or its drawn page.

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/Chapter.h"
#include "epub/ChapterMarkupCost.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/ChapterPagesInfoCalculation.h"
#include "epub/EPub.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Paths.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/View.h"
#include "tests/epub/model/EPubFixture.h"
#include "tests/epub/model/PaginationTestBook.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace epubfidelitytest {

namespace {

namespace names = platform::TextAttributeName;
using platform::AttributedString;
using platform::TextRange;

// U+FFFC is the Unicode object replacement character. Where a chapter shows a picture the styled
// text holds this one character, with the picture as its attachment attribute, so the tests find a
// picture by searching the string for it and then reading the attribute at the same index.
constexpr char16_t kObject = 0xFFFC;
// U+2028 breaks a line without ending the paragraph. The tests expect it for the line ends inside
// preformatted text and in cells built with br tags, while a paragraph, cell or list item ends in
// a plain newline.
constexpr char16_t kLineSeparator = 0x2028;
// The phone page the issue measures against.
const QRectF kPage(0, 0, 335, 600);
constexpr KXLineMarginScale kScale{1.0, 1.0};

// The style sheet and the body go in through one two-argument arg() call, which fills both places
// in a single pass. A percent sign in the css, such as "font-size: 90%", or one in the body is
// therefore copied as it stands and not taken for another place to fill. No language is named on
// the html element, which the language tests depend on.
QString xhtml(const QString& body, const QString& css = {}) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                          "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
                          "<style type=\"text/css\">%1</style></head><body>%2</body></html>\n")
        .arg(css, body);
}

// Encodes a plain one-colour picture in memory. The default colour has lightness (160 + 40) / 2 =
// 100, well under the limit of 230 in inkInRow(), so each of its pixels counts as ink when a drawn
// page is examined. The format has no alpha, so the paper cannot show through.
QByteArray png(QSize size, QColor color = QColor(40, 90, 160)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A book whose spine is the given files (path under OEBPS, contents) in order, plus files
// that are only in the manifest.
struct BookFile {
    // Relative to the OEBPS folder. A chapter at Text/c.xhtml therefore reaches a picture at
    // Images/a.png by writing ../Images/a.png, as the test bodies do.
    QString href;
    QByteArray bytes;
    bool inSpine = true;
};

// Writes the container, the files and last the package document, then opens the folder. The name
// picks the folder, so two books that must not share files need different names; a test that wants
// to alter a written file can reach it again through the same name. The bytes are written as
// given, so text has to be encoded by the caller.
std::shared_ptr<EPub> writeBook(const QString& name, qint64 bookID,
                                const std::vector<BookFile>& files) {
    // The container goes in first and the package document after the loop, because the loop is
    // what fills the manifest and the spine that the document is made from.
    epubtest::BookFolder folder(name);
    folder.container();
    epubtest::Package package;
    int id = 0;
    for (const BookFile& file : files) {
        // The counter runs over the files outside the spine too, so ids stay unique in the
        // manifest. Three files with the middle one outside the spine become items i0, i1 and i2
        // with the spine i0, i2.
        const QString item = QStringLiteral("i%1").arg(id++);
        package.items.push_back({item, file.href});
        if (file.inSpine) {
            package.spine.append(item);
        }
        folder.write(QStringLiteral("OEBPS/") + file.href, file.bytes);
    }
    folder.write(QStringLiteral("OEBPS/content.opf"), epubtest::packageDocument(package));
    return epubtest::openBook(folder, bookID);
}

// The styled text of the first chapter of a one-chapter book.
AttributedString chapterText(const QString& body, const QString& css = {},
                             std::vector<BookFile> more = {}) {
    // The chapter is put before the additional files, which makes it the first spine item and so
    // chapter 0 below. Pictures handed in by the tests carry false for the spine, or they would
    // become chapters of their own.
    std::vector<BookFile> files{{QStringLiteral("Text/c.xhtml"), xhtml(body, css).toUtf8()}};
    files.insert(files.end(), more.begin(), more.end());
    // The counter is static so that successive calls write to different folders, b7000, b7001 and
    // so on, under different book ids. A test that calls this several times therefore does not
    // read files or ids left by its previous call.
    static qint64 nextID = 7000;
    const auto book = writeBook(QStringLiteral("b%1").arg(nextID), nextID, files);
    ++nextID;
    const auto chapter = book->chapterWithChapterID(0);
    // A fatal assertion returns without a value and cannot stand in a function that returns text.
    // The failure is recorded instead and an empty text goes back, on which the caller's own
    // checks then run.
    if (!chapter) {
        ADD_FAILURE() << "no chapter";
        return {};
    }
    // The text is copied out, because the book and the chapter are local to this call and are
    // released when it returns.
    return *chapter->pagesInfo()->attriStr();
}

// Finds the first occurrence, matching case, so a word a test looks for has to be unique or come
// first in the chapter. A missing word records a failure and yields 0 instead of -1, which keeps
// the attribute and line lookups that follow on a usable index while the test runs on.
qsizetype indexOf(const AttributedString& text, const QString& part) {
    const qsizetype at = text.string().indexOf(part);
    EXPECT_GE(at, 0) << part.toStdString() << " in " << text.string().toStdString();
    return std::max<qsizetype>(at, 0);
}

// No value comes back where the character has no foreground colour. That makes EXPECT_EQ with a
// colour fail, while EXPECT_NE passes, so the checks that a rule did not apply hold both for
// another colour and for none.
std::optional<QColor> colorAt(const AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(names::foregroundColor, index);
    if (value == nullptr || value->color() == nullptr) {
        return std::nullopt;
    }
    return *value->color();
}

// A character without a font gives 0. The checks that one size is greater than another then fail
// for it, since 0 is not greater than 1.5 times any size.
double pointSizeAt(const AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(names::font, index);
    return value != nullptr && value->font() != nullptr ? value->font()->pointSize() : 0;
}

// Null where the character has no paragraph style, so callers assert on the result before they
// read an alignment or an indent from it.
std::shared_ptr<const platform::ParagraphStyle> styleAt(const AttributedString& text,
                                                        qsizetype index) {
    const auto* value = text.attribute(names::paragraphStyle, index);
    return value ? value->paragraphStyle() : nullptr;
}

// The text laid out in keeping mode on one page.
struct Laid {
    // The frame is made from the layouter, and keeping both here lets the layouter live as long as
    // the frame that tests go on asking for lines and drawing.
    std::shared_ptr<KXCoreTextLayouter> layouter;
    std::shared_ptr<KXCoreTextLayoutFrame> frame;
};

// Builds the layouter from the text and then the frame from the layouter. The frame can come back
// null, which is why tests assert on it first. The page defaults to the 335 by 600 phone page; a
// narrower rectangle makes words wider than their line.
Laid layOut(const AttributedString& text, QRectF page = kPage) {
    Laid laid;
    laid.layouter = std::make_shared<KXCoreTextLayouter>(text);
    laid.frame = KXCoreTextLayoutFrame::initWithFrame(page, *laid.layouter, kScale);
    return laid;
}

// The laid-out line holding the character, or null.
std::shared_ptr<KXCoreTextLayoutLine> lineAt(KXCoreTextLayoutFrame& frame, qsizetype index) {
    // A line owns the characters from its start up to but not including its end. Passing one
    // line's stringRange().end() therefore gives the line after it, which is how the tests reach
    // the wrapped second line of an item. After the last line on the page the answer is null. The
    // stored pointer is returned, so two characters on one line give equal pointers and tests may
    // compare them.
    for (const auto& line : frame.lines()) {
        const TextRange range = line->stringRange();
        if (index >= range.location && index < range.end()) {
            return line;
        }
    }
    return nullptr;
}

// The x where the character is drawn on its line.
double xOf(KXCoreTextLayoutFrame& frame, qsizetype index) {
    // The offset is measured from the start of the line, so the line's own x has to be added. A
    // character that is not on the page records a failure and gives -1, left of anything drawn.
    const auto line = lineAt(frame, index);
    EXPECT_NE(line, nullptr) << index;
    return line ? line->frame().x() + line->offsetForStringIndex(index) : -1;
}

// A page of the text drawn by the content view, white paper.
QImage drawPage(const AttributedString& text) {
    // This overload goes through the content view, as the reading screen does, and so covers the
    // view's own drawing. The other drawPage(), further down, draws a layout frame directly and
    // also collects block boxes.
    platform::View page(kPage);
    page.setBackgroundColor(Qt::white);
    auto* content = new KXAttributedTextContentView(kPage);
    page.addSubview(content);
    content->setBackgroundColor(Qt::white);
    // The scale and the text are both set before layoutIfNeeded(), so that the lines exist, at the
    // right spacing, by the time the page is rendered. Rendering a view that is not laid out would
    // give these tests an empty page.
    content->setMScale(kScale);
    content->setAttributedString(text);
    content->layoutIfNeeded();
    // One pixel per point: the image is 335 by 600, so a coordinate read from a layout frame can
    // be used directly as a pixel position.
    QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    page.render(painter);
    return image;
}

// How many pixels of the row are not white.
int inkInRow(const QImage& image, int y) {
    // Paper has lightness 255 and a pixel counts once it falls below 230, so the faintest edges of
    // smoothed glyphs are left out. The row has to lie inside the image, which the callers ensure
    // by looping up to its height.
    int ink = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (QColor(image.pixel(x, y)).lightness() < 230) {
            ++ink;
        }
    }
    return ink;
}

} // namespace

// Each word stands in an element that one particular combinator should or should not reach, and
// its colour tells which rule took effect. The colours differ from rule to rule, so a wrong match
// shows up as the wrong colour rather than as no colour.
TEST(EpubFidelity, ChildAndSiblingSelectorsApplyLikeDescendantRules) {
    // "p>span" is written without blanks, as style sheets often are. "Later" follows another
    // paragraph, so h2 + p misses it and h2 ~ p.later takes it; "Other" has neither the position
    // nor the class. The two heading rules set different properties, colour and size, so both can
    // be seen on the same element.
    const QString css = QStringLiteral(
        "section > h1 { color: #ff0000; } p>span { color: #00ff00; } h2 + p { color: #0000ff; } "
        "h2 ~ p.later { color: #ff00ff; } div.box > p { color: #00ffff; } "
        "section h1 { font-size: 60px; }");
    const AttributedString text =
        chapterText(QStringLiteral("<section><h1>Child</h1><div><h1>Grandchild</h1></div></section>"
                                   "<p>Plain <span>Spanned</span></p><h2>Head</h2><p>Adjacent</p>"
                                   "<p class=\"later\">Later</p><p>Other</p>"
                                   "<div class=\"box wide\"><p>Boxed</p></div>"),
                    css);
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Child"))), QColor(255, 0, 0));
    // The second heading stands in a div inside the section, beside the red heading and not within
    // it, so it can neither match the child rule nor inherit its colour.
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Grandchild"))), QColor(255, 0, 0))
        << "a child rule applies to children only";
    // The 60px come from "section h1", a separate rule from the one that colours the heading. If
    // the child rule replaced the descendant rule instead of adding to it, the size would fall
    // back to the usual one for a heading.
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Child"))),
              pointSizeAt(text, indexOf(text, QStringLiteral("Plain"))) * 1.5)
        << "the descendant rule of the same element still applies";
    EXPECT_EQ(pointSizeAt(text, indexOf(text, QStringLiteral("Child"))),
              pointSizeAt(text, indexOf(text, QStringLiteral("Grandchild"))))
        << "a descendant rule applies below any ancestor, not only the parent";
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Spanned"))), QColor(0, 255, 0));
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Adjacent"))), QColor(0, 0, 255));
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Later"))), QColor(255, 0, 255));
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Other"))), QColor(0, 0, 255))
        << "only the paragraph right after the heading is its adjacent sibling";
    // The element's class attribute is "box wide", so the class has to be looked for as one word
    // of a list and not compared with the whole attribute.
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Boxed"))), QColor(0, 255, 255))
        << "a parent with two classes matches a rule naming one of them";
}

// Selectors of three parts and more apply, with the most specific rule winning whichever
// ancestor it names, sibling combinators after several siblings, and the universal selector.
TEST(EpubFidelity, SelectorsOfAnyLengthApplyByTheirSpecificity) {
    // "div.note p" is written before "div p" on purpose of the check: with later rules winning,
    // "Near" would be blue. One class outweighs two element names, (0,1,1) against (0,0,2), so
    // green must win although the plain div is the nearer ancestor.
    const QString css = QStringLiteral("body section.story p em { color: #ff0000; } "
                                       "div.note p { color: #00aa00; } div p { color: #0000ff; } "
                                       "h1 + p + p { color: #ff00ff; } h2 + p { color: #00ffff; } "
                                       "*[title] { font-size: 40px; } "
                                       "ul { list-style-type: none; }");
    const AttributedString text = chapterText(
        QStringLiteral("<section class=\"story\"><div><p>Deep <em>Stressed</em></p></div></section>"
                       "<p><em>Loose</em></p>"
                       "<div class=\"note\"><div><p>Near</p></div></div>"
                       "<h1>Title</h1><p>First</p><p>Second</p><p>Third</p>"
                       "<h2>Head</h2><p>Alike1</p><p>Alike2</p><p>Alike3</p>"
                       "<p><span title=\"t\">Titled</span> plain</p>"
                       "<ul><li>Outer<ul><li>Inner</li></ul></li></ul>"),
        css);
    // The paragraph around the word is coloured blue by "div p". The word turns red because the
    // four-part rule names it directly, and a rule that matches an element beats a colour it would
    // inherit.
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Stressed"))), QColor(255, 0, 0));
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Loose"))), QColor(255, 0, 0));
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Near"))), QColor(0, 170, 0))
        << "a farther ancestor's more specific rule wins over the nearer one's";
    // h1 + p + p needs two steps back. "First" has the heading before it but no paragraph between,
    // "Second" has the paragraph and then the heading, and "Third" has two paragraphs before it,
    // so the middle one alone is magenta.
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("First"))), QColor(255, 0, 255));
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Second"))), QColor(255, 0, 255));
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Third"))), QColor(255, 0, 255));
    // The three paragraphs are the same in tag, parent and attributes. A style looked up by those
    // alone and reused would colour all three, so the check holds any such reuse to what stands
    // before the element as well.
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Alike1"))), QColor(0, 255, 255));
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Alike2"))), QColor(0, 255, 255))
        << "siblings alike in tag and attributes still differ by the siblings before them";
    EXPECT_NE(colorAt(text, indexOf(text, QStringLiteral("Alike3"))), QColor(0, 255, 255));
    // "*[title]" matches the span by its attribute and nothing else. The word after it in the same
    // paragraph gives the size to compare with, so a size set on the whole paragraph would fail
    // here.
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Titled"))),
              1.5 * pointSizeAt(text, indexOf(text, QStringLiteral("plain"))));
    // The body nests two lists, and built-in markers change with depth. The book's single "ul"
    // rule is less specific than a built-in rule for a nested list would be, yet it has to hold at
    // both levels.
    for (const char* marker : {"•", "◦", "▪"}) {
        EXPECT_FALSE(text.string().contains(QString::fromUtf8(marker)))
            << "the book's marker wins over the built-in nesting markers: " << marker;
    }
}

// Pseudo-classes decided by what comes before an element: the first item of each list, the
// even rows of a table (alike in tag and attributes), items that are not notes, links, the
// language of the document; and declarations marked important over more specific ones and the
// style attribute.
TEST(EpubFidelity, PseudoClassesAndImportantDeclarationsApply) {
    // The sheet mixes three kinds of decision: position among siblings, negation and importance.
    // "li:last-child" is in it to be ignored, and "html:lang(ja)" to fail, so those two are
    // checked by the colours that must not appear.
    const QString css = QStringLiteral(
        "li:first-child { color: #ff0000; } tr:nth-child(even) td { color: #00aa00; } "
        "li:not(.note) + li { font-size: 40px; } a:link { color: #0000ff; } "
        "html:lang(ja) em { color: #ff00ff; } li:last-child { color: #00ffff; } "
        "p { color: #aa5500 !important; } p.lead { color: #000000; } "
        "span.mark { color: #005555 !important; }");
    const AttributedString text = chapterText(
        QStringLiteral(
            "<ol><li>One</li><li>Two</li><li class=\"note\">Three</li><li>Four</li></ol>"
            "<ul><li>Alpha</li><li>Beta</li></ul>"
            "<table><tr><td>Row1</td></tr><tr><td>Row2</td></tr><tr><td>Row3</td></tr>"
            "<tr><td>Row4</td></tr></table>"
            "<p class=\"lead\">Lead <a href=\"#x\">Linked</a> <a id=\"x\">Anchor</a> "
            "<em>Stressed</em> <span class=\"mark\" style=\"color: #123456\">Marked</span> "
            "<span style=\"color: #654321 !important\">Styled</span></p>"),
        css);
    // Looks a word up by its first occurrence, so the words in the markup are chosen not to occur
    // inside earlier ones.
    const auto color = [&text](const char* part) {
        return colorAt(text, indexOf(text, QString::fromUtf8(part)));
    };
    EXPECT_EQ(color("One"), QColor(255, 0, 0));
    EXPECT_EQ(color("Alpha"), QColor(255, 0, 0)) << "each list counts its own items";
    // "Four" and "Beta" close their lists, so they are the two that cyan would show on if the
    // last-child rule were applied. The rule is left without effect because an element gets its
    // style when it opens, before the parser has seen whether another follows.
    for (const char* later : {"Two", "Three", "Four", "Beta"}) {
        EXPECT_NE(color(later), QColor(255, 0, 0)) << later;
        EXPECT_NE(color(later), QColor(0, 255, 255))
            << "what follows an item is not known as it starts: " << later;
    }
    // The rule names the row and colours the cell inside it. Counting from one, rows 2 and 4 are
    // even. The rows are alike in tag and attributes, so their position has to be part of what
    // decides the style.
    EXPECT_NE(color("Row1"), QColor(0, 170, 0));
    EXPECT_EQ(color("Row2"), QColor(0, 170, 0));
    EXPECT_NE(color("Row3"), QColor(0, 170, 0));
    EXPECT_EQ(color("Row4"), QColor(0, 170, 0));
    const double plain = pointSizeAt(text, indexOf(text, QStringLiteral("One")));
    // "Two" follows "One" and "Three" follows "Two", neither of which is a note, so both take
    // 40px. "Three" being a note itself does not matter, since the negation is about the item
    // before.
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Two"))), 1.5 * plain);
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Three"))), 1.5 * plain);
    EXPECT_EQ(pointSizeAt(text, indexOf(text, QStringLiteral("Four"))), plain)
        << "the item after a note is not after an item that is not one";
    // The link rule needs an href. The second anchor has only an id, a target to jump to, and must
    // stay the colour of its paragraph.
    EXPECT_EQ(color("Linked"), QColor(0, 0, 255));
    EXPECT_NE(color("Anchor"), QColor(0, 0, 255)) << "an anchor without an address is no link";
    EXPECT_NE(color("Stressed"), QColor(255, 0, 255)) << "the document names no language";
    // #aa5500 is (170, 85, 0). "p.lead" is more specific and comes later, but a declaration marked
    // important is weighed before specificity.
    EXPECT_EQ(color("Lead"), QColor(170, 85, 0)) << "important beats the more specific class";
    // Importance ranks in steps here: the sheet's important #005555 beats the plain style
    // attribute #123456, while an important declaration in the style attribute, #654321 or (101,
    // 67, 33), comes out above anything in the sheet.
    EXPECT_EQ(color("Marked"), QColor(0, 85, 85)) << "important beats the style attribute";
    EXPECT_EQ(color("Styled"), QColor(101, 67, 33))
        << "the style attribute's important declaration beats the book's";
}

TEST(EpubFidelity, TheLanguagePseudoClassFollowsTheDocumentsLanguage) {
    // Written out by hand because xhtml() puts no language on the html element. The sheet has one
    // rule per language for the same tag, so the colour tells which language the element was taken
    // to have.
    std::vector<BookFile> files{
        {QStringLiteral("Text/c.xhtml"),
         QByteArray(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
             "xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\"><head>"
             "<title>t</title><style type=\"text/css\">em:lang(ja) { color: #ff00ff } "
             "em:lang(en) { color: #00ff00 } html:lang(ja) b { font-size: 40px "
             "}</style></head><body><p><em>Kanji</em> "
             "<span lang=\"en-GB\"><em>English</em></span> <b>Bold</b></p></body></html>\n")}};
    const auto book = writeBook(QStringLiteral("lang"), 7990, files);
    const auto chapter = book->chapterWithChapterID(0);
    ASSERT_TRUE(chapter);
    const AttributedString& text = *chapter->pagesInfo()->attriStr();
    // Neither emphasised word has a language of its own. The first takes ja from the html element;
    // the second takes en-GB from the span round it, the nearer of the two, and en-GB satisfies
    // :lang(en) because the match is by leading subtag.
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("Kanji"))), QColor(255, 0, 255));
    EXPECT_EQ(colorAt(text, indexOf(text, QStringLiteral("English"))), QColor(0, 255, 0));
    // Here the language is tested on an ancestor and the rule applies to a bold word below it, so
    // the pseudo-class has to work in any part of a selector and not just the last.
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Bold"))),
              1.5 * pointSizeAt(text, indexOf(text, QStringLiteral("Kanji"))));
}

// A navigation document's style sheet hides its page list and landmarks by their epub:type.
// Declarations marked important keep their value: an epigraph's source set right.
TEST(EpubFidelity, ImportantDeclarationsKeepTheirValues) {
    // The mark has to be split off before a value is read. Left on, "right !important" would be no
    // known alignment and "2em !important" no number, and the paragraph would look like the plain
    // one it is compared with.
    const AttributedString text =
        chapterText(QStringLiteral("<p class=\"source\">Cowper</p><p>Plain</p>"),
                    QStringLiteral(".source { text-align: right !important; font-size: 2em "
                                   "!important }"));
    const auto style = styleAt(text, indexOf(text, QStringLiteral("Cowper")));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->alignment, platform::ParagraphAlignment::Right);
    EXPECT_GT(pointSizeAt(text, indexOf(text, QStringLiteral("Cowper"))),
              1.5 * pointSizeAt(text, indexOf(text, QStringLiteral("Plain"))));
}

// Headings and sources shown in the case their style asks for (text-transform), inherited by
// inline elements, which may set it back.
TEST(EpubFidelity, TextIsShownInTheCaseItsTransformAsks) {
    // The string itself is changed, not just the glyphs drawn, so the tests can read the result
    // from the text. Emphasis inside the heading inherits uppercase, and the span that sets none
    // goes back to the letters as written.
    const AttributedString text = chapterText(
        QStringLiteral(
            "<h2>Chapter 3. The Spouter-Inn. <em>Sic</em> <span class=\"plain\">As "
            "Written</span></h2><p class=\"source\">\u2014COWPER, ON THE QUEEN\u2019S "
            "VISIT</p><p class=\"title\">the old man's o'clock sea-story \u00e9t\u00e9</p>"),
        QStringLiteral("h2 { text-transform: uppercase } span.plain { text-transform: none } "
                       ".source { text-transform: lowercase !important } "
                       ".title { text-transform: capitalize }"));
    const QString shown = text.string();
    // One unbroken string is searched for, so the inline elements must also join the heading
    // without a break or a lost blank. Digits and full stops pass through unchanged.
    EXPECT_TRUE(shown.contains(QStringLiteral("CHAPTER 3. THE SPOUTER-INN. SIC As Written")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2014cowper, on the queen\u2019s visit")))
        << shown.toStdString();
    // A capital goes on the first letter of a word, and an apostrophe does not begin a new one:
    // "man's" becomes "Man's" and "o'clock" becomes "O'clock". A hyphen does, giving "Sea-Story".
    // The accented first letter shows that the change is not limited to ASCII.
    EXPECT_TRUE(shown.contains(QStringLiteral("The Old Man's O'clock Sea-Story \u00c9t\u00e9")))
        << shown.toStdString();
}

TEST(EpubFidelity, AttributeSelectorsHideANavigationDocumentsPageList) {
    // The two selectors spell the same attribute in two ways, with an escaped colon and with the
    // namespace bar. The doubled backslash in the literal is one backslash in the style sheet. The
    // ~= operator compares with a single word of the value, and the first nav, of type toc,
    // matches neither and stays.
    const AttributedString text = chapterText(
        QStringLiteral("<nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">Chapter one</a></li>"
                       "</ol></nav><nav epub:type=\"page-list\"><ol><li><a href=\"a.xhtml#p1\">"
                       "Page 171</a></li></ol></nav><nav epub:type=\"landmarks\"><ol><li>Mark"
                       "</li></ol></nav>"),
        QStringLiteral("ol { list-style-type: none; } nav[epub\\:type~='landmarks'], "
                       "nav[epub|type~='page-list'] { display: none; }"));
    EXPECT_TRUE(text.string().contains(QStringLiteral("Chapter one")));
    EXPECT_FALSE(text.string().contains(QStringLiteral("Page 171"))) << text.string().toStdString();
    EXPECT_FALSE(text.string().contains(QStringLiteral("Mark")));
}

TEST(EpubFidelity, KeywordFontSizesTakeTheCssScale) {
    const AttributedString text = chapterText(QStringLiteral(
        "<p>Medium<span style=\"font-size: medium\">M</span></p>"
        "<p style=\"font-size: small\">Small</p><p style=\"font-size: large\">Large</p>"
        "<p style=\"font-size: x-large\">XLarge</p><p style=\"font-size: xx-large\">XXLarge</p>"
        "<p style=\"font-size: LARGE\">Upper</p>"));
    // "Medium" has six letters, so index 6 of "MediumM" is the letter inside the span, whose size
    // is the keyword medium. The other keywords are measured against it, which keeps the test
    // independent of the reader's base size.
    const double medium = pointSizeAt(text, indexOf(text, QStringLiteral("MediumM")) + 6);
    ASSERT_GT(medium, 0);
    // With medium at 18 points the expected sizes are 16 for small, 21.6 for large, 27 for x-large
    // and 36 for xx-large. The last case is the keyword in capitals, which CSS treats as the same
    // word.
    const struct {
        const char* word;
        double ratio;
    } cases[] = {
        {"Small", 8.0 / 9}, {"Large", 1.2}, {"XLarge", 1.5}, {"XXLarge", 2}, {"Upper", 1.2}};
    // Words are found by first occurrence, and "Large" is also part of "XLarge" and "XXLarge". The
    // paragraphs run from the shorter word to the longer, so that each search lands on its own
    // paragraph; changing their order would measure the wrong one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_NEAR(pointSizeAt(text, indexOf(text, QString::fromLatin1(c.word))), medium * c.ratio,
                    0.5);
    }
}

TEST(EpubFidelity, InlineListsRunOnAndUnmarkedItemsHaveNoMarker) {
    // The outer list keeps its markers, the locator list inside it is set inline and unmarked, and
    // the third list is a block list without markers. Unmarked is asked for on the items here, not
    // on the list.
    const AttributedString text = chapterText(
        QStringLiteral("<ul class=\"index\"><li>apples <ul class=\"loc\"><li>3</li><li>17</li>"
                       "</ul></li><li>pears</li></ul><ul class=\"plain\"><li>one</li></ul>"),
        QStringLiteral("ul.loc, ul.loc li { display: inline; } ul.loc li { list-style: none; } "
                       "ul.plain li { list-style: none; }"));
    const QString plain = text.string();
    const qsizetype apples = indexOf(text, QStringLiteral("apples"));
    const qsizetype seventeen = indexOf(text, QStringLiteral("17"));
    // The text from the entry to its last locator must hold no newline, so neither the inner list
    // nor its items may open a paragraph.
    EXPECT_FALSE(plain.mid(apples, seventeen - apples).contains(QLatin1Char('\n')))
        << "an index's locators stay on the entry's line: " << plain.toStdString();
    // Two bullets are left, for "apples" and "pears". An inline locator or an item of the plain
    // list that kept its marker would raise the count.
    EXPECT_EQ(plain.count(QStringLiteral("•")), 2) << plain.toStdString();
    const qsizetype one = indexOf(text, QStringLiteral("one"));
    // lastIndexOf() gives -1 when no newline comes before the word, and adding one turns that into
    // 0, the start of the text. The slice is what stands before the word on its own line.
    const qsizetype lineStart = plain.lastIndexOf(QLatin1Char('\n'), one) + 1;
    EXPECT_FALSE(plain.mid(lineStart, one - lineStart).contains(QStringLiteral("•")));
}

// Lists a style sheet leaves unmarked stay unmarked at every level, and hidden elements
// are not shown.
TEST(EpubFidelity, UnmarkedNestedListsAndHiddenElements) {
    // One rule for "ol" covers three nested levels, though built-in markers depend on the depth.
    // The fourth list is hidden by its attribute alone, with no rule of the book asking for it.
    const AttributedString text = chapterText(
        QStringLiteral("<ol><li>One<ol><li>Two<ol><li>Three</li></ol></li></ol></li></ol>"
                       "<ol hidden=\"hidden\"><li>Secret</li></ol>"),
        QStringLiteral("ol { list-style-type: none; }"));
    // Both families are looked for, bullets and numbers, because a level whose own setting was
    // lost could fall back to either.
    for (const char* marker : {"•", "◦", "▪", "■", "1.", "a."}) {
        EXPECT_FALSE(text.string().contains(QString::fromUtf8(marker)))
            << marker << " in " << text.string().toStdString();
    }
    EXPECT_TRUE(text.string().contains(QStringLiteral("Three")));
    EXPECT_FALSE(text.string().contains(QStringLiteral("Secret")));
    // An unmarked item's wrapped lines start where its first line does.
    const QString words =
        QStringLiteral("words enough to wrap the item onto a second line for sure");
    const AttributedString wrapping =
        chapterText(QStringLiteral("<ol><li>Item %1</li></ol>").arg(words),
                    QStringLiteral("ol { list-style-type: none; }"));
    // The second half lays out an unmarked item long enough to wrap. With no marker there is
    // nothing to stand left of the text, so the first line has to begin where the hanging lines
    // do, and no room may be left for the missing marker.
    Laid laid = layOut(wrapping);
    ASSERT_NE(laid.frame, nullptr);
    const qsizetype item = indexOf(wrapping, QStringLiteral("Item"));
    const auto first = lineAt(*laid.frame, item);
    ASSERT_NE(first, nullptr);
    // The end of the first line is the index of the first character after it, so this asks for the
    // item's second line. The assertion also proves that the item did wrap.
    const auto wrapped = lineAt(*laid.frame, first->stringRange().end());
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NEAR(xOf(*laid.frame, item), wrapped->frame().x(), 0.5);
    // The lines agree with one another even at the page edge, so this adds that the item is still
    // indented.
    EXPECT_GT(wrapped->frame().x(), 10);
}

TEST(EpubFidelity, OrderedListsTakeTheirTypeAndStart) {
    // The letter a counted from 3 gives c and d, roman numerals reach IV at the fourth item, and
    // decimal counting from 10 goes on to 11. A marker is its number, a full stop and a tab before
    // the item's text.
    const AttributedString text = chapterText(QStringLiteral(
        "<ol type=\"a\" start=\"3\"><li>gamma</li><li>delta</li></ol>"
        "<ol type=\"I\"><li>first</li><li>second</li><li>third</li><li>fourth</li></ol>"
        "<ol start=\"10\"><li>ten</li><li>eleven</li></ol>"));
    const QString plain = text.string();
    EXPECT_TRUE(plain.contains(QStringLiteral("c.\tgamma"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("d.\tdelta")));
    EXPECT_TRUE(plain.contains(QStringLiteral("I.\tfirst")));
    EXPECT_TRUE(plain.contains(QStringLiteral("IV.\tfourth")));
    EXPECT_TRUE(plain.contains(QStringLiteral("10.\tten")));
    EXPECT_TRUE(plain.contains(QStringLiteral("11.\televen")));
}

TEST(EpubFidelity, NestedItemsLineUpAndDeeperLevelsIndentFurther) {
    // The markup below has four places marked %1, and one arg() call fills them all, so the four
    // levels get the same long words and differ only in their first word.
    const QString words =
        QStringLiteral("words enough to wrap the item onto a second line of the page for sure");
    const AttributedString text = chapterText(
        QStringLiteral("<ul><li>One %1<ul><li>Two %1<ul><li>Three %1<ul><li>Four %1</li></ul>"
                       "</li></ul></li></ul></li></ul>")
            .arg(words));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    // Starting at -1 makes the first level stand more than 9 points in, and from then on each
    // level must stand more than 10 points right of the one above.
    double previous = -1;
    for (const char* level : {"One", "Two", "Three", "Four"}) {
        SCOPED_TRACE(level);
        const qsizetype start = indexOf(text, QString::fromLatin1(level));
        const double first = xOf(*laid.frame, start);
        // The wrapped line of the same item.
        const auto firstLine = lineAt(*laid.frame, start);
        ASSERT_NE(firstLine, nullptr);
        const auto wrapped = lineAt(*laid.frame, firstLine->stringRange().end());
        ASSERT_NE(wrapped, nullptr);
        // The first line has a marker before its text and the wrapped lines have none. Their left
        // edges agree only if the text after the marker is set exactly at the hanging indent.
        EXPECT_NEAR(first, wrapped->frame().x(), 0.5)
            << "the first line starts where the wrapped lines do";
        EXPECT_GT(first, previous + 10) << "each level stands further in";
        previous = first;
    }
}

// Every item of a list starts its text at the same place, whatever the width of its marker
// ("a." and "c.", "xiv." and "xv.").
TEST(EpubFidelity, ItemsOfAListStartTheirTextLevel) {
    // Six items are enough for markers of clearly different width: in lower-roman they run from
    // "i." to "vi.". The text of each item is a link, as in a book's contents page.
    QString items;
    const QStringList names{QStringLiteral("Alpha"),   QStringLiteral("Bravo"),
                            QStringLiteral("Charlie"), QStringLiteral("Delta"),
                            QStringLiteral("Echo"),    QStringLiteral("Foxtrot")};
    for (const QString& name : names) {
        items += QStringLiteral("<li><a href=\"x.xhtml\">%1 item</a></li>").arg(name);
    }
    // The type is given in the style attribute of the inner list, while its indent comes from the
    // sheet. Both margin and padding of the list are set, and the items have none, so where the
    // text starts is decided by the lists alone.
    for (const char* type : {"lower-alpha", "lower-roman", "decimal"}) {
        SCOPED_TRACE(type);
        const AttributedString text = chapterText(
            QStringLiteral("<ol><li>Top<ol style=\"list-style-type: %1\" start=\"1\">%2</ol>"
                           "</li></ol>")
                .arg(QString::fromLatin1(type), items),
            QStringLiteral("ol, li { margin: 0; padding: 0; } ol { margin-left: 20px; "
                           "padding-left: 25px; }"));
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        // The first item is the reference for the others. If text simply followed its marker by a
        // fixed gap, "iii." would push "Charlie" further right than "i." pushes "Alpha".
        const double first = xOf(*laid.frame, indexOf(text, names.front()));
        for (const QString& name : names) {
            EXPECT_NEAR(xOf(*laid.frame, indexOf(text, name)), first, 0.5)
                << name.toStdString() << " in " << text.string().toStdString();
        }
    }
}

// Items with margins of their own (a common book style sheet) still wrap under their first
// line, right of the marker.
TEST(EpubFidelity, ItemsWithTheirOwnMarginsWrapUnderTheirFirstLine) {
    // The sheet sets the list's margin and padding to zero and moves the items instead, and it
    // also sets text-indent to 0 on them. The hanging place of the marker must survive that reset,
    // though the room for it now comes from the item's own margin.
    const AttributedString text = chapterText(
        QStringLiteral("<ul><li><a href=\"n.xhtml\">[1] </a><a href=\"http://example.com/\">"
                       "Readium update adds MathML support and other words enough to wrap the "
                       "item onto a second line</a></li></ul>"),
        QStringLiteral("div, p, ul, li { margin: 0; padding: 0; border: none 0; text-align: "
                       "left; } li, dt, dd { position: relative; text-indent: 0; line-height: 1.5; "
                       "text-align: justify; } li { list-style-position: outside; margin-left: "
                       "1.5em; margin-bottom: 0.5em; text-align: justify; } ul > li { "
                       "list-style-type: disc; }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const qsizetype start = indexOf(text, QStringLiteral("[1]"));
    const auto firstLine = lineAt(*laid.frame, start);
    ASSERT_NE(firstLine, nullptr);
    const auto wrapped = lineAt(*laid.frame, firstLine->stringRange().end());
    ASSERT_NE(wrapped, nullptr);
    // The item's text begins with one link and goes on in a second. Its start is the bracket of
    // the first, to the right of the bullet, and that is where the wrapped line has to begin.
    EXPECT_NEAR(xOf(*laid.frame, start), wrapped->frame().x(), 0.5) << text.string().toStdString();
    // More than 20 points leaves the marker room on its left; without this, an item flush with the
    // page edge would satisfy the check above.
    EXPECT_GT(wrapped->frame().x(), 20);
}

TEST(EpubFidelity, DefinitionTermsAndDefinitionsHaveLinesOfTheirOwn) {
    // A single string is compared so that terms and definitions are shown to alternate with
    // exactly one newline between neighbours, with neither empty paragraphs nor two of them run
    // together.
    const AttributedString text = chapterText(QStringLiteral(
        "<dl><dt>Term</dt><dd>Definition of the term</dd><dt>Next</dt><dd>More</dd></dl>"));
    const QString plain = text.string();
    EXPECT_TRUE(plain.contains(QStringLiteral("Term\nDefinition of the term\nNext\nMore")))
        << plain.toStdString();
    const auto term = styleAt(text, indexOf(text, QStringLiteral("Term")));
    const auto definition = styleAt(text, indexOf(text, QStringLiteral("Definition")));
    ASSERT_TRUE(term && definition);
    // Two indents are compared, the one of the first line and the one of the lines after it. A
    // definition that moved only its first line would look right when short and wrong as soon as
    // it wrapped.
    EXPECT_GT(definition->firstLineHeadIndent, term->firstLineHeadIndent + 20);
    EXPECT_GT(definition->headIndent, term->headIndent + 20);
}

TEST(EpubFidelity, PreformattedCodeKeepsItsLinesAndSpaces) {
    // Line ends inside the block become U+2028, so the code stays one paragraph and gets no
    // paragraph margin between its lines. The four leading blanks and the double blank must not be
    // collapsed, although they would be in ordinary text.
    const AttributedString text = chapterText(
        QStringLiteral("<pre><code>int main() {\n    return 0;\n}\n</code></pre>"
                       "<pre class=\"x\">\n<span>a  b</span>\n<span>c</span></pre><p>After</p>"));
    const QString separator = QString(QChar(kLineSeparator));
    // The source's last newline comes just before the closing tags. The brace is followed directly
    // by the paragraph's newline, so that last line end must not show as an additional empty line.
    EXPECT_TRUE(text.string().contains(QStringLiteral("int main() {") + separator +
                                       QStringLiteral("    return 0;") + separator +
                                       QStringLiteral("}\n")))
        << text.string().toStdString();
    EXPECT_TRUE(text.string().contains(QStringLiteral("a  b") + separator + QStringLiteral("c\n")))
        << text.string().toStdString();
}

TEST(EpubFidelity, HorizontalRulesAreDrawnAcrossTheContent) {
    // The second rule is half of a box that is itself half of the page, about 84 points if drawn
    // to its styled width. It cannot meet the check below, so the plain rule has to.
    const AttributedString text =
        chapterText(QStringLiteral("<p>Above</p><hr/><p>Below</p>"
                                   "<div style=\"width: 50%\"><hr style=\"width: 50%\"/></div>"));
    const QImage page = drawPage(text);
    // A rule is the one thing on this page that inks a row nearly from side to side, so the row
    // with the most ink stands for it. The limit is 0.8 of 335, or 268 pixels; the short words
    // above and below come nowhere near.
    int widest = 0;
    for (int y = 0; y < page.height(); ++y) {
        widest = std::max(widest, inkInRow(page, y));
    }
    EXPECT_GT(widest, int(kPage.width() * 0.8)) << "one rule spans the page";
}

TEST(EpubFidelity, FloatedPicturesSitBesideTheFollowingText) {
    // The picture is listed in the manifest but left out of the spine, so the chapter can show it
    // without it becoming a page of its own.
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/a.png"), png(QSize(100, 120)), false}};
    const QString words = QStringLiteral(
        "Text that follows the floated picture runs down beside it for several lines before "
        "it takes the whole width of the page again below the picture.");
    // The same paragraph is set with the float on either side. The picture is 100 wide on a page
    // of 335, so a left float begins near 0 and a right float near 235.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right" : "left");
        const AttributedString text = chapterText(
            QStringLiteral("<p><img src=\"../Images/a.png\" style=\"float: %1; width: 100px\"/>"
                           "%2</p>")
                .arg(right ? QStringLiteral("right") : QStringLiteral("left"), words),
            {}, pictures);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const qsizetype picture = text.string().indexOf(QChar(kObject));
        ASSERT_GE(picture, 0);
        const auto pictureLine = lineAt(*laid.frame, picture);
        const auto textLine = lineAt(*laid.frame, indexOf(text, QStringLiteral("Text that")));
        ASSERT_TRUE(pictureLine && textLine);
        // Compares the top of the text with the bottom of the picture. If the picture were an
        // ordinary line of the paragraph, the text could start no higher than that bottom.
        EXPECT_LT(textLine->frame().y(), pictureLine->frame().bottom())
            << "the text starts beside the picture, not below it";
        const double pictureX = pictureLine->frame().x();
        if (right) {
            // Half the page is 167.5. A picture that lost its side would start near the left edge
            // and fail this, even with the text beside it.
            EXPECT_GT(pictureX, kPage.width() / 2) << "a right float stays right";
            EXPECT_LT(textLine->frame().x(), pictureX);
        } else {
            // At least 70 points from the picture's left edge puts the text clear of the greater
            // part of a picture 100 wide, so the line was shortened and not merely drawn over it.
            EXPECT_GE(textLine->frame().x(), pictureX + 70);
        }
    }
}

// Boxes and inline elements floated left or right: the float keeps its side and the text after
// it starts level with its top, beside it.
TEST(EpubFidelity, FloatedBoxesAndInlineElementsSitBesideTheFollowingText) {
    const QString words = QStringLiteral(
        "Text that follows the float runs down beside it for several lines before it takes the "
        "whole width of the page again below the float, as a reader expects.");
    // The first three members are set in each case and the last two have defaults, so the ordinary
    // cases stay short and those with another floated word or another neighbour name it.
    const struct {
        const char* label;
        QString body;
        bool right;
        // A drop capital is a single letter, found here by its first occurrence. The body text has
        // the letter only in lower case, so the search cannot stop at the wrong place.
        QString floated = QStringLiteral("Floated box");
        // The text that stands beside the float.
        QString beside = QStringLiteral("Text that");
    } cases[] = {
        {"box left",
         QStringLiteral("<div style=\"float: left; width: 40%; border: 1px solid #888\">Floated "
                        "box</div><p>%1</p>"),
         false},
        {"box right",
         QStringLiteral("<div style=\"float: right; width: 40%; border: 1px solid #888\">Floated "
                        "box</div><p>%1</p>"),
         true},
        {"span left",
         QStringLiteral("<p><span style=\"float: left; font-size: 2em; margin-right: 4px\">Floated "
                        "box</span>%1</p>"),
         false},
        {"span right", QStringLiteral("<p><span style=\"float: right\">Floated box</span>%1</p>"),
         true},
        {"span right after text",
         QStringLiteral("<p>Lead. <span style=\"float: right\">Floated box</span>%1</p>"), true,
         QStringLiteral("Floated box"), QStringLiteral("Lead.")},
        {"drop capital",
         QStringLiteral("<p><span style=\"float: left; font-size: 3em\">W</span>%1</p>"), false,
         QStringLiteral("W")},
        {"drop capital taller than its paragraph",
         QStringLiteral("<p><span style=\"float: left; font-size: 6em\">W</span>Text that "
                        "ends.<!-- %1 --></p>"),
         false, QStringLiteral("W")},
    };
    // The cases cover a block box with a border, inline spans, a float that comes after some text
    // of its line, and a capital so large that its paragraph ends before it does. The same checks
    // serve them all, because a float has to show the same way whatever element made it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each body has a place for the long words. The last one keeps that place inside a markup
        // comment, so the words do not show and the paragraph is just "Text that ends.", shorter
        // than the capital beside it.
        const AttributedString text = chapterText(c.body.arg(words));
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const qsizetype floated = indexOf(text, c.floated);
        const qsizetype follows = indexOf(text, c.beside);
        const auto floatLine = lineAt(*laid.frame, floated);
        const auto textLine = lineAt(*laid.frame, follows);
        ASSERT_TRUE(floatLine && textLine);
        // A float is laid out as a line of its own. Were both words on one line, comparing their
        // tops and sides would say nothing.
        EXPECT_NE(floatLine, textLine) << text.string().toStdString();
        const QRectF box = floatLine->frame();
        const QRectF beside = textLine->frame();
        EXPECT_LT(beside.top(), box.bottom()) << "the text starts beside the float, not below it";
        const double floatX = xOf(*laid.frame, floated);
        const double textX = xOf(*laid.frame, follows);
        // For a float to the right, its start lies past the middle and the text is to its left.
        // For one to the left, it starts within the first quarter, 83.75 points, and the text
        // begins more than 20 points further in, so the letters do not run over each other.
        if (c.right) {
            EXPECT_GT(floatX, kPage.width() / 2) << "a right float stays right";
            EXPECT_LT(textX, floatX);
        } else {
            EXPECT_LT(floatX, kPage.width() / 4);
            EXPECT_GT(textX, floatX + 20);
        }
        // The float's own text is drawn where it was laid out.
        const QImage page = drawPage(text);
        // Positions prove where the float was placed but not that it was painted there. The page
        // is drawn as well and dark pixels are counted in the float's first 30 points over the
        // height of its line.
        int ink = 0;
        const QRect inked = QRectF(floatX, box.top(), 30, box.height()).toAlignedRect();
        // The rectangle may reach past the page, as with a float close to an edge, so both loops
        // are clamped to the image before a pixel is read. QRect's bottom and right are the last
        // pixels inside it, hence the comparison with <=.
        for (int y = std::max(0, inked.top()); y <= inked.bottom() && y < page.height(); ++y) {
            for (int x = std::max(0, inked.left()); x <= inked.right() && x < page.width(); ++x) {
                ink += QColor(page.pixel(x, y)).lightness() < 200 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 10) << "the float's text is drawn";
    }
}

// A right float written at the end of a line's text (a poem's line number) stands level with
// that line; the next line goes on below it.
TEST(EpubFidelity, ARightFloatAfterTextOfItsLineStandsBesideThatLine) {
    // The number is the last thing in its div, after the text and a link. It has to move to the
    // right edge without falling to the following line, and without holding that line up.
    const AttributedString text = chapterText(QStringLiteral(
        "<div>Out of this stony rubbish?<a href=\"#n\">*</a><span style=\"float: right; color: "
        "gray\">20</span></div><div>You cannot say, or guess</div><div>A heap of broken images, "
        "where the sun beats down on the stones of the place all day long</div>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto line = lineAt(*laid.frame, indexOf(text, QStringLiteral("Out of")));
    const auto number = lineAt(*laid.frame, indexOf(text, QStringLiteral("20")));
    const auto next = lineAt(*laid.frame, indexOf(text, QStringLiteral("You cannot")));
    ASSERT_TRUE(line && number && next);
    // The tops may differ by less than half the line's height. A number set on the next line would
    // be a full height lower.
    EXPECT_LT(std::abs(number->frame().top() - line->frame().top()), line->frame().height() / 2)
        << "level with its line";
    EXPECT_GT(xOf(*laid.frame, indexOf(text, QStringLiteral("20"))), kPage.width() / 2);
    // One point of tolerance is left for rounding. If the float's height were reserved as a block,
    // the next line would still pass this, so the check here is about overlap and the one above
    // about the number's place.
    EXPECT_GE(next->frame().top(), line->frame().bottom() - 1) << "the next line goes on below";
    const auto last = lineAt(*laid.frame, indexOf(text, QStringLiteral("A heap")));
    ASSERT_NE(last, nullptr);
    // The third line is checked too, to show that the lines go on in order after the float has
    // ended.
    EXPECT_GE(last->frame().top(), next->frame().bottom() - 1);
}

TEST(EpubFidelity, ObjectsVideosAndAudioShowTheirFallbackContent) {
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/p.png"), png(QSize(40, 30)), false}};
    // The first object, the video and the audio cannot be shown on a page, so the content between
    // their tags is. The last object is a picture the reader can draw, and its fallback paragraph
    // must then stay out.
    const AttributedString text = chapterText(
        QStringLiteral("<object data=\"quiz.swf\" type=\"application/x-shockwave-flash\">"
                       "<param name=\"q\" value=\"1\"/><p>Question one?</p><p>Answer: yes</p>"
                       "</object><video src=\"clip.mp4\"><p>Caption of the clip</p></video>"
                       "<audio src=\"a.mp3\">Audio caption</audio>"
                       "<object data=\"../Images/p.png\" type=\"image/png\"><p>Hidden</p>"
                       "</object>"),
        {}, pictures);
    const QString plain = text.string();
    for (const char* shown :
         {"Question one?", "Answer: yes", "Caption of the clip", "Audio caption"}) {
        EXPECT_TRUE(plain.contains(QString::fromLatin1(shown))) << shown;
    }
    EXPECT_FALSE(plain.contains(QStringLiteral("Hidden"))) << "a picture object shows itself";
    // The first object character in the text has to belong to the picture. A placeholder left for
    // the film, the video or the audio would come earlier and fail the size check below.
    const qsizetype object = plain.indexOf(QChar(kObject));
    ASSERT_GE(object, 0);
    const auto* value = text.attribute(names::attachment, object);
    // The attribute holds the general attachment type. The cast gives null for another kind of
    // attachment, which the assertion then reports instead of a crash on the next line.
    const auto attachment =
        value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
    ASSERT_NE(attachment, nullptr);
    // The picture has 40 by 30 pixels and no size in the markup, so it is shown at one point per
    // pixel, with no fitting because it is smaller than the page.
    EXPECT_EQ(attachment->displaySize(), QSizeF(40, 30));
    EXPECT_FALSE(attachment->contents().isNull());
}

TEST(EpubFidelity, PictureAndSvgSpineItemsArePagesFittedAndCentred) {
    const QByteArray svg =
        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
        "height=\"100\" viewBox=\"0 0 200 100\"><rect width=\"200\" height=\"100\" "
        "fill=\"#2a6\"/></svg>";
    // The spine names picture files directly, with no document round them. The three cases are one
    // larger than any phone page, one far smaller, and one drawn from vectors, and each has to
    // become a chapter whose text holds the picture.
    const auto book = writeBook(QStringLiteral("pictures"), 7100,
                                {{QStringLiteral("Images/tall.png"), png(QSize(800, 2000))},
                                 {QStringLiteral("Images/small.png"), png(QSize(60, 40))},
                                 {QStringLiteral("Images/art.svg"), svg}});
    ASSERT_EQ(book->chapterAry().size(), 3u);
    // Such a picture is fitted to the device's screen, so the test measures against the same size
    // and not the fixed phone page used elsewhere.
    const QSizeF screen = platform::DeviceProfile::current().screenSize();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto chapter = book->chapterWithChapterID(i);
        const auto text = chapter->pagesInfo()->attriStr();
        const qsizetype object = text->string().indexOf(QChar(kObject));
        ASSERT_GE(object, 0) << text->string().toStdString();
        const auto* value = text->attribute(names::attachment, object);
        const auto attachment =
            value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
        ASSERT_NE(attachment, nullptr);
        const QSizeF shown = attachment->displaySize();
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_LE(shown.height(), screen.height());
        EXPECT_FALSE(attachment->contents().isNull()) << "the picture can be drawn";
        const auto style = styleAt(*text, object);
        ASSERT_NE(style, nullptr);
        // This centres the picture across the page. Alignment has no effect on its height on the
        // page, which is checked separately below from the laid-out line.
        EXPECT_EQ(style->alignment, platform::ParagraphAlignment::Center);
        // Down the page too: as much room above the picture as below it.
        const QRectF page(QPointF(0, 0), screen);
        Laid laid = layOut(*text, page);
        ASSERT_NE(laid.frame, nullptr);
        const auto line = lineAt(*laid.frame, object);
        ASSERT_NE(line, nullptr);
        // The line holding the picture is measured, so any blank room above it has already been
        // counted. Equal centres within 1.5 points mean equal room above and below, for the small
        // picture as well as the tall one.
        EXPECT_NEAR(line->frame().center().y(), page.center().y(), 1.5)
            << "picture " << line->frame().top() << " to " << line->frame().bottom();
        EXPECT_NEAR(line->frame().center().x(), page.center().x(), 1.5);
    }
    const auto tall = book->chapterWithChapterID(0)->pagesInfo()->attriStr();
    // The loop above has already asserted that this chapter has an attachment of this type, and a
    // failed assertion ends the test, so the value can be used here without another check.
    const auto* value = tall->attribute(names::attachment, tall->string().indexOf(QChar(kObject)));
    const auto attachment = std::dynamic_pointer_cast<KXTextAttachment>(value->attachment());
    // 800 by 2000 is a ratio of 0.4. Limiting width and height separately would keep the picture
    // on the screen but change this ratio.
    EXPECT_NEAR(attachment->displaySize().width() / attachment->displaySize().height(), 0.4, 0.02)
        << "fitted with its proportions";
    EXPECT_LT(attachment->displaySize().height(), screen.height());

    // A picture inside a chapter of the book's own keeps its place at the top.
    const AttributedString own =
        chapterText(QStringLiteral("<p><img src=\"../Images/s.png\"/></p>"), {},
                    {{QStringLiteral("Images/s.png"), png(QSize(60, 40)), false}});
    // The counterpart: the same small picture written into a paragraph of a document is ordinary
    // content. Its top has to lie in the first quarter of the screen, where a centred one would be
    // close to the middle.
    Laid laid = layOut(own, QRectF(QPointF(0, 0), screen));
    ASSERT_NE(laid.frame, nullptr);
    const auto line = lineAt(*laid.frame, own.string().indexOf(QChar(kObject)));
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->frame().top(), screen.height() / 4);
}

TEST(EpubFidelity, APageEndingInsideAHyphenatedWordShowsTheHyphen) {
    const AttributedString text = chapterText(QStringLiteral(
        "<p>Notwithstanding extraordinarily uncharacteristic circumstances everybody "
        "remained.</p>"));
    // This Chapter belongs to no book. Its text is handed to it through setAttriStr(), and
    // getRenderAttrStr() then cuts pages out of that text, so a page can be made to end at any
    // character the test likes.
    const auto book = std::make_shared<Chapter>(QStringLiteral("Text/h.xhtml"), QStringLiteral("h"),
                                                QStringLiteral("Text/h.xhtml"), 0, 7200);
    book->pagesInfo()->setAttriStr(std::make_shared<const AttributedString>(text));
    const qsizetype word = indexOf(text, QStringLiteral("extraordinarily"));
    // The page ends after "extra".
    const AttributedString page = book->getRenderAttrStr({0, word + 5});
    Laid laid = layOut(page);
    ASSERT_NE(laid.frame, nullptr);
    ASSERT_FALSE(laid.frame->lines().empty());
    // The last line is the one the cut falls in. The flag says that the line is drawn with a
    // hyphen after its final letter.
    EXPECT_TRUE(laid.frame->lines().back()->hasHyphenate());
    // A page that ends between words shows none.
    const AttributedString whole = book->getRenderAttrStr({0, word});
    Laid between = layOut(whole);
    ASSERT_FALSE(between.frame->lines().empty());
    EXPECT_FALSE(between.frame->lines().back()->hasHyphenate());
}

// A page that starts inside a paragraph drops the paragraph's first-line indent, but keeps the
// indent of its other lines: a list item or an indented block carries on where it was.
TEST(EpubFidelity, APageStartingInsideAnIndentedParagraphKeepsItsIndent) {
    const QString words = QStringLiteral(
        "item text that runs on over many lines of the page so that a page can start inside it");
    // Two kinds of indent are in play: the list item's lines all hang right of the marker, and the
    // plain paragraph has a 2em indent on its first line only.
    const AttributedString text =
        chapterText(QStringLiteral("<ul><li>First %1</li></ul><p>Plain %1</p>").arg(words),
                    QStringLiteral("p { text-indent: 2em; }"));
    const auto chapter =
        std::make_shared<Chapter>(QStringLiteral("Text/i.xhtml"), QStringLiteral("i"),
                                  QStringLiteral("Text/i.xhtml"), 0, 7210);
    chapter->pagesInfo()->setAttriStr(std::make_shared<const AttributedString>(text));
    // The text is first laid out whole, to learn where the second line of each paragraph begins
    // and at what x. That x is what a page starting there has to reproduce.
    Laid whole = layOut(text);
    ASSERT_NE(whole.frame, nullptr);
    for (const char* first : {"First", "Plain"}) {
        SCOPED_TRACE(first);
        const auto firstLine = lineAt(*whole.frame, indexOf(text, QString::fromLatin1(first)));
        ASSERT_NE(firstLine, nullptr);
        const auto second = lineAt(*whole.frame, firstLine->stringRange().end());
        ASSERT_NE(second, nullptr);
        // A page that starts with the paragraph's second line.
        const qsizetype start = second->stringRange().location;
        const AttributedString page = chapter->getRenderAttrStr({start, text.length() - start});
        Laid laid = layOut(page);
        ASSERT_NE(laid.frame, nullptr);
        ASSERT_FALSE(laid.frame->lines().empty());
        // For "Plain" the line would move right by 2em if the first-line indent were kept. For
        // "First" it would move to the page edge if dropping that indent also dropped the item's
        // own.
        EXPECT_NEAR(laid.frame->lines().front()->frame().x(), second->frame().x(), 0.5);
    }
}

TEST(EpubFidelity, FootnoteAndAudioLinksShowTheAppIcons) {
    // Neither picture is written into the book, so the icons cannot come from it. The class on
    // each link is what tells the reader to show one of its own pictures in that place.
    const AttributedString text = chapterText(QStringLiteral(
        "<p>Text<a class=\"rx-footnote-link\" href=\"#n1\"><img src=\"icon_note.png\"/></a> "
        "and <a class=\"rx-audio-playcontrol\" href=\"a.mp3\"><img src=\"play.png\"/></a></p>"));
    int icons = 0;
    // Walks the text for object characters. Each one found must carry an attachment with something
    // to draw, at least 10 points wide, and be taken from a local file under the app's bundle.
    for (qsizetype i = 0; i < text.length(); ++i) {
        if (text.string().at(i) != QChar(kObject)) {
            continue;
        }
        const auto* value = text.attribute(names::attachment, i);
        const auto attachment =
            value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
        ASSERT_NE(attachment, nullptr);
        EXPECT_GE(attachment->displaySize().width(), 10);
        EXPECT_FALSE(attachment->contents().isNull());
        EXPECT_TRUE(attachment->contentURL().isLocalFile());
        EXPECT_TRUE(attachment->contentURL().toLocalFile().startsWith(platform::Paths::bundle()));
        ++icons;
    }
    // The count makes sure that the loop's checks ran, and that neither link lost its icon or
    // gained a second one.
    EXPECT_EQ(icons, 2);
}

namespace {

// The point holds the row in x and the column in y, both counted from 0, so "Cee" in the first row
// and third column is (0, 2). Text outside a table gives (-1, -1), which no cell can have.
QPointF cellAt(const AttributedString& text, qsizetype index) {
    const auto* value = text.attribute(kKXTableCellPositionAttribute, index);
    return value && value->point() ? *value->point() : QPointF(-1, -1);
}

// Joins numbered lines with br tags: the word Row and a count of 3 give "Row 0", "Row 1" and "Row
// 2". The lines belong to one paragraph in one cell, so the row's height grows with the count
// while the table keeps a single row.
QString cellLines(const QString& word, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines.append(QStringLiteral("%1 %2").arg(word).arg(i));
    }
    return lines.join(QStringLiteral("<br/>"));
}

} // namespace

TEST(EpubFidelity, TableCellsSpanColumnsAndRows) {
    const AttributedString text =
        chapterText(QStringLiteral("<table><tr><td colspan=\"2\">Wide</td><td>Cee</td></tr>"
                                   "<tr><td>Aone</td><td>Bone</td><td>Cone</td></tr>"
                                   "<tr><td rowspan=\"2\">Tall</td><td>Xx</td><td>Yy</td></tr>"
                                   "<tr><td>Pp</td><td>Qq</td></tr></table>"));
    // In the first row the wide cell takes columns 0 and 1, which puts "Cee" in column 2. In the
    // last row column 0 is still taken by "Tall" from the row above, so its two cells are numbered
    // 1 and 2 although they are the first two written.
    EXPECT_EQ(cellAt(text, indexOf(text, QStringLiteral("Cee"))), QPointF(0, 2));
    EXPECT_EQ(cellAt(text, indexOf(text, QStringLiteral("Pp"))), QPointF(3, 1));
    EXPECT_EQ(cellAt(text, indexOf(text, QStringLiteral("Qq"))), QPointF(3, 2));

    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto x = [&](const char* word) {
        return xOf(*laid.frame, indexOf(text, QString::fromLatin1(word)));
    };
    // The numbers above are what the reader worked out and these are where the text is drawn. Each
    // pair names a cell after a span and a cell from the row without spans, and the two must share
    // a left edge.
    EXPECT_NEAR(x("Cee"), x("Cone"), 0.5) << "a cell after a wide cell stands in its column";
    EXPECT_NEAR(x("Wide"), x("Aone"), 0.5);
    EXPECT_NEAR(x("Pp"), x("Bone"), 0.5) << "a column taken from above is left free";
    EXPECT_NEAR(x("Qq"), x("Cone"), 0.5);
}

TEST(EpubFidelity, TableColumnsKeepWordsThatFitWhole) {
    // Four columns of equal width on this page would be under 84 points each, too narrow for the
    // first word. The widths have to follow the content, the long word taking from the columns of
    // single letters.
    const AttributedString text =
        chapterText(QStringLiteral("<table><tr><td>Incomprehensibilities</td><td>a</td><td>b</td>"
                                   "<td>c</td></tr></table>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const qsizetype word = indexOf(text, QStringLiteral("Incomprehensibilities"));
    const auto first = lineAt(*laid.frame, word);
    ASSERT_NE(first, nullptr);
    // The word has 21 letters, so index 20 is its last. First and last letter on one line means
    // that the whole word is.
    EXPECT_EQ(first, lineAt(*laid.frame, word + 20)) << "the word is not split";
    // The letter followed by a newline is the last cell; the "c" inside the long word is followed
    // by another letter. The last column must still start on the page after the first has been
    // widened.
    EXPECT_LT(xOf(*laid.frame, indexOf(text, QStringLiteral("c\n"))), kPage.width());
}

namespace {

// The boxes of the blocks as the page draws them, and the page's picture.
struct DrawnPage {
    std::vector<QRectF> boxes;
    QImage image;
};

// Draws a frame that is already laid out, so the boxes collected can be compared with lines the
// test reads from the same frame. The handler has to be set before drawing, because it is called
// as each block's box comes up, and it leaves the bool it is given alone.
DrawnPage drawPage(KXCoreTextLayoutFrame& frame) {
    DrawnPage page;
    page.image = QImage(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    page.image.fill(Qt::white);
    frame.setTextBlockHandler([&](const std::shared_ptr<KXTextBlock>&, const QRectF& box, QPainter*,
                                  bool*) { page.boxes.push_back(box); });
    QPainter painter(&page.image);
    frame.drawInContext(&painter, false);
    return page;
}

// The smallest drawn box holding the start of `part`.
std::optional<QRectF> boxHolding(const DrawnPage& page, KXCoreTextLayoutFrame& frame,
                                 const AttributedString& text, const QString& part) {
    // A character can stand in several nested boxes, a cell inside its table for example. Taking
    // the one with the smallest area gives the innermost. No value is returned when the character
    // was not laid out or no drawn box holds it, so tests assert before reading.
    const qsizetype at = indexOf(text, part);
    const auto line = lineAt(frame, at);
    if (!line) {
        return std::nullopt;
    }
    // The point is one to the right of where the character starts and halfway down its line, so
    // that it lies within the box even when the text begins right at the edge.
    const QPointF point(xOf(frame, at) + 1, line->frame().center().y());
    std::optional<QRectF> found;
    for (const QRectF& box : page.boxes) {
        if (box.contains(point) &&
            (!found || box.width() * box.height() < found->width() * found->height())) {
            found = box;
        }
    }
    return found;
}

// Whether the characters of `part` all stand on one line.
bool onOneLine(KXCoreTextLayoutFrame& frame, const AttributedString& text, const QString& part) {
    // Comparing the first and last characters is enough, because a line's characters are
    // contiguous. The part must not be empty, or the last index would fall before the first.
    const qsizetype at = indexOf(text, part);
    const auto line = lineAt(frame, at);
    return line != nullptr && line == lineAt(frame, at + part.size() - 1);
}

} // namespace

// Bordered cells of a row are as tall as the row: the boxes the reader draws for the short
// cells reach down as far as the tall cell's, not only under their own line.
TEST(EpubFidelity, BorderedCellsReachTheBottomOfTheirRow) {
    // The third cell of the middle row wraps over many lines while the other two hold one short
    // word. The borders come from a rule on the cells, so the height of each drawn box can be read
    // off the page.
    const AttributedString text = chapterText(
        QStringLiteral("<table class=\"grid\"><thead><tr><th>Glyph</th><th>Name</th><th>Note</th>"
                       "</tr></thead><tbody><tr><td>!</td><td>Short</td><td>Text of the third "
                       "cell runs on over several lines of its column, much longer than the "
                       "other cells' single words, so that its row is tall.</td></tr><tr><td>?"
                       "</td><td>Next</td><td>Row</td></tr></tbody></table>"),
        QStringLiteral("table.grid { border-collapse: collapse } "
                       "table.grid th, table.grid td { border: solid thin gray; padding: 0.2em }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const DrawnPage page = drawPage(*laid.frame);
    // The lambda has the name of the function it calls and would hide it, so the call inside is
    // written with the namespace. It fixes the page, frame and text for the checks below.
    const auto boxHolding = [&](const QString& part) {
        return epubfidelitytest::boxHolding(page, *laid.frame, text, part);
    };
    const auto shortBox = boxHolding(QStringLiteral("Short"));
    const auto tallBox = boxHolding(QStringLiteral("Text of"));
    ASSERT_TRUE(shortBox && tallBox);
    // More than 40 points means that the cell really wrapped. With a tall cell of one line the
    // bottoms would agree whatever the short cells did.
    ASSERT_GT(tallBox->height(), 40);
    EXPECT_NEAR(shortBox->bottom(), tallBox->bottom(), 1) << "the short cell's box";
    EXPECT_NEAR(boxHolding(QStringLiteral("!"))->bottom(), tallBox->bottom(), 1);
}

// A cell whose text is kept on one line (white-space: nowrap, or the old nowrap attribute),
// beside a long paragraph: its column is as wide as its line, where an ideograph's width
// would split the note's label one character per line.
TEST(EpubFidelity, TableCellsThatKeepTheirLinesWholeAreNeverWrapped) {
    const QString note = QStringLiteral(
        "和文文字と同じように正常な向きで，1字1字配置する場合に使用する英数字は，活字組版時代か"
        "ら固有の字幅を持つ欧文組版用の文字ではなく，全角でデザインされたモノスペースの欧字や数"
        "字を用いていた．");
    // The first case reaches the cell through a class and a style rule. The second has no class,
    // so the rule in the same sheet cannot match it and the attribute has to do the work by
    // itself.
    const struct {
        const char* label;
        QString cell;
    } cases[] = {
        {"style", QStringLiteral("<td class=\"ft\"><p>注1）</p></td>")},
        {"attribute", QStringLiteral("<td nowrap=\"nowrap\"><p>注1）</p></td>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(
            QStringLiteral("<table class=\"t_note\"><tr>%1<td><p>%2</p></td></tr></table>")
                .arg(c.cell, note),
            QStringLiteral("table.t_note td.ft { white-space: nowrap; padding-right: 0.5em }"));
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        // The label is three characters long and the line of its last one, at offset 2, is
        // compared with that of the first. Ideographs may break between any two, so without the
        // setting a narrow column could put each on its own line.
        const qsizetype label = indexOf(text, QStringLiteral("注1）"));
        const auto first = lineAt(*laid.frame, label);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, lineAt(*laid.frame, label + 2)) << "the label stays on one line";
        // A third of the page is about 112 points. The label's column has to be as wide as its
        // line and no wider, leaving the larger part to the paragraph.
        EXPECT_LT(xOf(*laid.frame, indexOf(text, QStringLiteral("和文"))), kPage.width() / 3)
            << "the paragraph keeps the rest of the width";
    }
}

TEST(EpubFidelity, TableColumnsWithoutWidthsFollowTheirTextAndLineUpFromRowToRow) {
    // No widths are given. Two columns hold a few letters and the third has one long cell, so a
    // sensible share can come from nothing but the text, and has to be the same in the three rows.
    const AttributedString text = chapterText(QStringLiteral(
        "<table><tr><td>No.</td><td>Name</td><td>Description</td></tr>"
        "<tr><td>1</td><td>Apple</td><td>A round fruit that grows on trees in temperate "
        "climates and is eaten raw or cooked, or pressed for its juice.</td></tr>"
        "<tr><td>2</td><td>Fig</td><td>Sweet.</td></tr></table>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto x = [&](const char* word) {
        return xOf(*laid.frame, indexOf(text, QString::fromLatin1(word)));
    };
    EXPECT_NEAR(x("Name"), x("Apple"), 0.5);
    EXPECT_NEAR(x("Apple"), x("Fig"), 0.5);
    EXPECT_NEAR(x("Description"), x("A round"), 0.5);
    EXPECT_NEAR(x("A round"), x("Sweet"), 0.5);
    // A column's width is read as the distance from its first character to that of the next
    // column. The last column has no neighbour, so the page's right edge takes its place.
    const double numbers = x("Name") - x("No.");
    const double names = x("Description") - x("Name");
    const double descriptions = kPage.width() - x("Description");
    EXPECT_LT(numbers, descriptions / 3) << "a column of short numbers stays narrow";
    EXPECT_LT(names, descriptions / 3);
}

// Every row of a table sets its cells on one set of column widths, the header's rows (with
// cells spanning rows) as the body's (with cells spanning columns), and a word that fits in
// the table's width is never split.
TEST(EpubFidelity, TableColumnsAreOneSetForEveryRowAndRowGroup) {
    // "Font" is written alone in its row, but columns 0, 1 and 3 are still held by cells from the
    // row above, so it belongs in column 2. In the body "Cee" follows a cell two columns wide and
    // also lands in column 2, with "Dee" in column 3.
    const AttributedString text = chapterText(QStringLiteral(
        "<table><thead><tr><th rowspan=\"2\">Item</th><th rowspan=\"2\">Reader one</th>"
        "<th>Reader two</th><th rowspan=\"2\">Previewer three (Paperwhite mode)</th></tr>"
        "<tr><th>Font</th></tr></thead><tbody>"
        "<tr><td>Support</td><td>Direct drawing</td><td>Missing</td><td>None</td></tr>"
        "<tr><td colspan=\"2\">Spanning two columns</td><td>Cee</td><td>Dee</td></tr>"
        "<tr><td>Ay</td><td colspan=\"3\">Spanning the last three columns of the table</td>"
        "</tr></tbody></table>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto x = [&](const char* word) {
        return xOf(*laid.frame, indexOf(text, QString::fromLatin1(word)));
    };
    // The words are listed by the column they must stand in, and the first word of each list, from
    // the header, sets the x for the rest. Cells that span columns are listed where they begin.
    const std::vector<std::vector<const char*>> columns = {
        {"Item", "Support", "Spanning two", "Ay"},
        {"Reader one", "Direct", "Spanning the last"},
        {"Reader two", "Font", "Missing", "Cee"},
        {"Previewer", "None", "Dee"},
    };
    for (const auto& column : columns) {
        for (const char* word : column) {
            EXPECT_NEAR(x(word), x(column.front()), 0.5) << word << " below " << column.front();
        }
    }
    // A set of widths could line up perfectly and still break words. These are single words out of
    // cells that do wrap, so each is checked from its first letter to its last.
    for (const char* word : {"Reader", "Previewer", "Paperwhite", "Support", "Direct", "drawing",
                             "Missing", "Spanning"}) {
        EXPECT_TRUE(onOneLine(*laid.frame, text, QString::fromLatin1(word))) << word;
    }
}

// A column of ideographs, which may break after any character, still gets the room its
// lines ask beside a column of long Latin words: not one character per line.
TEST(EpubFidelity, TableColumnsOfIdeographsShareTheRoomWithLatinColumns) {
    // A Latin word cannot be divided freely, so it sets a least width for its column, while a run
    // of ideographs can be squeezed to one character. Sharing out the room by least widths alone
    // would leave the last columns that narrow.
    const AttributedString text = chapterText(QStringLiteral(
        "<table><tr><th>字形</th><th>UCS</th><th>UCS名称</th><th>通用名称</th><th>備考</th></tr>"
        "<tr><td>!</td><td>0021</td><td>EXCLAMATION MARK</td><td>感嘆符</td>"
        "<td>プロポーショナル</td></tr>"
        "<tr><td>\"</td><td>0022</td><td>QUOTATION MARK</td><td>引用符，クォーテーションマーク</td>"
        "<td>プロポーショナル</td></tr></table>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const qsizetype note = indexOf(text, QStringLiteral("プロポーショナル"));
    // The remark has eight characters. Collecting the line of each in a set leaves the number of
    // different lines, and at most four lines means two characters or more to a line on average.
    std::set<const KXCoreTextLayoutLine*> lines;
    for (qsizetype i = note; i < note + 8; ++i) {
        lines.insert(lineAt(*laid.frame, i).get());
    }
    EXPECT_LE(lines.size(), 4U) << "the remark takes a few lines, not one per character";
    // The Latin columns may not pay for that room by having their words divided.
    EXPECT_TRUE(onOneLine(*laid.frame, text, QStringLiteral("EXCLAMATION")));
    EXPECT_TRUE(onOneLine(*laid.frame, text, QStringLiteral("QUOTATION")));
}

// Collapsed cell borders: one line between cells, in the cells' colour (no second, black
// grid), rows meeting with no gap, the text inside the cell's padding, and the text after
// the table below its last row.
TEST(EpubFidelity, CollapsedCellBordersDrawOneLineBetweenCells) {
    // Border and padding are set on the cells alone: 2 points of red and 10 of padding. The
    // numbers below follow from these, and red is easily told from the text and from a grid drawn
    // in some default dark colour.
    const AttributedString text = chapterText(
        QStringLiteral("<table><tr><th>Head</th><th>Other</th></tr>"
                       "<tr><td>Left cell</td><td>Right cell</td></tr></table><p>After</p>"),
        QStringLiteral("table { border-collapse: collapse } "
                       "th, td { border: 2px solid #ff0000; padding: 10px }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const DrawnPage page = drawPage(*laid.frame);
    const auto head = boxHolding(page, *laid.frame, text, QStringLiteral("Head"));
    const auto other = boxHolding(page, *laid.frame, text, QStringLiteral("Other"));
    const auto left = boxHolding(page, *laid.frame, text, QStringLiteral("Left"));
    const auto right = boxHolding(page, *laid.frame, text, QStringLiteral("Right"));
    ASSERT_TRUE(head && other && left && right);
    // The boxes are inside the borders: 2 points between neighbours' boxes is one border.
    EXPECT_NEAR(other->left() - head->right(), 4, 0.5) << "borders of neighbours coincide";
    EXPECT_NEAR(left->top() - head->bottom(), 4, 0.5) << "rows meet";
    // Cells of one column share their outer edges from row to row, so the grid is straight at the
    // left and at the right.
    EXPECT_NEAR(left->left(), head->left(), 0.5);
    EXPECT_NEAR(right->right(), other->right(), 0.5);
    const auto headLine = lineAt(*laid.frame, indexOf(text, QStringLiteral("Head")));
    ASSERT_NE(headLine, nullptr);
    // The padding is 10 and one point is left for rounding. The same is asked of the left side,
    // measured at the first letter.
    EXPECT_GE(headLine->frame().top(), head->top() + 9) << "the padding above the text";
    EXPECT_GE(xOf(*laid.frame, indexOf(text, QStringLiteral("Head"))), head->left() + 9);
    const auto after = lineAt(*laid.frame, indexOf(text, QStringLiteral("After")));
    ASSERT_NE(after, nullptr);
    // The border below the last row is 2 points wide and lies outside the cell's box, so it is
    // added to the box's bottom. The following paragraph may not run into it.
    EXPECT_GE(after->frame().top(), left->bottom() + 2 - 0.5) << "below the last row";

    // Between the columns, halfway down the second row: the cells' red line, nothing dark.
    const int y = int(left->center().y());
    const double between = (left->right() + right->left()) / 2;
    bool red = false;
    // Eleven pixels are looked at, five to either side. With 10 points of padding in the cells,
    // that stays clear of the letters, so a dark pixel found here can be nothing but a line.
    for (int px = int(between) - 5; px <= int(between) + 5; ++px) {
        const QColor color = page.image.pixelColor(px, y);
        // The border covers a few of these pixels and the others are paper, so one red pixel is
        // enough, while the test for dark ones applies to each.
        red = red || (color.red() > 200 && color.green() < 120 && color.blue() < 120);
        EXPECT_FALSE(color.red() < 90 && color.green() < 90 && color.blue() < 90)
            << "a dark grid line at " << px;
    }
    EXPECT_TRUE(red);
}

// A cell spanning two rows: its box reaches the bottom of the second row.
TEST(EpubFidelity, CellsSpanningRowsReachTheirLastRow) {
    // The second row has three lines and the first has one, so the two rows differ in height and a
    // box that stopped at the end of the first would be clearly short.
    const AttributedString text =
        chapterText(QStringLiteral("<table><tr><td rowspan=\"2\">Tall</td><td>one</td></tr>"
                                   "<tr><td>two<br/>three<br/>four</td></tr></table>"),
                    QStringLiteral("td { border: 1px solid gray }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const DrawnPage page = drawPage(*laid.frame);
    const auto tall = boxHolding(page, *laid.frame, text, QStringLiteral("Tall"));
    const auto one = boxHolding(page, *laid.frame, text, QStringLiteral("one"));
    const auto two = boxHolding(page, *laid.frame, text, QStringLiteral("two"));
    ASSERT_TRUE(tall && one && two);
    // Top edges tie the spanning cell to its first row and bottom edges to its last. The final
    // check, 20 points past the first row's bottom, rules out two rows that happen to end
    // together.
    EXPECT_NEAR(tall->top(), one->top(), 0.5);
    EXPECT_NEAR(tall->bottom(), two->bottom(), 0.5);
    EXPECT_GT(tall->bottom(), one->bottom() + 20);
}

// A row is as tall as its lines' boxes: the next block starts below the descenders of the
// row's last line, not across them.
TEST(EpubFidelity, TextAfterATableStartsBelowItsLastLine) {
    // The cell's text has letters that reach below the baseline, and it is a link. A row measured
    // by its baselines would end too high and the paragraph after it would cut through those
    // tails.
    const AttributedString text = chapterText(
        QStringLiteral("<table><tr><td><a href=\"#x\">glyphs going deep</a></td></tr></table>"
                       "<p>After</p>"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto cell = lineAt(*laid.frame, indexOf(text, QStringLiteral("glyphs")));
    const auto after = lineAt(*laid.frame, indexOf(text, QStringLiteral("After")));
    ASSERT_TRUE(cell && after);
    EXPECT_GE(after->frame().top(), cell->frame().bottom() - 0.5);
    // The frame keeps the lowest y its tables reach. That number too has to take in the whole box
    // of the last line, not just its baseline.
    EXPECT_GE(laid.frame->table_max_Y(), cell->frame().bottom() - 0.5);
}

TEST(EpubFidelity, TableRowsMoveToTheNextPageWholeAndOnlyRowsTallerThanAPageAreCut) {
    QString before;
    for (int i = 0; i < 8; ++i) {
        before += QStringLiteral("<p>Paragraph %1 before the table.</p>").arg(i);
    }
    // Eight paragraphs come first, so that a row of twelve lines starts part way down the page and
    // does not fit in what is left. It would fit on a page of its own, which is why it moves
    // instead of being cut.
    const AttributedString moved =
        chapterText(before + QStringLiteral("<table><tr><td>%1</td><td>side</td></tr></table>")
                                 .arg(cellLines(QStringLiteral("Row"), 12)));
    // This form of initWithFrame() takes the text itself and not a layouter. Its
    // visibleStringRange() says which characters the page holds, and its end is where the next
    // page would begin.
    const auto frame = KXCoreTextLayoutFrame::initWithFrame(kPage, moved, kScale);
    ASSERT_NE(frame, nullptr);
    const qsizetype rowStart = indexOf(moved, QStringLiteral("Row 0"));
    const TextRange first = frame->visibleStringRange();
    ASSERT_LT(first.end(), moved.length()) << "the row does not fit on the first page";
    // The page has to end exactly where the row's first cell starts. An earlier end would leave
    // out a paragraph that fits, and a later one would take in part of the row.
    EXPECT_EQ(first.end(), rowStart) << "the row moves to the next page whole";

    // Eighty lines in one cell cannot fit a page 600 high, so moving the row on would not help. It
    // stands first in the chapter and has to be cut.
    const AttributedString tall =
        chapterText(QStringLiteral("<table><tr><td>%1</td><td>side</td></tr></table><p>After</p>")
                        .arg(cellLines(QStringLiteral("Line"), 80)));
    const auto tallFrame = KXCoreTextLayoutFrame::initWithFrame(kPage, tall, kScale);
    ASSERT_NE(tallFrame, nullptr);
    const TextRange page = tallFrame->visibleStringRange();
    // The first cell's text comes before the second's in the string. An end before "side"
    // therefore lies within the long cell.
    const qsizetype cellEnd = indexOf(tall, QStringLiteral("side"));
    EXPECT_GT(page.end(), indexOf(tall, QStringLiteral("Line 10")))
        << "a row taller than a page fills the page";
    EXPECT_LT(page.end(), cellEnd) << "and is cut between its lines";
    // Either the last character on the page is the separator that closes a line, or the next
    // character begins a new "Line". The two forms differ only in which side of the cut the
    // separator is on.
    EXPECT_TRUE(tall.string().at(page.end() - 1) == QChar(kLineSeparator) ||
                tall.string().mid(page.end(), 4) == QStringLiteral("Line"))
        << "the cut falls between lines";
}

namespace {

// A chapter of one paragraph of `words` words.
QByteArray oneLongParagraph(int words) {
    // The words are numbered, "word0 " up to "word2999 " for 3000, so a test can look for the last
    // one to see that the paragraph was converted to its end.
    QString body = QStringLiteral("<p>");
    for (int i = 0; i < words; ++i) {
        body += QStringLiteral("word%1 ").arg(i);
    }
    return xhtml(body + QStringLiteral("</p>")).toUtf8();
}

// A chapter of `count` one-word paragraphs.
QByteArray manyParagraphs(int count) {
    // A paragraph such as "<p>w42</p>" and its newline is 9 bytes and the digits. For 3000 that
    // makes 37,890 bytes and 6000 tags before the frame of the document is added.
    QString body;
    for (int i = 0; i < count; ++i) {
        body += QStringLiteral("<p>w%1</p>\n").arg(i);
    }
    return xhtml(body).toUtf8();
}

} // namespace

// A chapter whose file is larger than the conversion ceiling shows a clear error page instead,
// without being read; below it every chapter converts, however many tags it has or however long
// its paragraphs (such chapters were once refused for what their conversion would cost). The
// tests use small ceilings.
TEST(LargeChapter, OnlyAChapterFileOverTheCeilingShowsAClearError) {
    const QByteArray paragraphs = manyParagraphs(3000);
    const QByteArray longParagraph = oneLongParagraph(3000);
    // The message is kept as markup and the converted page is plain text, so the heading tags are
    // taken off before the two are compared.
    const QString tooLarge = QString::fromUtf8(Chapter::kTooLargeFileHTML)
                                 .remove(QStringLiteral("<h2>"))
                                 .remove(QStringLiteral("</h2>"));
    // The chapters are held by reference to the two arrays above, which outlive the table. The
    // ceilings of 32 and 512 KiB lie on either side of the roughly 38 KB of the short paragraphs,
    // and two cases sit exactly on the file's size and one below it: a file equal to the ceiling
    // is still converted.
    const struct {
        const char* label;
        const QByteArray& chapter;
        qint64 ceiling;
        bool shown;
    } cases[] = {
        {"default ceiling", paragraphs, Chapter::kDefaultConversionCeiling, true},
        {"many tags, file under the ceiling", paragraphs, 512 * 1024, true},
        {"file over the ceiling, not read", paragraphs, 32 * 1024, false},
        {"file one byte over the ceiling", paragraphs, paragraphs.size() - 1, false},
        {"file as large as the ceiling", paragraphs, paragraphs.size(), true},
        {"long paragraph, default ceiling", longParagraph, Chapter::kDefaultConversionCeiling,
         true},
        // 30 KB of markup in a few tags, one paragraph of 30,000 characters.
        {"long paragraph, file under the ceiling", longParagraph, 512 * 1024, true},
    };
    qint64 bookID = 7300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto book = writeBook(QStringLiteral("large%1").arg(bookID), bookID,
                                    {{QStringLiteral("Text/c.xhtml"), c.chapter}});
        ++bookID;
        const auto first = book->chapterWithChapterID(0);
        ASSERT_NE(first, nullptr);
        // The chapter's size is that of its file in bytes. The two cases at the boundary mean
        // something only if it agrees with the array the ceilings were worked out from.
        ASSERT_EQ(first->sourceSize(), c.chapter.size());
        // The ceiling has to be in place before the chapter is asked for its text, since asking
        // for it is what leads to the conversion or the error page.
        first->setConversionCeiling(c.ceiling);
        const auto text = first->pagesInfo()->attriStr();
        // Each kind of chapter ends in its own last word, w2999 or word2999, and neither contains
        // the other. Finding one of them shows that the chapter was converted to its end and not
        // cut at some limit.
        EXPECT_EQ(text->string().contains(QStringLiteral("w2999")) ||
                      text->string().contains(QStringLiteral("word2999")),
                  c.shown);
        // The message and the chapter's text exclude one another: one of the two must be there and
        // the other absent, and isRefusedAsTooLarge() has to agree.
        EXPECT_EQ(text->string().contains(tooLarge), !c.shown)
            << text->string().left(80).toStdString();
        EXPECT_EQ(first->isRefusedAsTooLarge(), !c.shown);
        if (!c.shown) {
            EXPECT_LT(text->length(), 100) << "one short page";
        }
    }
    // The ceiling guards only against a size no device can hold: a chapter file one byte over
    // 1 GiB (a sparse file, never read) is refused at the default ceiling.
    EXPECT_EQ(Chapter::kDefaultConversionCeiling, qint64(1) << 30);
    const QString name = QStringLiteral("large%1").arg(bookID);
    const auto book = writeBook(name, bookID, {{QStringLiteral("Text/c.xhtml"), paragraphs}});
    // A second BookFolder with the same name leads to the chapter file already written. Resizing
    // it adds a length without writing that many bytes on file systems with sparse files.
    QFile file(epubtest::BookFolder(name).filePath(QStringLiteral("OEBPS/Text/c.xhtml")));
    ASSERT_TRUE(file.resize(Chapter::kDefaultConversionCeiling + 1));
    // The chapter is asked for after its file has grown, and the refusal is checked before the
    // text is. The first paragraphs are still in the file, so the short error page shows that the
    // size alone decided.
    const auto huge = book->chapterWithChapterID(0);
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(huge->isRefusedAsTooLarge());
    const auto text = huge->pagesInfo()->attriStr();
    EXPECT_TRUE(text->string().contains(tooLarge)) << text->string().left(80).toStdString();
    EXPECT_LT(text->length(), 100);
}

// Chapters of a few megabytes, or with one long paragraph, convert and paginate under the
// default ceiling: every character lands on a page, pages in order.
TEST(LargeChapter, ChaptersOfAFewMegabytesConvertAndPaginate) {
    // The sentence is exactly 100 characters with its last blank. Ten of them in each of 3000
    // paragraphs make about 3 million characters, and 3500 in a row make one paragraph of 350,000.
    const QString words = QStringLiteral("the whale rose slowly from the quiet sea while the crew "
                                         "watched from the deck and the captain spoke ");
    QString paragraphs;
    for (int i = 0; i < 3000; ++i) {
        paragraphs +=
            QStringLiteral("<p>") + words.repeated(10) + QStringLiteral("p%1</p>\n").arg(i);
    }
    // It ends in the same word as the last of the short paragraphs, so one check serves both
    // cases.
    const QString longParagraph =
        QStringLiteral("<p>") + words.repeated(3500) + QStringLiteral("p2999</p>");
    const struct {
        const char* label;
        QString body;
    } cases[] = {{"3 MB of paragraphs", paragraphs}, {"one paragraph of 300 KB", longParagraph}};
    qint64 bookID = 7400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto book = writeBook(QStringLiteral("few%1").arg(bookID), bookID,
                                    {{QStringLiteral("Text/c.xhtml"), xhtml(c.body).toUtf8()}});
        ++bookID;
        const auto chapter = book->chapterWithChapterID(0);
        ASSERT_NE(chapter, nullptr);
        const auto text = chapter->pagesInfo()->attriStr();
        ASSERT_TRUE(text->string().contains(QStringLiteral("p2999"))) << "not refused";

        const auto delegate = std::make_shared<paginationtest::RecordingDelegate>();
        // The calculation is the operation the reader uses to divide a chapter into pages. It is
        // run here through a queue, with the delegate to report to.
        const auto operation =
            ChapterPagesInfoCalculation::initWithDelegate(delegate, chapter->pagesInfo());
        platform::OperationQueue queue;
        // The page ranges are read on the next line, so the call has to last until the operation
        // is done; that is what its second argument asks for.
        queue.addOperations({operation}, true);
        const ChapterPagesInfo::PageRanges ranges = operation->pagesInfo()->pagesRanges();
        ASSERT_GT(ranges.size(), 100u);
        // The expected start of the next page. Every range has to begin where the one before ended
        // and hold at least one character, and the last has to end at the text's length, so no
        // character is lost, repeated or out of order. Assertions inside the loop stop at the
        // first bad page.
        qint64 next = 0;
        for (const TextRange& range : ranges) {
            ASSERT_EQ(range.location, next);
            ASSERT_GT(range.length, 0);
            next = range.end();
        }
        EXPECT_EQ(next, text->length());
    }
}

// What a chapter's markup costs: every tag counts, and a paragraph runs from one block tag to
// the next, inline tags and line breaks inside it.
TEST(LargeChapter, MarkupCostCountsTagsAndTheLongestParagraph) {
    // In the third row the longest stretch is "<p>abcdef", 3 + 6 = 9: a stretch takes in the tag
    // that opens it and stops before the next block tag. In the fifth, a comment counts as a tag
    // but does not end the stretch, so "</p><!-- a comment -->" gives 4 + 18 = 22.
    const struct {
        const char* markup;
        qint64 tags;
        qint64 tableCells;
        qint64 longestParagraph;
    } cases[] = {
        {"", 0, 0, 0},
        {"plain text", 0, 0, 10},
        {"<p>ab</p><p>abcdef</p>", 4, 0, 9},
        {"<p>ab<b>cd</b><br/>ef<SPAN>g</SPAN></p><div>x</div>", 9, 0, 35},
        {"<p>ab</p><!-- a comment --><p>c</p>", 5, 0, 22},
        {"<h1>title</h1><table><tr><td>cell</td></tr></table>", 8, 1, 9},
        {"<table><tr><th>a</th><TD>b</TD><td/></tr></table>", 9, 3, 8},
    };
    // The last case shows what counts as a cell: th, td in capitals and a td that closes itself,
    // three in all. Its longest stretch is the closing table tag alone, 8 characters, longer than
    // any stretch with text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        const QByteArray bytes(c.markup);
        const ChapterMarkupCost fromBytes = ChapterMarkupCost::of(QByteArrayView(bytes));
        EXPECT_EQ(fromBytes.tags, c.tags);
        EXPECT_EQ(fromBytes.tableCells, c.tableCells);
        EXPECT_EQ(fromBytes.longestParagraph, c.longestParagraph);
        const QString text = QString::fromUtf8(bytes);
        // The same counts are asked for from bytes and from text. The samples are plain ASCII,
        // where a byte and a character are one, so the two must agree in all three numbers.
        const ChapterMarkupCost fromText = ChapterMarkupCost::of(QStringView(text));
        EXPECT_EQ(fromText.tags, c.tags);
        EXPECT_EQ(fromText.tableCells, c.tableCells);
        EXPECT_EQ(fromText.longestParagraph, c.longestParagraph);
    }
}

// Poem line numbers as a book floats them: right floats of a smaller size after the text of
// their line, in lines 1.5 em apart, also in an indented line followed by another. Each stands
// on the baseline of its line; the next line goes on below.
TEST(EpubFidelity, PoemLineNumbersStandOnTheBaselineOfTheirLines) {
    // The numbers are smaller than the text of their line, at 90%, so tops or centres would differ
    // even when they are set correctly. The baseline is the measure that should agree.
    const QString css = QStringLiteral(
        "body { line-height: 1.5em } .indent { padding-left: 3em } "
        "span.lnum { float: right; color: gray; font-size: 90% } .group { margin-top: 1.6em }");
    const struct {
        const char* label;
        QString body;
        QString line;
        QString number;
        QString next;
    } cases[] = {
        {"plain line",
         QStringLiteral("<div class=\"group\"><div>Here is Belladonna, the Lady</div>"
                        "<div>The lady of situations.<span class=\"lnum\">50</span>\n</div>"
                        "<div>Here is the man with three staves</div></div>"),
         QStringLiteral("The lady"), QStringLiteral("50"), QStringLiteral("Here is the man")},
        {"indented line of an indented group, followed by another",
         QStringLiteral("<div class=\"group indent\"><div>White towers</div>"
                        "<div class=\"indent\">Weialala leia<span class=\"lnum\">290</span>\n"
                        "</div><div class=\"indent\">Wallala leialala</div></div>"),
         QStringLiteral("Weialala"), QStringLiteral("290"), QStringLiteral("Wallala")},
    };
    // In both cases a newline follows the number before its div closes. That blank must not turn
    // into a line of its own below the text, which would push the next line down.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(c.body, css);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const auto line = lineAt(*laid.frame, indexOf(text, c.line));
        const auto number = lineAt(*laid.frame, indexOf(text, c.number));
        const auto next = lineAt(*laid.frame, indexOf(text, c.next));
        ASSERT_TRUE(line && number && next);
        // Letters of different sizes stand level when their baselines agree. Up to 1.5 points are
        // allowed.
        EXPECT_NEAR(number->baselineOrigin().y(), line->baselineOrigin().y(), 1.5)
            << "on the baseline of its line";
        EXPECT_GT(xOf(*laid.frame, indexOf(text, c.number)), kPage.width() / 2);
        // More than 20 points below is a full line at this spacing, so the following line neither
        // overlaps nor shares the line of the number.
        EXPECT_GT(next->baselineOrigin().y(), line->baselineOrigin().y() + 20)
            << "the next line goes on below";
    }
}

// The page colour is the reader theme's: a background colour on the root or the body is not
// painted behind each line, while a span's own background still is.
TEST(EpubFidelity, RootAndBodyBackgroundsLeaveThePageToTheTheme) {
    // The colour is given to the body, to the root and to both, and by the long and the short
    // property, since a reader that drops one of these forms could still keep another.
    const struct {
        const char* name;
        const char* css;
    } cases[] = {
        {"body", "body { background-color: rgb(255, 0, 0); }"},
        {"html", "html { background-color: #ff0000; }"},
        {"both", "html, body { background: #ff0000; }"},
    };
    const QString body = QStringLiteral(
        "<p>Lines of text enough to wrap onto a second and a third line of the phone page, so "
        "that stripes behind them would show.</p><p>A <span style=\"background-color: "
        "#0000ff\">marked</span> word.</p>");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const AttributedString text = chapterText(body, QString::fromLatin1(entry.css));
        const qsizetype lines = indexOf(text, QStringLiteral("Lines"));
        // The attribute is what makes the drawing paint behind a run of text. It must be absent on
        // ordinary words, not merely set to white, so that the theme's page colour shows.
        EXPECT_EQ(text.attribute(KXHTMLElement::kBackgroundColorKey, lines), nullptr);
        const auto* marked = text.attribute(KXHTMLElement::kBackgroundColorKey,
                                            indexOf(text, QStringLiteral("marked")));
        ASSERT_NE(marked, nullptr);
        ASSERT_NE(marked->color(), nullptr);
        EXPECT_EQ(*marked->color(), QColor(0, 0, 255));
        const QImage page = drawPage(text);
        // Reading the attributes is not enough, as a background could also be painted by another
        // route. The page is drawn and strongly red and strongly blue pixels are counted; a
        // comparison adds one when it is true.
        int red = 0;
        int blue = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor colour(page.pixel(x, y));
                red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
                blue += colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
            }
        }
        // Not one red pixel may appear, while the span has to leave more than 20 blue ones, which
        // shows that backgrounds are drawn at all in this test.
        EXPECT_EQ(red, 0) << "no stripes of the body colour";
        EXPECT_GT(blue, 20) << "the span keeps its background";
    }
}

namespace {

// The x of the list marker drawn before `part` (the first non-blank of its line), the x of
// `part` and the x of the line that wraps after it.
struct MarkedLine {
    // Each value stays at -1 when the thing it stands for was not found, so a test can tell a
    // missing marker by its being less than 0.
    double marker = -1;
    double text = -1;
    double wrapped = -1;
};

// The third value is simply the x of the next line on the page. It belongs to the same paragraph
// only when that paragraph wraps, so tests compare it for the long texts alone.
MarkedLine markedLine(const AttributedString& text, KXCoreTextLayoutFrame& frame,
                      const QString& part) {
    MarkedLine found;
    const qsizetype at = indexOf(text, part);
    const auto line = lineAt(frame, at);
    if (!line) {
        ADD_FAILURE() << part.toStdString() << " not laid out";
        return found;
    }
    // Goes from the start of the line to the part and stops at the first character that is not
    // blank. The tab between marker and text counts as blank, so an unmarked line leaves the
    // marker unset.
    for (qsizetype i = line->stringRange().location; i < at; ++i) {
        if (!text.string().at(i).isSpace()) {
            found.marker = xOf(frame, i);
            break;
        }
    }
    found.text = xOf(frame, at);
    if (const auto wrapped = lineAt(frame, line->stringRange().end())) {
        found.wrapped = wrapped->frame().x();
    }
    return found;
}

} // namespace

// A paragraph inside a list item, indented as prose paragraphs are, keeps the marker outside
// the text: the marker stands left of the text and the first line's text starts where the
// wrapped lines do. A definition's paragraph indents from the definition's own edge.
TEST(EpubFidelity, ParagraphsInsideItemsAndDefinitionsKeepTheirLinesLevel) {
    const QString words = QStringLiteral(
        "words enough to wrap the paragraph onto a second line of the phone page for sure");
    const QString css = QStringLiteral("p { text-indent: 2em; margin: 0.3em 0; }");
    // Four ways in which a paragraph comes to stand inside an item, the first with blanks and
    // newlines round it as in formatted source. The 2em indent of prose would push the first line
    // in, past the lines below it, if it were applied as in ordinary text.
    const struct {
        const char* name;
        const char* markup;
    } cases[] = {
        {"ul > li > p", "<ul><li>\n <p>Alpha %1</p>\n</li><li><p>Bravo</p></li></ul>"},
        {"ol > li > p", "<ol><li><p>Alpha %1</p></li><li><p>Bravo</p></li></ol>"},
        {"li > div > p", "<ul><li><div><p>Alpha %1</p></div></li></ul>"},
        {"nested", "<ul><li>Top<ul><li><p>Alpha %1</p></li></ul></li></ul>"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const AttributedString text =
            chapterText(QString::fromLatin1(entry.markup).arg(words), css);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const MarkedLine alpha = markedLine(text, *laid.frame, QStringLiteral("Alpha"));
        // A marker that was not found is -1 and fails here; without this check it would pass the
        // next one, being left of everything.
        EXPECT_GT(alpha.marker, 0) << text.string().toStdString();
        EXPECT_LT(alpha.marker + 4, alpha.text) << "the marker stands left of the text";
        EXPECT_NEAR(alpha.text, alpha.wrapped, 0.5) << "the wrapped lines line up";
        // Two of the four samples have a second item. It is short and does not wrap, so its marker
        // is compared and its following line is not.
        if (text.string().contains(QStringLiteral("Bravo"))) {
            const MarkedLine bravo = markedLine(text, *laid.frame, QStringLiteral("Bravo"));
            EXPECT_NEAR(bravo.marker, alpha.marker, 3) << "every marker at the same place";
        }
    }

    // Two rules set the indent of this paragraph and the more specific "dd p" must win with 1em.
    // Inside a definition there is no marker to keep clear of, so here, unlike in a list item, the
    // first line is meant to stand in.
    const AttributedString definition =
        chapterText(QStringLiteral("<dl><dt>Term</dt><dd><p>Meaning %1</p></dd></dl>").arg(words),
                    QStringLiteral("p { text-indent: 0; margin: 8px 0 0; } dd { margin-left: "
                                   "1.5em; } dd p { text-indent: 1em; }"));
    Laid laid = layOut(definition);
    ASSERT_NE(laid.frame, nullptr);
    const MarkedLine meaning = markedLine(definition, *laid.frame, QStringLiteral("Meaning"));
    // The wrapped lines mark the definition's own edge. The first line is further in by the
    // indent, and that edge in turn is more than 20 points right of the term.
    EXPECT_GT(meaning.text, meaning.wrapped + 10) << "the indent counts from the definition";
    EXPECT_GT(meaning.wrapped, xOf(*laid.frame, indexOf(definition, QStringLiteral("Term"))) + 20);
}

// A marker is the item's: it takes the item's colour, not the colour of a link its text
// starts with.
TEST(EpubFidelity, MarkersTakeTheColourOfTheirItem) {
    // The link is in both items, directly in the first and within a paragraph in the second, and a
    // green colour is set on the second item. The three colours that a marker could take are
    // therefore all different.
    const AttributedString text = chapterText(
        QStringLiteral("<ol><li><a href=\"x.xhtml\">Linked</a> item</li>"
                       "<li class=\"green\"><p><a href=\"x.xhtml\">Green</a> item</p></li></ol>"),
        QStringLiteral("a { color: #0000ee; } li.green { color: #008000; }"));
    const qsizetype linked = indexOf(text, QStringLiteral("Linked"));
    // The search goes backwards from the item's text, so it finds the number that stands before it
    // on the line rather than one in another item.
    const qsizetype first = text.string().lastIndexOf(QStringLiteral("1."), linked);
    ASSERT_GE(first, 0) << text.string().toStdString();
    EXPECT_EQ(colorAt(text, linked), QColor(0, 0, 0xee));
    EXPECT_NE(colorAt(text, first), QColor(0, 0, 0xee)) << "the marker is not the link's colour";
    const qsizetype green = indexOf(text, QStringLiteral("Green"));
    const qsizetype second = text.string().lastIndexOf(QStringLiteral("2."), green);
    ASSERT_GE(second, 0) << text.string().toStdString();
    // The word after this marker is a link with a colour of its own. Green shows that the marker
    // took its colour from the item's rule and not from the first letter following it.
    EXPECT_EQ(colorAt(text, second), QColor(0, 0x80, 0));
}

// What HTML gives elements that no rule of the book names: an ordered list numbers in
// decimal, titles of works and other phrases are italic, and a book's four-value margin on
// preformatted text wins over the built-in one.
TEST(EpubFidelity, HtmlDefaultsHoldWhereTheBookSaysNothing) {
    // The sheet says nothing about lists or phrases, so what the checks find there comes from the
    // built-in style. It does set the margin of the preformatted block, to see the two kinds of
    // rule meet.
    const AttributedString text = chapterText(
        QStringLiteral("<ol><li>First</li><li>Second</li></ol>"
                       "<p>Read <cite>Alice</cite>, <var>n</var> and <dfn>term</dfn>.</p>"
                       "<p>Plain</p><pre>Code line</pre><figure><p>Inside</p></figure>"
                       "<p>After</p>"),
        QStringLiteral("p { text-indent: 0; margin: 0; } pre { margin: 10px 0 10px 20px; }"));
    const QString plain = text.string();
    EXPECT_TRUE(plain.contains(QStringLiteral("1.\tFirst"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("2.\tSecond"))) << plain.toStdString();
    // A bare "n" would be found first in some other word, so the one-letter phrase is looked up
    // together with the word after it. Its index is then that of the letter inside the var
    // element.
    for (const char* word : {"Alice", "n and", "term"}) {
        SCOPED_TRACE(word);
        const auto* font = text.attribute(names::font, indexOf(text, QString::fromLatin1(word)));
        ASSERT_TRUE(font && font->font());
        EXPECT_TRUE(KXCoreTextFontDescriptor::fontDescriptorForCTFont(*font->font()).italicTrait());
    }
    // An ordinary word of the same paragraph must not be slanted, or the checks above would pass
    // for a paragraph that is italic throughout.
    const auto* read = text.attribute(names::font, indexOf(text, QStringLiteral("Read")));
    ASSERT_TRUE(read && read->font());
    EXPECT_FALSE(KXCoreTextFontDescriptor::fontDescriptorForCTFont(*read->font()).italicTrait());
    // The figure's paragraph has one newline before it and one after. An empty paragraph for the
    // figure itself would add another.
    EXPECT_TRUE(plain.contains(QStringLiteral("\nInside\nAfter"))) << plain.toStdString();

    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const double paragraph = xOf(*laid.frame, indexOf(text, QStringLiteral("Plain")));
    const double code = xOf(*laid.frame, indexOf(text, QStringLiteral("Code")));
    // The last of the four margin values is the left one, 20. The paragraph beside it has none, so
    // the difference between the two is the block's margin, accepted between 8 and 30.
    EXPECT_GT(code - paragraph, 8) << "the book's left margin of 20 CSS pixels";
    EXPECT_LT(code - paragraph, 30);
}

namespace {

// The boxes of the blocks as the page draws them.
std::vector<QRectF> drawnBoxes(KXCoreTextLayoutFrame& frame) {
    // Collects the boxes in the order they are drawn, for tests that have no use for the picture.
    // The image exists because drawing needs a painter; it is not filled, as its pixels are not
    // read.
    std::vector<QRectF> boxes;
    frame.setTextBlockHandler([&](const std::shared_ptr<KXTextBlock>&, const QRectF& box, QPainter*,
                                  bool*) { boxes.push_back(box); });
    QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    frame.drawInContext(&painter, false);
    // The handler writes to a vector that is local to this function, so it is taken off before
    // returning; a later draw of the same frame would otherwise call it after the vector is gone.
    frame.setTextBlockHandler(nullptr);
    return boxes;
}

} // namespace

// A bordered box after a paragraph starts below that paragraph's last line, descenders
// included, and after its margin; two boxes in a row keep the larger of their margins
// between them, and a box's bottom padding stays inside it.
TEST(EpubFidelity, BoxesStartBelowTheLineBeforeThemAndKeepTheirMargins) {
    // The sheet gives the paragraphs no margin, so what separates the boxes from the text and from
    // one another is the boxes' own margin of 10. Top and bottom padding differ, 10 and 20, to
    // tell them apart.
    const AttributedString text = chapterText(
        QStringLiteral("<p>Shows text typed by the user, with descenders: gjpqy.</p>"
                       "<div class=\"tip\"><p>Tip text</p></div>"
                       "<div class=\"caution\"><p>Caution text</p></div>"),
        QStringLiteral("p { margin: 0; text-indent: 0; } div.tip, div.caution { margin: 10px 0; "
                       "padding: 10px 8px 20px 8px; border: 1px solid #6cafd0; }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const std::vector<QRectF> boxes = drawnBoxes(*laid.frame);
    // Exactly two boxes must be drawn, in document order. The paragraphs inside them have no
    // border or background and may not add boxes of their own.
    ASSERT_EQ(boxes.size(), 2u);
    const auto before = lineAt(*laid.frame, indexOf(text, QStringLiteral("Shows")));
    const auto tip = lineAt(*laid.frame, indexOf(text, QStringLiteral("Tip")));
    const auto caution = lineAt(*laid.frame, indexOf(text, QStringLiteral("Caution")));
    ASSERT_TRUE(before && tip && caution);
    // Baseline and descent added give the lowest point the letters reach, which is what the box
    // has to clear; the line's frame could be taller or shorter than that.
    const double lineBottom = before->baselineOrigin().y() + before->descent();
    EXPECT_GT(boxes[0].top(), lineBottom + 5) << "below the descenders, after the margin";
    // The padding is 20 and more than 12 is asked for below the letters. With the smaller top
    // padding of 10 in its place the check would fail.
    EXPECT_GT(boxes[0].bottom(), tip->baselineOrigin().y() + tip->descent() + 12)
        << "the bottom padding stays in the box";
    EXPECT_GT(boxes[1].top(), boxes[0].bottom() + 5) << "a margin between the boxes";
    // The second box has to begin above its own text, so the margin before it was not taken out of
    // the inside of the box.
    EXPECT_LT(boxes[1].top(), caution->baselineOrigin().y());
}

// A block inside a centred heading (a subtitle span shown as a block) keeps the heading
// centred, before and inside the block.
TEST(EpubFidelity, BlocksInsideACentredHeadingStayCentred) {
    // Making the span a block splits the heading into two paragraphs. The text before the span and
    // the text in it both have to keep the heading's alignment, although the second has a rule of
    // its own that says nothing about it.
    const AttributedString text = chapterText(
        QStringLiteral("<h2>SECTION IV <span class=\"subhd\">FAIRY STORIES MODERN FANTASTIC "
                       "TALES</span></h2><p>Body text</p>"),
        QStringLiteral("h1, h2, h3 { text-align: center; } h2 { padding-top: 1em } "
                       ".subhd { display: block; margin-top: 0.5em; } "
                       "p { text-align: justify; text-indent: 1.25em; }"));
    for (const char* part : {"SECTION", "FAIRY"}) {
        SCOPED_TRACE(part);
        const auto style = styleAt(text, indexOf(text, QString::fromLatin1(part)));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->alignment, platform::ParagraphAlignment::Center);
    }
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto section = lineAt(*laid.frame, indexOf(text, QStringLiteral("SECTION")));
    ASSERT_NE(section, nullptr);
    // The alignment attribute could be set and not used, so the line's place is checked as well.
    // "SECTION IV" is short on a page of 335, and centred it starts far more than 40 points in.
    EXPECT_GT(section->frame().x(), 40) << "centred, not at the left edge";
}

// What follows the first paragraph of a list item (a second paragraph, a figure with its
// picture) stands at the item's text edge, the picture fitted to the width left there.
TEST(EpubFidelity, BlocksAfterAnItemsFirstParagraphStandAtItsTextEdge) {
    // The picture is 800 wide and says so in its markup, more than twice the page. It has to be
    // fitted, and to the width inside the item, not to that of the page.
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/wide.png"), png(QSize(800, 200)), false}};
    const QString words = QStringLiteral(
        "words enough to wrap the paragraph onto a second line of the phone page for sure");
    const AttributedString text = chapterText(
        QStringLiteral("<ol><li><p>First %1</p><p>Second %1</p><div class=\"figure\"><img "
                       "src=\"../Images/wide.png\" width=\"800\" height=\"200\"/></div></li></ol>")
            .arg(words),
        QStringLiteral("p { text-indent: 0; margin: 0.3em 0; } "
                       "div.figure { text-align: center; margin-top: 1em; }"),
        pictures);
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    // The text of the first paragraph stands right of the number, and this x is the edge the rest
    // of the item is held to. More than 15 points shows that the item is indented at all.
    const double edge = xOf(*laid.frame, indexOf(text, QStringLiteral("First")));
    EXPECT_GT(edge, 15);
    const MarkedLine second = markedLine(text, *laid.frame, QStringLiteral("Second"));
    // The second paragraph has no marker before it. Its first line must still begin at the item's
    // edge and not where a marker would stand.
    EXPECT_NEAR(second.text, edge, 0.5) << "the second paragraph's first line";
    EXPECT_NEAR(second.wrapped, edge, 0.5);
    const qsizetype picture = text.string().indexOf(QChar(kObject));
    ASSERT_GE(picture, 0);
    const auto line = lineAt(*laid.frame, picture);
    ASSERT_NE(line, nullptr);
    EXPECT_GE(xOf(*laid.frame, picture), edge - 0.5) << "the picture takes the item's indent";
    // Starting at the edge and ending within the page together limit the picture to what the
    // indent leaves. Fitted to the whole page width, it would stick out on the right by the size
    // of the indent.
    EXPECT_LE(line->frame().right(), kPage.width() + 0.5) << "and fits the width left";
}

// A document with nothing in it (a fixed-layout book's intentionally blank page) is a blank
// page, not an error.
TEST(EpubFidelity, AnEmptyDocumentIsABlankPage) {
    // The first body has an element with nothing in it and the second has no element at all. The
    // text must not be the reader's message that the chapter cannot be shown.
    for (const QString& body : {QStringLiteral("<div></div>"), QString()}) {
        SCOPED_TRACE(body.toStdString());
        const AttributedString text = chapterText(body);
        EXPECT_FALSE(text.string().contains(QStringLiteral("无法显示"))) << "no error text";
        const QImage page = drawPage(text);
        // The page is drawn and its ink summed over all rows. An empty text must also go through
        // layout and drawing without leaving a mark.
        int ink = 0;
        for (int y = 0; y < page.height(); ++y) {
            ink += inkInRow(page, y);
        }
        EXPECT_EQ(ink, 0);
    }
}

// A combining mark with no letter before it (a table of accents) sits on a dotted circle, as
// shaping engines draw it; marks on letters stay as they are.
TEST(EpubFidelity, CombiningMarksStandingAloneSitOnADottedCircle) {
    struct Case {
        const char* name;
        QString body;
        QString expected;
    };
    const QString circle(QChar(0x25CC));
    // The marks are written as character references, so they are tested after those have been
    // decoded. Two marks in one cell share a single circle, and in the last case the letter before
    // the mark is itself a reference and still has to count as its base.
    const std::vector<Case> cases{
        {"alone in cells",
         QStringLiteral("<table><tr><td>&#x300;</td><td>&#x301;&#x302;</td></tr></table>"),
         circle + QChar(0x0300)},
        {"second cell keeps its marks together",
         QStringLiteral("<table><tr><td>&#x300;</td><td>&#x301;&#x302;</td></tr></table>"),
         circle + QChar(0x0301) + QChar(0x0302)},
        {"after a blank", QStringLiteral("<p>grave &#x300; acute</p>"),
         QStringLiteral(" ") + circle + QChar(0x0300) + QStringLiteral(" ")},
        {"on a letter", QStringLiteral("<p>caf&#x65;&#x301;</p>"),
         QStringLiteral("cafe") + QChar(0x0301)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text = chapterText(c.body);
        EXPECT_TRUE(text.string().contains(c.expected)) << text.string().toStdString();
    }
    // The search in the table shows that the letter and its mark stay together. This one makes
    // sure that no circle was added anywhere else in that text.
    EXPECT_FALSE(chapterText(QStringLiteral("<p>caf&#x65;&#x301;</p>")).string().contains(circle));
}

// A table's caption is a centred block above the table, not a run in its first row.
TEST(EpubFidelity, ATableCaptionIsABlockAboveTheTable) {
    // Without handling of its own the caption would be loose text in front of the first cell, on
    // its line. The rest of the test checks that it has a line to itself, above the header row.
    const AttributedString text =
        chapterText(QStringLiteral("<table><caption>Seats by method</caption><tr><th>Method</th>"
                                   "<th>Seats</th></tr><tr><td>list</td><td>120</td></tr></table>"),
                    QStringLiteral("td, th { border: 1px solid #444; }"));
    Laid laid = layOut(text);
    ASSERT_NE(laid.frame, nullptr);
    const auto caption = lineAt(*laid.frame, indexOf(text, QStringLiteral("Seats by")));
    const auto header = lineAt(*laid.frame, indexOf(text, QStringLiteral("Method")));
    ASSERT_TRUE(caption && header);
    EXPECT_NE(caption, header);
    EXPECT_LE(caption->frame().bottom(), header->frame().top() + 0.5);
    // The caption has no style from the book, so its centring comes from the built-in one. Its
    // middle must be within 2 points of 167.5.
    EXPECT_NEAR(caption->frame().center().x(), kPage.center().x(), 2.0) << "centred";
    // The first header cell starts in the first quarter of the page, so the caption took no column
    // of the table.
    EXPECT_LT(header->frame().left(), kPage.width() / 4) << "the first header cell stays first";
}

// A picture in right-to-left text (a cover or title page) is drawn, inside a link too.
TEST(EpubFidelity, PicturesInRightToLeftTextAreDrawn) {
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/c.png"), png(QSize(120, 80)), false}};
    // The three bodies are a bare picture, one in a link, and one in a centred link followed by
    // Hebrew text. The direction is set on the block round the picture, so the picture is laid out
    // as part of a right-to-left line.
    for (const QString& body :
         {QStringLiteral("<div dir=\"rtl\"><img src=\"../Images/c.png\"/></div>"),
          QStringLiteral("<div dir=\"rtl\"><a href=\"#t\"><img src=\"../Images/c.png\"/></a>"
                         "</div>"),
          QStringLiteral("<div dir=\"rtl\" style=\"text-align: center\"><a href=\"#t\">"
                         "<img src=\"../Images/c.png\"/></a></div><p id=\"t\" dir=\"rtl\">"
                         "\u05e9\u05dc\u05d5\u05dd</p>")}) {
        SCOPED_TRACE(body.toStdString());
        const AttributedString text = chapterText(body, {}, pictures);
        const QImage page = drawPage(text);
        int ink = 0;
        for (int y = 0; y < page.height(); ++y) {
            ink += inkInRow(page, y);
        }
        // The picture has 9600 pixels, all of them ink in its default colour, and half is asked
        // for. The short word in the last body is far too small to reach 4800 by itself.
        EXPECT_GT(ink, 120 * 80 / 2) << "the picture is drawn";
    }
}

// Every line of a right-to-left paragraph ends at the right edge: a justified paragraph's last
// line, which is not stretched, too.
TEST(EpubFidelity, RightToLeftLinesEndAtTheRightEdge) {
    // The words are repeated until they fill several lines, and a word that occurs nowhere else
    // ends them, so that the last line can be found by it.
    const QString words =
        QString::fromUtf8("שלום עולם ספר קורא דף מילה ").repeated(12) + QString::fromUtf8("סוף");
    struct Case {
        const char* name;
        QString body;
    };
    const std::vector<Case> cases{
        {"justified", QStringLiteral("<p dir=\"rtl\" style=\"text-align: justify\">%1</p>")},
        {"justified inside a right-to-left block",
         QStringLiteral("<div dir=\"rtl\"><p style=\"text-align: justify\">%1</p></div>")},
        {"natural", QStringLiteral("<p dir=\"rtl\">%1</p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text = chapterText(c.body.arg(words));
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const auto first = lineAt(*laid.frame, indexOf(text, QString::fromUtf8("שלום")));
        const auto last = lineAt(*laid.frame, indexOf(text, QString::fromUtf8("סוף")));
        ASSERT_TRUE(first && last);
        ASSERT_NE(first, last);
        // Less than four fifths of the first line's width makes sure that the last line is really
        // short. A full one would reach both edges and show nothing about its alignment.
        ASSERT_LT(last->frame().width(), 0.8 * first->frame().width()) << "a short last line";
        // A full line's frame holds its trailing space too.
        EXPECT_GE(first->frame().right(), kPage.width() - 1.0);
        // A last line set from the left, the usual side for a line that is not stretched, would
        // end well short of 335. One point either way is allowed.
        EXPECT_NEAR(last->frame().right(), kPage.width(), 1.0)
            << "last line " << last->frame().left() << " to " << last->frame().right();
    }
}

// A word wider than its line (a narrow table column, a deep contents entry, a narrow box) is
// cut at a hyphenation point and the line shows a hyphen: no line ends between two letters
// without one.
TEST(EpubFidelity, WordsWiderThanTheirLineBreakWithAHyphen) {
    // Each case makes a line narrower than a word in it by other means: eight columns on a page
    // 240 wide, three nested lists with indents on one of 200, and a plain paragraph on one of
    // 110.
    const struct {
        const char* label;
        QString body;
        QRectF page;
    } cases[] = {
        {"narrow column",
         QStringLiteral("<table><tr><td>Method</td><td>Share</td><td>Seats</td><td>Code</td>"
                        "<td>Sign</td><td>Region</td><td>Year</td><td>Notes</td></tr><tr><td>"
                        "proportional representation</td><td>0.42</td><td>120</td><td>03BB</td>"
                        "<td>&#x3bb;</td><td>north</td><td>1999</td><td>none</td></tr></table>"),
         QRectF(0, 0, 240, 600)},
        {"deep contents entry",
         QStringLiteral("<ol style=\"margin-left: 30px\"><li>PART<ol style=\"margin-left: "
                        "30px\"><li>INTRODUCTION<ol><li>Representation</li></ol></li></ol>"
                        "</li></ol>"),
         QRectF(0, 0, 200, 600)},
        {"narrow page", QStringLiteral("<p>Incomprehensibilities of representation</p>"),
         QRectF(0, 0, 110, 600)},
    };
    // Words with hyphenation points that fit the lines.
    const QStringList words{QStringLiteral("proportional"), QStringLiteral("representation"),
                            QStringLiteral("INTRODUCTION"), QStringLiteral("Representation"),
                            QStringLiteral("Incomprehensibilities")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(c.body);
        Laid laid = layOut(text, c.page);
        ASSERT_NE(laid.frame, nullptr);
        const QString& string = text.string();
        // Counts the line ends that fall inside one of the listed words, so the test can tell at
        // the end that it had something to check.
        int cut = 0;
        for (const auto& line : laid.frame->lines()) {
            const qsizetype end = line->stringRange().end();
            for (const QString& word : words) {
                // A word may occur more than once, so the search goes on from one past the last
                // find. A line end strictly between the start and the end of a word divides it:
                // for a word of 14 letters at index 10, any end from 11 to 23 does.
                for (qsizetype at = string.indexOf(word); at >= 0;
                     at = string.indexOf(word, at + 1)) {
                    if (end > at && end < at + word.size()) {
                        ++cut;
                        EXPECT_TRUE(line->hasHyphenate())
                            << string.mid(line->stringRange().location, line->stringRange().length)
                                   .toStdString();
                        // The end is at least two past the start, so the part left on the line has
                        // two letters or more and no single letter is stranded.
                        EXPECT_GE(end - at, 2) << "two letters at least stay";
                    }
                }
            }
        }
        // Without a divided word the checks in the loop would never run and the test would pass
        // without having tested anything. This also guards against a change in fonts that lets the
        // words fit.
        EXPECT_GT(cut, 0) << "the fixture makes a word wider than its line";
    }
}

// Each level of a list nested in lists with margins of their own (a book's contents) steps in
// by the same margin and list indent, the deepest levels too.
TEST(EpubFidelity, NestedListsWithMarginsStepInByTheirOwnMargin) {
    const QString css =
        QStringLiteral("ol { margin-left: 40px; } ol ol { list-style: upper-latin; }");
    // The second body is the same list as a contents page has it, in a nav element and with the
    // item texts as links. Neither may change how far a level steps in.
    for (const QString& body :
         {QStringLiteral("<ol><li>One<ol><li>Two<ol><li>Three<ol><li>Four</li></ol></li></ol>"
                         "</li></ol></li></ol>"),
          QStringLiteral("<nav><ol><li><a href=\"#a\">One</a><ol><li><a href=\"#b\">Two</a><ol>"
                         "<li><a href=\"#c\">Three</a><ol><li><a href=\"#d\">Four</a></li></ol>"
                         "</li></ol></li></ol></li></ol></nav>")}) {
        SCOPED_TRACE(body.toStdString());
        const AttributedString text = chapterText(body, css);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        std::vector<double> xs;
        for (const char* level : {"One", "Two", "Three", "Four"}) {
            xs.push_back(xOf(*laid.frame, indexOf(text, QString::fromLatin1(level))));
        }
        // The first step is the measure for the others. It has to be more than the margin of 40,
        // because the list's own indent comes on top, and the deeper steps must equal it within a
        // point, so no level is capped or counted twice.
        const double step = xs[1] - xs[0];
        EXPECT_GT(step, 40) << "a level steps in by its margin and more";
        EXPECT_NEAR(xs[2] - xs[1], step, 1.0);
        EXPECT_NEAR(xs[3] - xs[2], step, 1.0);
    }
}

// A block floated right with no width of its own shrinks to the picture it holds and stands
// inside the page's right edge, with or without a paragraph indent before the picture.
TEST(EpubFidelity, PicturesInRightFloatsWithoutAWidthStayInsideThePage) {
    // The picture is 125 by 160, and the boxes that hold it say which side they float to but give
    // no width. The width has to be found from what they contain.
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/p.png"), png(QSize(125, 160)), false}};
    const QString words = QStringLiteral(
        "Text that follows the floated picture runs down beside it for several lines before "
        "it takes the whole width of the page again below the picture.");
    const QString img = QStringLiteral("<img src=\"../Images/p.png\"/>");
    // The cases differ in what stands between the float and the picture: nothing, a paragraph,
    // blanks round a centred picture, a link, or a span inside a paragraph. None of these may
    // widen the box or push the picture out of it.
    const struct {
        const char* label;
        QString body;
    } cases[] = {
        {"box", QStringLiteral("<div style=\"float: right\">%1</div><p>%2</p>")},
        {"box with a margin and an indented paragraph",
         QStringLiteral("<div style=\"float: right; margin-left: 1em\"><p>%1</p></div><p>%2</p>")},
        {"centred box", QStringLiteral("<div style=\"float: right; text-align: center\">\n  %1\n"
                                       "</div><p>%2</p>")},
        {"linked picture",
         QStringLiteral("<div style=\"float: right\"><a href=\"#x\">%1</a></div><p>%2</p>")},
        {"inline float in an indented paragraph",
         QStringLiteral("<p><span style=\"float: right\">%1</span>%2</p>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(c.body.arg(img, words), {}, pictures);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        const qsizetype picture = text.string().indexOf(QChar(kObject));
        ASSERT_GE(picture, 0);
        const auto line = lineAt(*laid.frame, picture);
        const auto beside = lineAt(*laid.frame, indexOf(text, QStringLiteral("Text that")));
        ASSERT_TRUE(line && beside);
        // The line is as wide as the picture and not as the page, so the box has shrunk to its
        // content.
        EXPECT_NEAR(line->frame().width(), 125, 0.5);
        // The right edge may pass 335 by no more than half a point and has to lie beyond 315. The
        // first fails for a picture pushed out by an indent, the second for one that stopped short
        // of its side.
        EXPECT_LE(line->frame().right(), kPage.width() + 0.5) << "inside the right edge";
        EXPECT_GE(line->frame().right(), kPage.width() - 20) << "at the right";
        EXPECT_LT(beside->frame().top(), line->frame().bottom()) << "the text runs beside it";
        // A blank at the end of a wrapped line may hang over into the picture without being seen,
        // so its width is taken off before the line's right edge is compared with the picture's
        // left.
        EXPECT_LE(beside->frame().right() - beside->trailingWhitespaceWidth(),
                  line->frame().left() + 0.5);
    }
}

namespace {

// Makes a view for every picture and link, as the reading screen does, and records their
// frames.
class PageViewsDelegate : public KXAttributedTextContentViewDelegate {
public:
    std::vector<QRectF> pictures;
    std::vector<QRectF> links;
    // The view is told by these flags which of the delegate's methods it may call. Both are set,
    // for pictures and for links, since the tests count the two separately.
    unsigned answeredCalls() const override {
        return AnswersViewForAttachment | AnswersViewForLink;
    }
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView*,
                                               const std::shared_ptr<KXTextAttachment>&,
                                               const QRectF& frame) override {
        // The frame is recorded as the view passes it on. The content view in the test starts at
        // the page's origin, so the frame can be compared with the page rectangle directly.
        pictures.push_back(frame);
        return new platform::View(frame);
    }
    platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView*, const QUrl&,
                                                         const QString&,
                                                         const QRectF& frame) override {
        links.push_back(frame);
        return new platform::View(frame);
    }
};

} // namespace

// On the reading screen pictures are views of their own: a picture in right-to-left text gets
// its view whether or not a link holds it or follows it on its line (a cover or title page).
TEST(EpubFidelity, PicturesInRightToLeftTextGetTheirViewsOnThePage) {
    const std::vector<BookFile> pictures{
        {QStringLiteral("Images/c.png"), png(QSize(120, 80)), false}};
    const QString hebrew = QString::fromUtf8("שלום");
    // The count of links is given for each case, so that a link is shown to keep its own view when
    // it holds the picture, and not to take the place of the picture's.
    const struct {
        const char* label;
        QString body;
        int links;
    } cases[] = {
        {"alone", QStringLiteral("<div dir=\"rtl\"><img src=\"../Images/c.png\"/></div>"), 0},
        {"in a link",
         QStringLiteral("<div dir=\"rtl\"><a href=\"#t\"><img src=\"../Images/c.png\"/></a></div>"),
         1},
        {"in a link, centred",
         QStringLiteral("<div dir=\"rtl\" style=\"text-align: center\"><a href=\"#t\"><img "
                        "src=\"../Images/c.png\"/></a></div><p id=\"t\" dir=\"rtl\">%1</p>"),
         1},
        {"before a linked word",
         QStringLiteral("<p dir=\"rtl\"><img src=\"../Images/c.png\"/> <a href=\"#t\">%1</a></p>"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(c.body.arg(hebrew), {}, pictures);
        platform::View page(kPage);
        auto* content = new KXAttributedTextContentView(kPage);
        page.addSubview(content);
        PageViewsDelegate delegate;
        // The delegate is set before the text and the layout, because the views for pictures and
        // links are asked for as the laid-out text is put on the page.
        content->setDelegate(&delegate);
        content->setMScale(kScale);
        content->setAttributedString(text);
        content->layoutIfNeeded();
        // Exactly one: none would mean that the picture was lost in a right-to-left line, and two
        // that it was asked for again with the link.
        ASSERT_EQ(delegate.pictures.size(), 1u) << "the picture has its view";
        const QRectF picture = delegate.pictures.front();
        EXPECT_EQ(picture.size(), QSizeF(120, 80));
        // The whole frame has to lie on the page. A position reckoned from the wrong side could
        // put a picture of the right size outside it.
        EXPECT_TRUE(kPage.contains(picture)) << picture.x() << "," << picture.y();
        EXPECT_EQ(int(delegate.links.size()), c.links);
        // The delegate is declared after the page and is therefore destroyed before it. Taking it
        // off first leaves the view with no pointer to an object that is gone.
        content->setDelegate(nullptr);
    }
}

// A document holding one large picture and nothing else (a cover, an SVG wrapping a picture)
// is a picture page as a picture spine item is: centred across and down the page. The
// reading screen's page view, given one page's text after another's, still centres it.
TEST(EpubFidelity, DocumentsHoldingOnlyAPictureAreCentredOnThePage) {
    const QByteArray svg =
        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
        "height=\"100\" viewBox=\"0 0 200 100\"><rect width=\"200\" height=\"100\" "
        "fill=\"#2a6\"/></svg>";
    // Two of the four spine items are picture files and two are documents: one with an img in a
    // div, one with an SVG that wraps the same picture. The picture they use is in the manifest
    // only, so the book has four chapters and not five.
    const auto book = writeBook(
        QStringLiteral("picturepages"), 7300,
        {{QStringLiteral("Images/small.png"), png(QSize(60, 40))},
         {QStringLiteral("Images/art.svg"), svg},
         {QStringLiteral("Text/cover.xhtml"),
          xhtml(QStringLiteral("<div class=\"cover\"><img src=\"../Images/p.png\" alt=\"\"/>"
                               "</div>"))
              .toUtf8()},
         {QStringLiteral("Text/svgcover.xhtml"),
          xhtml(QStringLiteral(
                    "<div><svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"100%\" "
                    "height=\"100%\" viewBox=\"0 0 600 800\" preserveAspectRatio=\"xMidYMid "
                    "meet\"><image width=\"600\" height=\"800\" xlink:href=\"../Images/p.png\"/>"
                    "</svg></div>"))
              .toUtf8()},
         {QStringLiteral("Images/p.png"), png(QSize(300, 200)), false}});
    ASSERT_EQ(book->chapterAry().size(), 4u);
    const ReaderManager& hub = ReaderManager::sharedManager();
    const QRectF screen(QPointF(0, 0), platform::DeviceProfile::current().screenSize());
    const platform::EdgeInsets insets = hub.pageInsets();
    // The reader's margins are taken off the screen on each side. They need not be equal at top
    // and bottom, so the picture is measured against the middle of what is left and not the middle
    // of the screen.
    const QRectF content = screen.adjusted(insets.left, insets.top, -insets.right, -insets.bottom);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto text = book->chapterWithChapterID(i)->pagesInfo()->attriStr();
        ASSERT_NE(text, nullptr);
        const qsizetype object = text->string().indexOf(QChar(kObject));
        ASSERT_GE(object, 0) << text->string().toStdString();
        platform::View page(screen);
        auto* view = new KXAttributedTextContentView(screen);
        page.addSubview(view);
        // The scales come from the reader's settings, as on the reading screen, so the picture has
        // to stay centred with whatever line height and paragraph margin are in force.
        view->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
        view->setEdgeInsets(insets);
        // The page view showed another page's text first.
        view->setAttributedString(AttributedString(QStringLiteral("A line of text")));
        // The view is laid out once with an ordinary line before it gets the picture's text.
        // Anything it kept from that first layout, such as a height or a frame, would then put the
        // picture in the wrong place.
        view->layoutIfNeeded();
        view->setAttributedString(*text);
        view->layoutIfNeeded();
        // The frame is read after the second layout. It is the view's own, so the check covers how
        // the view sets up the page and not just the layouter.
        const auto frame = view->layoutFrame();
        ASSERT_NE(frame, nullptr);
        const auto line = lineAt(*frame, object);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->frame().center().y(), content.center().y(), 1.5)
            << "picture " << line->frame().top() << " to " << line->frame().bottom();
        EXPECT_NEAR(line->frame().center().x(), content.center().x(), 1.5);
    }
}

// A table with a double border and a caption at the top of a page: the table's border is
// drawn neither round its caption nor as a corner at the page's top-left, where its own box,
// which holds no lines of its rows, stands; its cells are drawn, and the text after the table
// starts below its rows, not below its caption.
TEST(EpubFidelity, ATablesOwnBoxDrawsNoStrayBorderAboveIt) {
    // The rows, the end of the table and the paragraph after it are common to the cases. Each case
    // puts its own opening in front, with or without a caption and a paragraph before it.
    const QString rows =
        QStringLiteral("<tr><th>Method</th><th>Seats</th></tr><tr><td>list</td><td>120</td></tr>"
                       "<tr><td>first past the post</td><td>230</td></tr></table><p>After the "
                       "table</p>");
    const struct {
        const char* label;
        QString body;
        QString css;
    } cases[] = {
        {"collapsed double border with a caption",
         QStringLiteral("<table><caption>Seats by method</caption>") + rows,
         QStringLiteral("table { border-collapse: collapse; border: 3px double #000; } "
                        "td, th { border: 1px solid #444; }")},
        {"double border without a caption", QStringLiteral("<table>") + rows,
         QStringLiteral("table { border-collapse: collapse; border: 3px double #000; } "
                        "td, th { border: 1px solid #444; }")},
        {"rules above and below, after a paragraph",
         QStringLiteral("<p>Before</p><table><caption>Seats</caption>") + rows,
         QStringLiteral("table { border-collapse: collapse; border-top: 3px double #000; "
                        "border-bottom: 3px double #000; } th { border-bottom: 1px solid #444; }")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AttributedString text = chapterText(c.body, c.css);
        Laid laid = layOut(text);
        ASSERT_NE(laid.frame, nullptr);
        // Cells and other blocks are told apart as the boxes come in. The header has two cells and
        // the two body rows have two each, which makes the six expected below.
        int cells = 0;
        std::vector<QRectF> others;
        laid.frame->setTextBlockHandler(
            [&](const std::shared_ptr<KXTextBlock>& block, const QRectF& box, QPainter*, bool*) {
                if (block->isTableCell()) {
                    ++cells;
                } else {
                    others.push_back(box);
                }
            });
        QImage image(kPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        laid.frame->drawInContext(&painter, false);
        // The painter is closed before the image is read, so that what it has drawn is complete in
        // the pixels.
        painter.end();
        // The handler refers to the counter and the list of this pass through the loop, so it is
        // removed while both still exist.
        laid.frame->setTextBlockHandler(nullptr);
        EXPECT_EQ(cells, 6);
        const auto lastRow = lineAt(*laid.frame, indexOf(text, QStringLiteral("first past")));
        const auto after = lineAt(*laid.frame, indexOf(text, QStringLiteral("After the")));
        ASSERT_TRUE(lastRow && after);
        // The paragraph is compared with the last row and not with the caption, because a table
        // whose own box is mistaken for its rows would let the text start right under the caption.
        EXPECT_GE(after->frame().top(), lastRow->frame().bottom())
            << "the text after the table starts below its rows";
        // No box other than a cell's may be drawn. Each one found is reported with its place and
        // size, which says more than a count would.
        for (const QRectF& box : others) {
            ADD_FAILURE() << "a box drawn at " << box.x() << "," << box.y() << " " << box.width()
                          << "x" << box.height();
        }
        // A border drawn round an empty box at the origin would leave a few dark pixels in the
        // corner without passing through the handler, so the first 6 by 6 pixels are checked in
        // the picture too.
        int corner = 0;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                corner += QColor(image.pixel(x, y)).lightness() < 200 ? 1 : 0;
            }
        }
        EXPECT_EQ(corner, 0) << "nothing at the page's top-left";
    }
}

} // namespace epubfidelitytest
