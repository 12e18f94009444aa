// Book pages with the constructs readers easily draw wrong, each from a small EPUB written
// here and opened, paginated and drawn as the reader does: nested lists with an index, a table
// with spanning cells, floated pictures, a box and a drop capital, object and video fallbacks with
// a rule and code, a picture spine item and an SVG spine item.

#include "tools/render-page/BookPagination.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/View.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <vector>

namespace epubfidelityentry {

namespace {

// Builds small EPUB folders, opens each as a book, paginates its first chapter and draws the first
// page to an image, so that layout errors show up in a screenshot. Each page function supplies the
// markup, style and pictures as BookFile values and hands them to firstPage, which does the rest:
// write the files, parse, paginate, lay out, render. With the readingScreen option, the content
// view also gets a ReadingScreenDelegate and lays out another text beforehand. The entries at the
// end tie a name and a description to each page function. The order inside firstPage matters, as
// each step reads what the one before it left on disk or in the chapter.
const QColor kPaper = Qt::white;

// One file of the book, with href relative to the OEBPS folder. The order of the vector is the
// order of the manifest and of the spine, so the file whose page is to be drawn has to be the
// first one in the spine.
struct BookFile {
    QString href;
    QByteArray bytes;
    // True by default, so a chapter needs no more than its path and bytes. Pictures that a chapter
    // refers to pass false: they are listed in the manifest but do not become chapters themselves.
    bool inSpine = true;
};

// Opening a QFile for writing does not create missing folders, so the parent path is made first.
// That is what lets callers name files such as Text/lists.xhtml without preparing the Text folder.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// The stylesheet comes second here but fills %1 in the head, and the body fills %2. Both go in
// through one arg call, which replaces them in a single pass, so a percent sign inside either
// text, such as "width: 40%", is not taken for a place marker. The result is encoded as UTF-8 to
// agree with the XML declaration.
QByteArray chapter(const QString& body, const QString& css = {}) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html "
                          "xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
                          "<style type=\"text/css\">%1</style></head><body>%2</body></html>\n")
        .arg(css, body)
        .toUtf8();
}

// Draws a test picture whose circle sits off centre, so a mirrored, turned or cropped picture can
// be told from a correct one. For 180 by 220 the centre is at (126, 55) and the radius is 21.6.
// Both radii come from the width, which keeps the shape round at any proportion; an oval on the
// page therefore means the picture was stretched.
QByteArray picture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(90, 140, 200));
    gradient.setColorAt(1, QColor(30, 60, 110));
    // A new QImage holds undefined pixels. The gradient covers the whole rectangle, so no separate
    // fill is needed.
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(250, 230, 150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.25), size.width() * 0.12,
                        size.width() * 0.12);
    // Finishes drawing before the image is encoded, instead of leaving the painter active on it
    // until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could work it out.
    // The PNG data lands in the byte array that the buffer wraps.
    image.save(&buffer, "PNG");
    return bytes;
}

// How a page is drawn: plain, or as the reading screen does it, pictures as views of their own
// and block borders drawn, in a page view that showed another page's text before.
struct PageOptions {
    // When true, firstPage installs the delegate below and lays out a different text before the
    // real one. When false, the content view has no delegate and receives just the page's own
    // text.
    bool readingScreen = false;
};

// Pictures as image views and the blocks' own borders and backgrounds, as the reading screen.
class ReadingScreenDelegate : public KXAttributedTextContentViewDelegate {
public:
    // The two flags are combined into one mask. Just the attachment call is overridden below, so
    // for text block backgrounds the answer of the base class stands.
    unsigned answeredCalls() const override {
        return AnswersViewForAttachment | AnswersShouldDrawBackgroundForTextBlock;
    }
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView*,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame) override {
        // Each call makes a new view at the frame the layout worked out. The delegate hands it
        // back and keeps no pointer to it, so the delegate holds no state between pages.
        auto* view = new platform::ImageView(frame);
        view->setImage(platform::Image(attachment->contents()));
        return view;
    }
};

