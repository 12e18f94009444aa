// render-pdf-page: draws one page of a PDF as the PDF reader does, or one tile of it zoomed.
//   render-pdf-page FILE.pdf --page N [--device phone|tablet] [--zoom Z --tile x,y,w,h]
//                   [--fonts DIR] --out page.png
// N counts pages from 0. The page is fitted to the device's screen at its scale; a tile is a
// rectangle in points of the fitted page zoomed Z times. Font files under DIR are installed
// into the system-font table first, as downloaded fonts are.

#include "pdf/PDFAPI.h"
#include "pdf/PDFFontChecker.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <optional>

namespace {

// "x,y,w,h" in points.
std::optional<QRectF> parseTile(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    if (values[2] <= 0 || values[3] <= 0) {
        return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The app's fonts folder and settings live in a scratch home unless one is named.
    const QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ZOZURU_HOME") && home.isValid()) {
        qputenv("ZOZURU_HOME", QFile::encodeName(home.path()));
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws one page of a PDF, or a zoomed tile of it, as the reader does."));
    parser.addHelpOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page, from 0."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Device profile: phone or tablet."),
                                          QStringLiteral("profile"), QStringLiteral("phone"));
    const QCommandLineOption zoomOption(QStringLiteral("zoom"),
                                        QStringLiteral("Zoom of the tile, 1 to 10."),
                                        QStringLiteral("Z"), QStringLiteral("1"));
    const QCommandLineOption tileOption(
        QStringLiteral("tile"), QStringLiteral("Tile x,y,w,h in points of the zoomed page."),
        QStringLiteral("rect"));
    const QCommandLineOption fontsOption(QStringLiteral("fonts"),
                                         QStringLiteral("Folder of font files to install."),
                                         QStringLiteral("dir"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"));
    parser.addOptions({pageOption, deviceOption, zoomOption, tileOption, fontsOption, outOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The PDF file."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1 || !parser.isSet(outOption)) {
        parser.showHelp(2);
    }
    bool pageOk = false;
    const int page = parser.value(pageOption).toInt(&pageOk);
    bool zoomOk = false;
    const double zoom = parser.value(zoomOption).toDouble(&zoomOk);
    if (!pageOk || page < 0 || !zoomOk || zoom <= 0) {
        err << "--page takes a number from 0 and --zoom a positive number\n";
        return 2;
    }
    std::optional<QRectF> tile;
    if (parser.isSet(tileOption)) {
        tile = parseTile(parser.value(tileOption));
        if (!tile) {
            err << "--tile takes x,y,w,h with a positive width and height\n";
            return 2;
        }
    }
    if (!platform::DeviceProfile::setCurrent(parser.value(deviceOption))) {
        err << "unknown device " << parser.value(deviceOption) << "\n";
        return 2;
    }
    if (parser.isSet(fontsOption)) {
        const QList<QVariantMap> maps =
            PDFFontChecker::fontMapsWithDirectory(parser.value(fontsOption));
        PDFFontChecker::mapFontsWithMaps(maps);
        err << maps.size() << " font faces in the table\n";
    }

    const auto api = std::make_shared<PDFAPI>(files.first());
    if (!api->open()) {
        err << "cannot open " << files.first() << " as a PDF\n";
        return 1;
    }
    const int total = api->pageTotal();
    if (page >= total) {
        err << "the document has " << total << " pages\n";
        return 1;
    }
    const QSizeF screen = platform::DeviceProfile::current().screenSize();
    const platform::Image image = tile ? api->renderTileWithPage(page, screen, *tile, zoom)
                                       : api->renderPageWithPage(page, screen);
    if (image.isNull()) {
        err << "page " << page << " drew nothing\n";
        return 1;
    }
    if (!image.qimage().save(parser.value(outOption), "PNG")) {
        err << "cannot write " << parser.value(outOption) << "\n";
        return 1;
    }
    const QSizeF points = api->pageSizeWithPage(page);
    QTextStream(stdout) << "page " << page << " of " << total << ": " << points.width() << " x "
                        << points.height() << " points, image " << image.qimage().width() << " x "
                        << image.qimage().height() << " pixels at scale " << image.scale() << "\n";
    return 0;
}
