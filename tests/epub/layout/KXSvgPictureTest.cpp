// SVG pictures draw the pictures they name only from inside the book: nothing an SVG document
// names by an absolute path, through "..", a "file:" address, a link or a pipe is read.

#include "epub/layout/KXSvgPicture.h"

#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "platform/core/Paths.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kxsvgpicturetest {

namespace {

QString bookFolder() {
    return platform::Paths::home() + QStringLiteral("/svgbook");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pngBytes(Qt::GlobalColor color) {
    QImage image(QSize(8, 8), QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An SVG document of 20×20 whose one picture, named by `href`, fills it.
QByteArray svgShowing(const QString& href, const QByteArray& before = {}) {
    return before +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">"
           "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" +
           href.toHtmlEscaped().toUtf8() + "\"/></svg>";
}

QColor centre(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(KXSvgPicture, PicturesNamedOutsideTheBookAreNotDrawn) {
    const QString book = bookFolder();
    const QString outside = platform::Paths::home() + QStringLiteral("/outside.png");
    writeBytes(outside, pngBytes(Qt::red));
    writeBytes(book + QStringLiteral("/OEBPS/Images/green.png"), pngBytes(Qt::green));
    writeBytes(book + QStringLiteral("/OEBPS/Images/red.svg"),
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
               "<rect width=\"20\" height=\"20\" fill=\"red\"/></svg>");
    ASSERT_TRUE(QFile::link(outside, book + QStringLiteral("/OEBPS/Images/link.png")));
    const QByteArray pipe = QFile::encodeName(book + QStringLiteral("/OEBPS/Images/pipe.png"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const QString absolute = outside;
    const QString greenData = QStringLiteral("data:image/png;base64,") +
                              QString::fromLatin1(pngBytes(Qt::green).toBase64());
    const struct {
        const char* label;
        QString href;
        QColor drawn; // invalid: nothing drawn
    } cases[] = {
        {"inside the book", QStringLiteral("../Images/green.png"), QColor(Qt::green)},
        {"data", greenData, QColor(Qt::green)},
        {"absolute path", absolute, QColor()},
        {"file address", QUrl::fromLocalFile(absolute).toString(), QColor()},
        {"climbing out", QStringLiteral("../../../outside.png"), QColor()},
        {"link out of the book", QStringLiteral("../Images/link.png"), QColor()},
        {"pipe", QStringLiteral("../Images/pipe.png"), QColor()},
        {"another SVG document", QStringLiteral("../Images/red.svg"), QColor()},
        {"remote", QStringLiteral("http://127.0.0.1:9/x.png"), QColor()},
    };
    const QString document = book + QStringLiteral("/OEBPS/Text/page.svg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(document, svgShowing(c.href));
        EXPECT_EQ(KXSvgPicture::naturalSize(document, book), QSizeF(20, 20));
        const QImage image = KXSvgPicture::render(document, {20, 20}, book);
        ASSERT_FALSE(image.isNull());
        if (c.drawn.isValid()) {
            EXPECT_EQ(centre(image), c.drawn);
        } else {
            EXPECT_EQ(centre(image).alpha(), 0);
        }
    }

    // A style sheet named by a processing instruction, or an entity of the document type, is
    // never read either; the document still draws.
    writeBytes(platform::Paths::home() + QStringLiteral("/outside.css"), "rect { fill: red; }");
    writeBytes(document,
               "<?xml-stylesheet type=\"text/css\" href=\"" +
                   QFile::encodeName(platform::Paths::home() + QStringLiteral("/outside.css")) +
                   "\"?><!DOCTYPE svg [<!ENTITY pic \"" + QFile::encodeName(absolute) +
                   "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">"
                   "<rect width=\"20\" height=\"10\" fill=\"#00ff00\"/>"
                   "<image y=\"10\" width=\"20\" height=\"10\" xlink:href=\"&pic;\"/></svg>");
    const QImage image = KXSvgPicture::render(document, {20, 20}, book);
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(10, 15).alpha(), 0);

    // Without a book folder, the document's own folder confines it.
    writeBytes(document, svgShowing(QStringLiteral("../Images/green.png")));
    EXPECT_EQ(centre(KXSvgPicture::render(document, {20, 20}, QString())).alpha(), 0);
    // A document outside the book is not read at all.
    EXPECT_TRUE(
        KXSvgPicture::render(document, {20, 20}, book + QStringLiteral("/META-INF")).isNull());
}

// A document's own size: read from its root element when that gives whole pixels, else as Qt
// SVG gives it; nothing for a document that is not well-formed, has another root, or lies
// outside the book.
TEST(KXSvgPicture, NaturalSizeComesFromTheRootElement) {
    const QString book = bookFolder();
    const QString document = book + QStringLiteral("/OEBPS/Text/size.svg");
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    const struct {
        const char* label;
        QByteArray bytes;
        QSizeF size;
    } cases[] = {
        {"whole pixels", svg + "width=\"600\" height=\"800\"><rect width=\"1\"/></svg>",
         QSizeF(600, 800)},
        {"with units of pixels", svg + "width=\"600px\" height=\"80px\"/>", QSizeF(600, 80)},
        {"view box alone", svg + "viewBox=\"0 0 30 40\"/>", QSizeF(30, 40)},
        {"not well-formed", svg + "width=\"10\" height=\"10\"><g></svg>", QSizeF()},
        {"another root", "<html width=\"10\" height=\"10\"/>", QSizeF()},
        {"a second root after the first", svg + "width=\"10\" height=\"10\"/><svg/>", QSizeF()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(document, c.bytes);
        EXPECT_EQ(KXSvgPicture::naturalSize(document, book), c.size);
    }
    writeBytes(document, svg + "width=\"600\" height=\"800\"/>");
    EXPECT_EQ(KXSvgPicture::naturalSize(document, book + QStringLiteral("/META-INF")), QSizeF());
}

// A book's picture of an SVG document carries the book's folder to where it is drawn, also
// when the document is named as another kind of picture; SVG data in a page is not drawn.
TEST(KXSvgPicture, AnSvgImageOfAChapterIsConfinedToItsBook) {
    const QString book = bookFolder();
    const QString outside = platform::Paths::home() + QStringLiteral("/outside.png");
    writeBytes(outside, pngBytes(Qt::red));
    writeBytes(book + QStringLiteral("/OEBPS/Images/cover.svg"), svgShowing(outside));
    writeBytes(book + QStringLiteral("/OEBPS/Images/disguised.png"), svgShowing(outside));
    const QVariantMap options{
        {KXTextAttachment::kMaxImageSizeOption, QSizeF(300, 400)},
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(book + QStringLiteral("/OEBPS/Text/c1.xhtml"))},
        {KXTextAttachment::kDocumentRootOption, book},
    };
    const auto attachmentOf = [&options](const QString& source) {
        auto img = std::make_shared<KXHTMLElement>();
        img->setTagName(QStringLiteral("img"));
        img->setTextScale(1);
        img->setAttributes({{QStringLiteral("src"), source}});
        return KXTextAttachment::textAttachmentWithElement(*img, options);
    };
    for (const char* name : {"../Images/cover.svg", "../Images/disguised.png"}) {
        SCOPED_TRACE(name);
        const auto attachment = attachmentOf(QString::fromLatin1(name));
        ASSERT_TRUE(attachment);
        EXPECT_EQ(attachment->originalSize(), QSizeF(20, 20));
        const QImage drawn = attachment->contents();
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(centre(drawn).alpha(), 0);
    }
    const auto data = attachmentOf(QStringLiteral("data:image/svg+xml;base64,") +
                                   QString::fromLatin1(svgShowing(outside).toBase64()));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->contents().isNull());
}

// Text set line by line in tspans with positions of their own (x lists per glyph, y or dy
// offsets in units or ems) is drawn on every line, not run on along the first.
TEST(KXSvgPicture, TextSetLineByLineInTspansIsDrawnOnEveryLine) {
    const struct {
        const char* label;
        QByteArray text;
    } cases[] = {
        {"dy offsets",
         "<text x=\"10\" y=\"30\" font-size=\"20\" fill=\"#000\"><tspan x=\"10\" y=\"30\">Wide "
         "line one</tspan><tspan x=\"10\" dy=\"30\">Wide line two</tspan><tspan x=\"10\" "
         "dy=\"30\">Wide line three</tspan></text>"},
        {"glyph x lists and y",
         "<text font-size=\"20\" fill=\"#000\"><tspan x=\"10 22 34 46 58\" y=\"30\">Wide "
         "line one</tspan><tspan x=\"10 22 34\" y=\"60\">Wide line two</tspan><tspan "
         "x=\"10\" y=\"90\">Wide line three</tspan></text>"},
        {"em offsets",
         "<text x=\"10\" y=\"30\" font-size=\"20\" fill=\"#000\"><tspan x=\"10\">Wide line "
         "one</tspan><tspan x=\"10\" dy=\"1.5em\">Wide line two</tspan><tspan x=\"10\" "
         "dy=\"1.5em\">Wide line three</tspan></text>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = bookFolder() + QStringLiteral("/lines.svg");
        writeBytes(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" "
                         "height=\"110\"><rect width=\"200\" height=\"110\" fill=\"#fff\"/>" +
                             c.text + "</svg>");
        const QImage image = KXSvgPicture::render(path, QSize(200, 110), bookFolder());
        ASSERT_FALSE(image.isNull());
        // Dark pixels in each line's band.
        const auto inkBetween = [&image](int top, int bottom) {
            int ink = 0;
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    ink += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
                }
            }
            return ink;
        };
        EXPECT_GT(inkBetween(12, 34), 40) << "line one";
        EXPECT_GT(inkBetween(42, 64), 40) << "line two";
        EXPECT_GT(inkBetween(72, 94), 40) << "line three";
    }
}

} // namespace kxsvgpicturetest