// The first page of the book's first spine item, drawn as the reader's page view draws it.
QImage firstPage(const std::vector<BookFile>& files, PageOptions options = {}) {
    // Being static, this is constructed on the first call, before any book is opened, and then
    // lives until the program ends. All pages drawn in one run share it.
    static const bookpagination::ScratchHome home;
    // The folder is deleted when this object goes out of scope. It is declared before the model,
    // the book and the views, so it outlives them, and parsing and drawing both finish while the
    // files still exist.
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/book");
    // An EPUB reader starts from this file to find the package document. The full-path given here
    // has to match the place where content.opf is written further down, or the book cannot be
    // found.
    writeFile(root + QStringLiteral("/META-INF/container.xml"),
              "<?xml version=\"1.0\"?><container version=\"1.0\" "
              "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
              "<rootfile full-path=\"OEBPS/content.opf\" "
              "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    QString items;
    QString spine;
    // The running number links the two lists: item i0 in the manifest is named by idref i0 in the
    // spine. For the float page, i0 is the chapter and i1 the picture, and the spine holds i0
    // alone.
    int id = 0;
    for (const BookFile& file : files) {
        // All items carry the same media type, x, so the manifest does not tell a chapter from a
        // picture or an SVG document. Keep this in mind when the reader's handling of media types
        // changes.
        items += QStringLiteral("<item id=\"i%1\" href=\"%2\" media-type=\"x\"/>")
                     .arg(id)
                     .arg(file.href);
        // The number advances for each file, in the spine or not, so the ids stay in step with the
        // manifest even where a file is left out here.
        if (file.inSpine) {
            spine += QStringLiteral("<itemref idref=\"i%1\"/>").arg(id);
        }
        writeFile(root + QStringLiteral("/OEBPS/") + file.href, file.bytes);
        ++id;
    }
    // Written after the loop, when both lists are complete, and before the book is opened. Items
    // and spine are inserted in one pass, so a percent sign in a path would not disturb the second
    // replacement.
    writeFile(root + QStringLiteral("/OEBPS/content.opf"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><package "
                             "xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\"><metadata "
                             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:language>en"
                             "</dc:language></metadata><manifest>%1</manifest><spine>%2</spine>"
                             "</package>")
                  .arg(items, spine)
                  .toUtf8());
    auto model = std::make_shared<BookModel>();
    model->setBookID(bookpagination::kBookID);
    bookpagination::LoadOutcome outcome;
    // The book is given the address of outcome, and the result is read after parse has run.
    // Reading it earlier would see the state before parsing.
    const auto book = EPub::initWithEPubPath(root, model, &outcome);
    book->parse();
    // A book that did not load, or has no chapter, gives a null image. The check also guards the
    // front call below, which is undefined on an empty list.
    if (!outcome.loaded || book->chapterAry().empty()) {
        return {};
    }
    const auto first = book->chapterAry().front();
    // Pagination has to come before the page ranges are asked for. Just the first chapter is
    // passed, because no page of a later one is drawn.
    bookpagination::paginate({first}, false);
    const ReaderManager& hub = ReaderManager::sharedManager();
    // The pages are looked up under the reader's current style, from the same ReaderManager that
    // supplies the line scale and the insets below.
    const auto pages = first->chapterPagesInfoWithType(hub.readStyle());
    // Without a page range there is nothing to draw, and taking the first one would be undefined,
    // so a null image is returned here too.
    if (pages->pagesRanges().empty()) {
        return {};
    }

    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QRectF screen(QPointF(0, 0), device.screenSize());
    platform::View page(screen);
    page.setBackgroundColor(kPaper);
    auto* content = new KXAttributedTextContentView(screen);
    page.addSubview(content);
    content->setBackgroundColor(kPaper);
    // The line height and paragraph scales and the insets come from the reader's settings, not
    // from fixed numbers. A view set up differently from the pagination could break lines
    // elsewhere and no longer hold the text of the page range.
    content->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
    content->setEdgeInsets(hub.pageInsets());
    ReadingScreenDelegate delegate;
    // The delegate goes in before the first text, so that both layouts run with it. The first
    // layout is completed on purpose: the real page then has to replace a finished one, and
    // anything left over from the earlier text would show in the image.
    if (options.readingScreen) {
        content->setDelegate(&delegate);
        content->setAttributedString(platform::AttributedString(QStringLiteral("Another page")));
        content->layoutIfNeeded();
    }
    // The text is cut to the first page range, so the view gets one page and not the whole
    // chapter.
    content->setAttributedString(first->getRenderAttrStr(pages->pagesRanges().front()));
    // Layout is forced here because the page is rendered directly below, without an event loop
    // turn in which a pending layout could happen.
    content->layoutIfNeeded();
    // The image is measured in pixels and the views in points, so the size is multiplied by the
    // device scale and the painter is scaled by the same factor. A screen of 400 by 800 at scale 2
    // gives an image of 800 by 1600. Changing one without the other would crop the page or leave
    // part of it empty.
    QImage image((screen.size() * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(device.scale(), device.scale());
    page.render(painter);
    // The delegate is a local declared after the page, so it is destroyed first. Clearing the
    // pointer keeps the content view from holding a dangling one while the page is torn down.
    content->setDelegate(nullptr);
    return image;
}

// The ordered list has type a and starts at 3, so its markers should be c and d, as the words
// "third letter" and "fourth letter" say. In the index, the inner lists and their items are set
// inline, with the commas as plain text between the items, so 12, 47 and 103 should follow
// "apples" on its line.
QImage listsPage() {
    return firstPage(
        {{QStringLiteral("Text/lists.xhtml"),
          chapter(QStringLiteral("<h3>Index</h3><ul class=\"index\"><li>apples <ul "
                                 "class=\"loc\"><li>12</li>, <li>47</li>, <li>103</li></ul>"
                                 "</li><li>pears <ul class=\"loc\"><li>8</li>, <li>96</li>"
                                 "</ul></li></ul><h3>Nested lists</h3><ul><li>First level "
                                 "item with enough "
                                 "words to wrap onto a second line<ul><li>Second level item "
                                 "that also wraps onto the next line<ul><li>Third level "
                                 "item</li></ul></li></ul></li><li>Back at the first "
                                 "level</li></ul><ol type=\"a\" start=\"3\"><li>third "
                                 "letter</li><li>fourth letter</li></ol><dl><dt>Term</dt><dd>"
                                 "The definition stands in from its term.</dd></dl>"),
                  QStringLiteral("ul.index { list-style: none; } "
                                 "ul.loc, ul.loc li { display: inline; }"))}});
}

// The grid has three columns. The header fills it with a span of two plus one cell. The third row
// has just b2 and c2, because "Two rows" still occupies its first column; b2 drawn under that cell
// would mean the row span was lost. The last row has no spans and tests a long word in the first
// column.
QImage tablePage() {
    return firstPage(
        {{QStringLiteral("Text/table.xhtml"),
          chapter(QStringLiteral(
                      "<h3>Spanning cells</h3><table><tr><th colspan=\"2\">Both columns</th>"
                      "<th>Third</th></tr><tr><td rowspan=\"2\">Two rows</td><td>b1</td>"
                      "<td>c1</td></tr><tr><td>b2</td><td>c2</td></tr><tr><td>Incomprehensibly"
                      "</td><td>long</td><td>words</td></tr></table><p>Text after the table.</p>"),
                  QStringLiteral("td, th { border: 1px solid #444; padding: 2px; }"))}});
}

// The style halves the width of the 180 by 220 picture to 90, so at its own proportions it is 110
// high. The chapter lies in Text, which is why the picture is reached through "../Images". Left
// and right pictures, a box with a percentage width and an inline letter each take a different way
// into floating.
QImage floatPage() {
    return firstPage(
        {{QStringLiteral("Text/float.xhtml"),
          chapter(QStringLiteral(
              "<h3>Floats</h3><p><img src=\"../Images/a.png\" style=\"float: left; width: 90px; "
              "margin-right: 8px\"/>Text that follows a picture floated left starts level with "
              "its top and runs down its right side until it has passed below the picture, "
              "then takes the whole width of the page again.</p><p><img "
              "src=\"../Images/a.png\" style=\"float: right; width: 90px; margin-left: 8px\"/>"
              "A picture floated right stays at the right edge, and the text runs down its "
              "left side in the same way before it widens again below it.</p><div "
              "style=\"float: right; width: 40%; margin-left: 8px; padding: 4px; border: 1px "
              "solid #888; background-color: #eef\">A boxed note floated right</div><p>Text "
              "beside a floated box runs down its left side as it does beside a picture.</p>"
              "<p><span style=\"float: left; font-size: 3em; margin-right: 4px\">D</span>rop "
              "capitals are inline elements floated left: the letter stands at the start and "
              "the lines of the paragraph run beside it.</p>")),
          true},
         {QStringLiteral("Images/a.png"), picture(QSize(180, 220)), false}});
}

// Neither quiz.swf nor clip.mp4 is added to the book, so what can appear is the content nested
// inside the two elements. The escaped line breaks in the literal become real ones inside pre,
// where they and the four spaces before "print" have to survive.
QImage objectPage() {
    return firstPage({{QStringLiteral("Text/object.xhtml"),
                       chapter(QStringLiteral(
                           "<h3>Fallback content</h3><object data=\"quiz.swf\" "
                           "type=\"application/x-shockwave-flash\"><p>Question 1: which river "
                           "flows through Paris?</p><p>Answer: the Seine.</p></object><hr/>"
                           "<video src=\"clip.mp4\"><p>Caption: the river at dawn.</p></video>"
                           "<hr/><pre><code>for (int i = 0; i &lt; 3; ++i) {\n    "
                           "print(i);\n}</code></pre>"))}});
}

// The spine points straight at a PNG, with no XHTML around it. The picture is upright, 3 to 4, and
// its round circle shows whether fitting it kept the proportions.
QImage pictureSpinePage() {
    return firstPage({{QStringLiteral("Images/plate.png"), picture(QSize(900, 1200))}});
}

// The SVG is itself the spine item. Its view box equals its size, so one unit is one pixel before
// fitting, and at 3 to 2 it lies wide where the picture plate stands upright.
QImage svgSpinePage() {
    return firstPage(
        {{QStringLiteral("Images/plate.svg"),
          QByteArrayLiteral(
              "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" "
              "height=\"400\" viewBox=\"0 0 600 400\"><rect width=\"600\" height=\"400\" "
              "fill=\"#e8f0f8\"/><circle cx=\"420\" cy=\"120\" r=\"60\" fill=\"#f4c542\"/>"
              "<path d=\"M0 400 L180 180 L320 330 L430 240 L600 400 Z\" fill=\"#3a6ea5\"/>"
              "<text x=\"40\" y=\"70\" font-size=\"40\" fill=\"#223\">SVG page</text></svg>")}});
}

// Each list level adds 57px, so the third starts 171px in from the margins alone. The rule for "ol
// ol" matches the second and third levels and leaves the first with its own numbering. The Code
// column names the character in the Sign column, 03BB beside U+03BB, so a wrong glyph can be
// spotted. The last table holds combining accents with no base letter.
QImage captionAndMarksPage() {
    return firstPage(
        {{QStringLiteral("Text/narrow.xhtml"),
          chapter(QStringLiteral(
                      "<nav><ol><li><a href=\"#a\">PART ONE</a><ol><li><a href=\"#b\">"
                      "INTRODUCTION</a><ol><li><a href=\"#c\">Representation</a></li></ol>"
                      "</li></ol></li></ol></nav><table><caption>Table 1. Seats by "
                      "method</caption><tr><th>Method</th><th>Share</th><th>Seats</th>"
                      "<th>Code</th><th>Sign</th></tr><tr><td>proportional representation"
                      "</td><td>0.42</td><td>120</td><td>03BB</td><td>&#x3bb;</td></tr>"
                      "<tr><td>first past the post</td><td>0.58</td><td>230</td><td>03C0</td>"
                      "<td>&#x3c0;</td></tr></table><p>Accents alone in cells:</p><table>"
                      "<tr><td>&#x300;</td><td>&#x301;</td><td>&#x302;</td><td>&#x303;</td>"
                      "</tr></table>"),
                  QStringLiteral("ol { margin-left: 57px; } ol ol { list-style: upper-latin; } "
                                 "td, th { border: 1px solid #444; padding: 2px; }"))}});
}

// The same six words repeat, and the closing word occurs once, so the end of the paragraph is easy
// to find. Justification stretches the full lines but not the last, which in right-to-left text
// has to rest against the right edge.
QImage rightToLeftPage() {
    return firstPage({{QStringLiteral("Text/rtl.xhtml"),
                       chapter(QString::fromUtf8(
                           "<p dir=\"rtl\" style=\"text-align: justify\">שלום עולם ספר קורא דף "
                           "מילה שלום עולם ספר קורא דף מילה שלום עולם ספר קורא דף מילה שלום "
                           "עולם ספר קורא דף מילה שלום עולם ספר סוף</p>"))}});
}

// Goes further than captionAndMarksPage: a fourth list level, 228px in by margins alone, and eight
// columns instead of five. That leaves so little width that single words no longer fit on a line.
QImage narrowWordsPage() {
    return firstPage(
        {{QStringLiteral("Text/narrow.xhtml"),
          chapter(QStringLiteral(
                      "<nav><ol><li><a href=\"#a\">PART ONE</a><ol><li><a href=\"#b\">"
                      "INTRODUCTION</a><ol><li><a href=\"#c\">Representation</a><ol><li>"
                      "<a href=\"#d\">Proportionality</a></li></ol></li></ol></li></ol></li>"
                      "</ol></nav><table><tr><th>Method</th><th>Share</th><th>Seats</th>"
                      "<th>Code</th><th>Sign</th><th>Region</th><th>Year</th><th>Notes</th></tr>"
                      "<tr><td>proportional representation</td><td>0.42</td><td>120</td>"
                      "<td>03BB</td><td>&#x3bb;</td><td>northern</td><td>1999</td><td>none</td>"
                      "</tr></table>"),
                  QStringLiteral("ol { margin-left: 57px; } ol ol { list-style: upper-latin; } "
                                 "td, th { border: 1px solid #444; padding: 2px; }"))}});
}

// The first tspan lists four x values, which place its first four characters at 60, 84, 108 and
// 132; the rest runs on from there. The later tspans return to x 60 and move down by 60 each, so
// the baselines lie at 120, 180, 240 and 300. A renderer that ignored dy would draw the lines over
// each other.
QImage svgLinesPage() {
    return firstPage(
        {{QStringLiteral("Images/lines.svg"),
          QByteArrayLiteral(
              "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
              "width=\"600\" height=\"800\" viewBox=\"0 0 600 800\"><rect width=\"600\" "
              "height=\"800\" fill=\"#f8f4ec\"/><text x=\"60\" y=\"120\" font-size=\"40\" "
              "fill=\"#222\"><tspan x=\"60 84 108 132\" y=\"120\">A page of an SVG spine "
              "item</tspan><tspan x=\"60\" dy=\"60\">set line by line, each line</tspan>"
              "<tspan x=\"60\" dy=\"60\">a tspan of its own with its</tspan><tspan "
              "x=\"60\" dy=\"60\">own position: every line shows.</tspan></text></svg>")}});
}

// Neither float states a width, so it has to come from the picture, 125 wide. One float is a block
// and the other an inline span inside a paragraph, two cases that reach the right edge by
// different routes. The closing argument turns readingScreen on.
QImage rightFloatPage() {
    return firstPage(
        {{QStringLiteral("Text/float.xhtml"),
          chapter(QStringLiteral(
              "<h3>A picture floated right</h3><div style=\"float: right; margin-left: 8px\">"
              "<img src=\"../Images/a.png\"/></div><p>The box floated right has no width of "
              "its own: it takes the width of the picture it holds and stands inside the "
              "page's right edge, and this text runs down its left side.</p><p><span "
              "style=\"float: right\"><img src=\"../Images/a.png\"/></span>A picture in an "
              "inline float of an indented paragraph stands at the right edge too, the "
              "paragraph's indent kept for the text beside it.</p>"))},
         {QStringLiteral("Images/a.png"), picture(QSize(125, 150)), false}},
        {true});
}

// The links lead to the heading's id in the same document. The first picture is inside a link and
// the second stands before one, and with readingScreen on both are placed as views through the
// delegate, at the frames the layout gives for right-to-left text.
QImage rightToLeftCoverPage() {
    return firstPage({{QStringLiteral("Text/title.xhtml"),
                       chapter(QString::fromUtf8(
                           "<div dir=\"rtl\" style=\"text-align: center\"><a href=\"#t\"><img "
                           "src=\"../Images/cover.png\"/></a></div><h1 id=\"t\" dir=\"rtl\">ספר "
                           "הדוגמה</h1><p dir=\"rtl\"><img src=\"../Images/mark.png\"/> <a "
                           "href=\"#t\">שער</a> התמונה שלפני הקישור מוצגת</p>"))},
                      {QStringLiteral("Images/cover.png"), picture(QSize(240, 320)), false},
                      {QStringLiteral("Images/mark.png"), picture(QSize(40, 40)), false}},
                     {true});
}

// The chapter has a class but no stylesheet, so any centring comes from the reader and not from
// the book. With no text of its own, the page also shows plainly whether something of the earlier
// text stayed behind.
QImage coverDocumentPage() {
    return firstPage({{QStringLiteral("Text/cover.xhtml"),
                       chapter(QStringLiteral("<div class=\"cover\"><img "
                                              "src=\"../Images/cover.png\" alt=\"\"/></div>"))},
                      {QStringLiteral("Images/cover.png"), picture(QSize(600, 500)), false}},
                     {true});
}

// A double border of 3px has room for two lines of 1px with a gap of 1px. The table opens the
// body, which puts its caption at the very top of the page, and readingScreen is on so that the
// delegate is asked about block backgrounds.
QImage tableDoubleBorderPage() {
    return firstPage(
        {{QStringLiteral("Text/table.xhtml"),
          chapter(QStringLiteral("<table><caption>Table 2. Seats by method</caption><tr><th>"
                                 "Method</th><th>Seats</th></tr><tr><td>list</td><td>120</td>"
                                 "</tr><tr><td>first past the post</td><td>230</td></tr>"
                                 "</table><p>Text after the table.</p>"),
                  QStringLiteral("table { border-collapse: collapse; border: 3px double #000; } "
                                 "td, th { border: 1px solid #444; padding: 2px; }"))}},
        {true});
}

// These constants are constructed at program start, after kPaper, which stands above them in the
// same file. The page function is passed, not called, so building an entry draws nothing.
const screenshot::Entry kRightFloat("epub-fidelity-right-float",
                                    "Pictures in right floats without a width of their own, "
                                    "inside the page's right edge",
                                    rightFloatPage);
const screenshot::Entry kRightToLeftCover("epub-fidelity-right-to-left-cover",
                                          "A linked picture and a picture before a link in "
                                          "right-to-left text, drawn as the reading screen's "
                                          "views",
                                          rightToLeftCoverPage);
const screenshot::Entry kCoverDocument("epub-fidelity-cover-document",
                                       "A document holding only a cover picture, centred on a "
                                       "page view that showed other text before",
                                       coverDocumentPage);
const screenshot::Entry kTableDoubleBorder("epub-fidelity-table-double-border",
                                           "A table with a collapsed double border and a caption "
                                           "at the top of the page, no stray border above it",
                                           tableDoubleBorderPage);
const screenshot::Entry kRightToLeft("epub-fidelity-right-to-left",
                                     "A justified right-to-left paragraph whose last line ends "
                                     "at the right",
                                     rightToLeftPage);
const screenshot::Entry kNarrowWords("epub-fidelity-narrow-words",
                                     "A contents list whose levels step by their margins, and "
                                     "words wider than a narrow column broken with a hyphen",
                                     narrowWordsPage);
const screenshot::Entry kSvgLines("epub-fidelity-svg-lines",
                                  "An SVG spine item set line by line in positioned tspans",
                                  svgLinesPage);
const screenshot::Entry kCaptionAndMarks("epub-fidelity-caption-and-marks",
                                         "A contents list styled by the book, a caption above "
                                         "its table, and accents alone in cells on dotted "
                                         "circles",
                                         captionAndMarksPage);
const screenshot::Entry kLists("epub-fidelity-lists",
                               "Nested lists, an ordered list with type and start, a definition "
                               "list and an index whose locators run on one line",
                               listsPage);
const screenshot::Entry kTable("epub-fidelity-table",
                               "A table with cells spanning columns and rows, and a long word "
                               "kept whole",
                               tablePage);
const screenshot::Entry kFloat("epub-fidelity-float",
                               "Pictures, a box and a drop capital floated left and right with "
                               "the text beside them",
                               floatPage);
const screenshot::Entry kObject("epub-fidelity-object",
                                "The fallback content of an object and a video, rules and "
                                "preformatted code",
                                objectPage);
const screenshot::Entry kPicture("epub-fidelity-picture-spine",
                                 "A spine item that is a picture, fitted to the page and centred",
                                 pictureSpinePage);
const screenshot::Entry kSvg("epub-fidelity-svg-spine",
                             "A spine item that is an SVG document, fitted to the page and "
                             "centred",
                             svgSpinePage);

} // namespace

} // namespace epubfidelityentry
