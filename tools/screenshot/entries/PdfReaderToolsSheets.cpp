// The PDF screen's two sheets over a page of a generated document, opened from the bottom
// bar's buttons: the zoom sheet after two steps in (from the bottom on a phone held upright,
// pointing at its button on a tablet), and the brightness and direction sheet.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/PdfReaderScreenStage.h"

#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadOptionBtn.h"
#include "reader-tools/ReadStyleSection.h"
#include "reader-tools/VNSimpleBtn.h"

namespace pdfreadertoolssheetsentry {

namespace {

constexpr int kPageCount = 8;
constexpr qint64 kPageRead = 2;
// The bottom bar's buttons: catalogue, settings ("文字"), more.
constexpr std::size_t kSettingsButton = 1;
constexpr std::size_t kMoreButton = 2;
constexpr int kZoomSteps = 2;

enum class Sheet { Zoom, More };

pdftest::Document document() {
    pdftest::Document pages = pdftest::simpleDocument(kPageCount);
    const int heading = pages.addFont(pdftest::Font::base14("Helvetica-Bold"));
    for (pdftest::Page& page : pages.pages) {
        page.texts.emplace_back(heading, QByteArray("Tools over the page"), 72, 660, 24);
        page.rects.emplace_back(72, 300, 468, 200, pdftest::Color{0.9, 0.93, 1.0}, true);
    }
    return pages;
}

QImage sheet(Sheet which) {
    screenshot::StillFrame still;
    pdfshots::PdfReaderScreenStage stage;
    PDFReaderVC* screen = stage.open(document(), kPageRead);
    if (!screen || !screen->progressView()) {
        return {};
    }
    screen->setBarsHidden(false, false);
    stage.settle();
    const std::vector<ReadOptionBtn*> buttons = screen->progressView()->subBtns();
    if (buttons.size() <= kMoreButton) {
        return {};
    }
    if (which == Sheet::Zoom) {
        buttons[kSettingsButton]->sendActionsForControlEvents(platform::Control::TouchUpInside);
        for (int step = 0; step < kZoomSteps && screen->zoomOption(); ++step) {
            screen->zoomOption()->increaseFontBtn()->sendActionsForControlEvents(
                platform::Control::TouchUpInside);
        }
    } else {
        buttons[kMoreButton]->sendActionsForControlEvents(platform::Control::TouchUpInside);
    }
    stage.settle();
    return stage.snapshot();
}

const screenshot::Entry kZoom("pdf-reader-sheet-zoom",
                              "The PDF zoom sheet after two steps in: from the bottom on a phone "
                              "held upright, pointing at the \"文字\" button on a tablet",
                              [] { return sheet(Sheet::Zoom); });
const screenshot::Entry kMore("pdf-reader-sheet-more",
                              "The PDF brightness and direction sheet with its \"纵向翻页\" switch",
                              [] { return sheet(Sheet::More); });
} // namespace

} // namespace pdfreadertoolssheetsentry
