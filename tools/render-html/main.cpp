// render-html: lays out the first page of an XHTML file as a chapter page and writes a PNG.
//   render-html FILE.xhtml [--css FILE.css] [--width 335] [--height 560] [--scale 2]
//               --out page.png
// The page is the given size in points, without insets; pictures resolve beside the file.

#include "app/AppManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextLayouter.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// What the chapter model passes for a chapter, less the reader's settings.
const QString kFootnoteClassName = QStringLiteral("rx-footnote-link");
const QString kChapterFontFamily = QStringLiteral("HelveticaNeue");
// One value for red, green and blue alike: 0.2 * 255 = 51 in 8-bit terms, a dark grey on the white
// page.
constexpr double kChapterTextGrey = 0.2;

// Null means only that the file could not be opened. An empty file gives an empty array, which
// callers must tell apart from null: an empty XHTML file passes the read check in main and is
// dealt with by the later test for text.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QVariantMap chapterOptions(const QString& htmlPath, const std::shared_ptr<KXCSSStylesheet>& css,
                           QSizeF page) {
    using Builder = KXHTMLAttributedStringBuilder;
    using Sizes = KXHTMLAttributedStringBuilderBoxSizes;
    // The base URL is made from the absolute path, so relative picture paths do not depend on the
    // folder the tool is run in. The page size serves both as the limit for pictures and as the
    // screen size, as the page has no insets.
    QVariantMap options{
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(QFileInfo(htmlPath).absoluteFilePath())},
        {KXTextAttachment::kMaxImageSizeOption, page},
        {Sizes::kScreenFrameSizeOption, page},
        {Builder::kRXFootnoteClassNameOption, kFootnoteClassName},
        {Builder::kForceElementSpacingValueOption, true},
        {Builder::kForceRemoveBlankParagraphOption, false},
        {Builder::kDefaultFontFamilyOption, kChapterFontFamily},
        {Builder::kDefaultTextColorOption,
         QColor::fromRgbF(kChapterTextGrey, kChapterTextGrey, kChapterTextGrey)},
    };
    // Without a sheet the key is left out altogether, so the builder never finds an entry holding
    // a null pointer.
    if (css) {
        options.insert(Builder::kDefaultStyleSheetOption, QVariant::fromValue(css));
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    // This has to come before QApplication is constructed, which is when Qt picks its platform
    // plugin. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The base folders read the app manager and the reader settings hub, as in the app.
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lays out the first page of an XHTML file and writes it as a PNG."));
    parser.addHelpOption();
    const QCommandLineOption css(QStringLiteral("css"), QStringLiteral("The book's style sheet."),
                                 QStringLiteral("file"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Page width, points."),
                                   QStringLiteral("points"), QStringLiteral("335"));
    const QCommandLineOption height(QStringLiteral("height"),
                                    QStringLiteral("Page height, points."),
                                    QStringLiteral("points"), QStringLiteral("560"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Pixels per point."),
                                   QStringLiteral("factor"), QStringLiteral("2"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                 QStringLiteral("file"));
    parser.addOptions({css, width, height, scale, out});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The XHTML file."));
    parser.process(app);

    QTextStream stdErr(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1 || !parser.isSet(out)) {
        // showHelp ends the process with status 2, so past this point there is exactly one file
        // and --out was given.
        parser.showHelp(2);
    }
    const QSizeF page(parser.value(width).toDouble(), parser.value(height).toDouble());
    const double pixelScale = parser.value(scale).toDouble();
    if (page.isEmpty() || pixelScale <= 0) {
        stdErr << "width, height and scale must be above 0\n";
        return 2;
    }
    const auto html = readFile(files.first());
    if (!html) {
        stdErr << "cannot read " << files.first() << "\n";
        return 1;
    }
    // Stays null without --css, which chapterOptions takes as no default style sheet.
    std::shared_ptr<KXCSSStylesheet> sheet;
    if (parser.isSet(css)) {
        const auto cssText = readFile(parser.value(css));
        if (!cssText) {
            stdErr << "cannot read " << parser.value(css) << "\n";
            return 1;
        }
        sheet = std::make_shared<KXCSSStylesheet>(QString::fromUtf8(*cssText));
    }

    const auto text =
        NSAttributedStringHTML::initWithHTMLData(*html, chapterOptions(files.first(), sheet, page));
    // Ruled out here because the layouter below dereferences the text.
    if (!text || text->isEmpty()) {
        stdErr << "the file gives no text\n";
        return 1;
    }
    const KXCoreTextLayouter layouter(*text);
    // The layout is in points and knows nothing of the scale, so changing --scale does not move
    // line breaks.
    const auto frame = KXCoreTextLayoutFrame::initWithFrame(QRectF(QPointF(0, 0), page), layouter,
                                                            KXLineMarginScale{1, 1});
    if (!frame) {
        stdErr << "the text could not be laid out\n";
        return 1;
    }

    // The defaults give 335 * 2 by 560 * 2, or 670 by 1120 pixels. toSize rounds to the nearest
    // whole pixel: at scale 1.5 a width of 502.5 becomes 503.
    QImage image((page * pixelScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the background must be filled before drawing.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Maps points to pixels: at scale 2 the point (10, 20) lands on pixel (20, 40).
        painter.scale(pixelScale, pixelScale);
        frame->drawInContext(&painter, true);
    }
    // The format is named outright, so the output is PNG whatever the extension of the path.
    if (!image.save(parser.value(out), "PNG")) {
        stdErr << "cannot write " << parser.value(out) << "\n";
        return 1;
    }
    // An end below the text's length means the text runs on past this first page.
    const auto range = frame->visibleStringRange();
    QTextStream(stdout) << "laid out characters " << range.location << " to " << range.end()
                        << " of " << text->length() << "\n";
    return 0;
}
