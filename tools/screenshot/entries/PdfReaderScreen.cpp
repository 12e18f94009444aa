// The PDF reading screen over a generated document, reached as a reader reaches it: a page with
// the bars shown by a tap in its middle, the same pages in one column, a page zoomed in with its
// sharp tile over it, the screen turned sideways with the rotation-lock button beside the bars,
// a page of vertical Chinese text, and the bubble over the bar after a jump from the catalogue.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/PdfReaderScreenStage.h"

#include "platform/views/EventInjector.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Switch.h"

#include <QtGui/QRawFont>

#include <string>

namespace pdfreaderscreenentry {

namespace {

constexpr int kPageCount = 12;
constexpr qint64 kPageRead = 3;
constexpr double kZoom = 3;
constexpr char kCjkFont[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Pages of a report: a heading, lines of text, a framed box, a curve and, on every third page,
// a picture.
pdftest::Document sampleDocument() {
    pdftest::Document document;
    const int body = document.addFont(pdftest::Font::base14("Times-Roman"));
    const int heading = document.addFont(pdftest::Font::base14("Helvetica-Bold"));
    for (int n = 0; n < kPageCount; ++n) {
        pdftest::Page page;
        page.texts.emplace_back(
            heading, "Chapter " + QByteArray::number(n + 1) + ": Measured Pages", 72, 720, 22);
        for (int line = 0; line < 24; ++line) {
            page.texts.emplace_back(body,
                                    "Line " + QByteArray::number(line + 1) + " of page " +
                                        QByteArray::number(n + 1) +
                                        ", set in Times at eleven points so that zooming shows "
                                        "its edges.",
                                    72, 680.0 - 16 * line, 11);
        }
        page.rects.emplace_back(72, 120, 468, 140, pdftest::Color{0.85, 0.9, 1.0}, true);
        page.rects.emplace_back(72, 120, 468, 140, pdftest::Color{0.1, 0.2, 0.6}, false);
        pdftest::Path curve({{90, 140}, {200, 240}, {320, 160}, {520, 250}},
                            pdftest::Color{0.8, 0.1, 0.1}, false, false);
        curve.lineWidth = 2;
        page.paths.push_back(curve);
        if (n % 3 == 0) {
            page.image = pdftest::Image{16, 16, {0.2, 0.6, 0.3}, 400, 600, 120, 90};
        }
        document.pages.push_back(page);
    }
    return document;
}

// A page of vertical text in Noto Sans CJK (embedded), with punctuation that has vertical
// forms; an empty document when the font is missing.
pdftest::Document verticalDocument() {
    QFile file(QString::fromLatin1(kCjkFont));
    const QRawFont raw(QString::fromLatin1(kCjkFont), 12);
    if (!file.open(QIODevice::ReadOnly) || !raw.isValid()) {
        return {};
    }
    pdftest::Document document;
    pdftest::Font font = pdftest::Font::type0("NotoSansCJKsc-Regular", "Identity", true);
    font.fontFile = file.readAll();
    font.fontFileKey = "FontFile3";
    font.fontFileSubtype = "OpenType";
    const int cjk = document.addFont(font);
    const QStringList columns = {
        QStringLiteral("竖排的文字，从上到下、从右到左。"),
        QStringLiteral("标点（括号）与「引号」取竖排字形。"),
        QStringLiteral("第三行：页面放大后仍然清晰。"),
    };
    pdftest::Page page;
    for (int c = 0; c < columns.size(); ++c) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(columns[c]);
        std::vector<std::uint16_t> cids(glyphs.begin(), glyphs.end());
        page.texts.emplace_back(cjk, pdftest::cidCodes(cids), 480.0 - 60 * c, 720, 28);
    }
    document.pages.push_back(page);
    return document;
}

enum class Shown { Bars, Column, Zoomed, Landscape, Vertical, Jumped };

// The page a jump from the catalogue goes to, 1-based.
constexpr qint64 kPageJumpedTo = 8;

QImage draw(Shown what) {
    screenshot::StillFrame still;
    pdfshots::PdfReaderScreenStage stage;
    const bool vertical = what == Shown::Column;
    PDFReaderVC::setVertical(vertical);
    pdftest::Document document = what == Shown::Vertical ? verticalDocument() : sampleDocument();
    if (what == Shown::Jumped) {
        // An outline row per chapter, as the catalogue lists them.
        for (int n = 0; n < kPageCount; ++n) {
            document.outline.push_back(pdftest::OutlineItem::toPage(
                "Chapter " + std::to_string(n + 1) + ": Measured Pages", n));
        }
    }
    PDFReaderVC* screen = document.pages.empty()
                              ? nullptr
                              : stage.open(document, what == Shown::Vertical ? 1 : kPageRead);
    if (!screen) {
        PDFReaderVC::setVertical(false);
        return {};
    }
    switch (what) {
    case Shown::Bars:
    case Shown::Vertical:
        screen->didPressedMiddle();
        break;
    case Shown::Column:
        break;
    case Shown::Jumped:
        // Bars up, then a row of the catalogue chosen: the bubble names the page reached.
        screen->didPressedMiddle();
        stage.settle();
        screen->gotoBookPage(kPageJumpedTo);
        break;
    case Shown::Zoomed:
        screen->pdfScrollView()->updateScale(kZoom, QPointF(0.1, 0.1));
        break;
    case Shown::Landscape:
        platform::EventInjector::rotate(platform::Application::Orientation::LandscapeLeft);
        stage.settle();
        screen->showBars();
        break;
    }
    stage.settle();
    QImage image = stage.snapshot();
    if (what == Shown::Landscape) {
        platform::EventInjector::rotate(platform::Application::Orientation::Portrait);
    }
    PDFReaderVC::setVertical(false);
    return image;
}

const screenshot::Entry kBars("pdf-reader-page-bars",
                              "A page of a PDF fitted to the screen, the bars shown over it by a "
                              "tap in its middle",
                              [] { return draw(Shown::Bars); });
const screenshot::Entry kColumn("pdf-reader-column",
                                "The same document in one continuous column of pages",
                                [] { return draw(Shown::Column); });
const screenshot::Entry kZoomed("pdf-reader-zoomed",
                                "A page zoomed three times, its sharp tile laid over the "
                                "visible part",
                                [] { return draw(Shown::Zoomed); });
const screenshot::Entry kLandscape("pdf-reader-landscape-lock",
                                   "The screen turned sideways with the bars and the "
                                   "rotation-lock button at the left edge",
                                   [] { return draw(Shown::Landscape); });
const screenshot::Entry kJumped("pdf-reader-catalogue-jump",
                                "After a jump from the catalogue to page 8, the bars still up: "
                                "the slider's bubble names the chapter and the page reached",
                                [] { return draw(Shown::Jumped); });
const screenshot::Entry kVertical("pdf-reader-vertical-writing",
                                  "A page of vertical Chinese text whose punctuation takes its "
                                  "vertical forms",
                                  [] { return draw(Shown::Vertical); });

} // namespace

} // namespace pdfreaderscreenentry
