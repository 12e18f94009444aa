// Screenshot entry of the font package panel over a PDF page: downloading at 40 %, after a
// failed package (with "重试") and while unpacking.

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "src/download/FontDownloadViewController.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace fontpackagepanelentry {

namespace {

using Stage = std::function<void(FontDownloadViewController&)>;

// A page of text behind the panel, as the reader shows a document.
void fillPage(platform::Window& window) {
    window.setBackgroundColor(QColor(90, 90, 90));
    const QRectF bounds = window.bounds();
    // The page is inset by 16 at the sides and 40 at top and bottom, so the grey window shows
    // around it.
    auto* page = new platform::View(bounds.adjusted(16, 40, -16, -40));
    page->setBackgroundColor(Qt::white);
    window.addSubview(page);
    for (int i = 0; i < 12; ++i) {
        // Lines are 24 high and 32 apart, which leaves gaps of 8; the twelfth starts at 376.
        auto* line = new platform::Label(QRectF(16, 24 + i * 32, page->bounds().width() - 32, 24));
        line->setText(QStringLiteral("第%1段：文档正文使用了设备上没有的字体。").arg(i + 1));
        line->setTextColor(QColor(40, 40, 40));
        page->addSubview(line);
    }
}

// Draws one panel per stage, side by side. Each stage is a function that brings a fresh controller
// into the state to be shown.
QImage renderStages(const std::vector<Stage>& stages) {
    screenshot::StillFrame still;
    const QSize panel = platform::Screen::mainScreen().bounds().size().toSize();
    const int gap = 8;
    // There is a gap before each panel and one after the last. Three panels 400 wide give 3 * 408
    // + 8 = 1232, with left edges at 8, 416 and 824.
    QImage sheet(int(stages.size()) * (panel.width() + gap) + gap, panel.height() + 2 * gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (size_t i = 0; i < stages.size(); ++i) {
        // A new window for each stage, so no state carries over from the previous panel.
        platform::Window window;
        fillPage(window);
        window.makeKeyAndVisible();
        auto* controller = new FontDownloadViewController(
            {QStringLiteral("FZSSJW--GB1-0"), QStringLiteral("FZKTJW--GB1-0")});
        controller->showDownloadView();
        // The stage runs after the panel is shown, so its reports reach views that already exist.
        stages[i](*controller);
        // Drawn before the event loop turns, so the unpacking stage is caught before it ends.
        window.layoutIfNeeded();
        // The whole screen is captured, then scaled to its size in points so that it fits the slot
        // in the sheet.
        const QImage shot = platform::Screen::mainScreen().snapshot().scaled(
            panel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPoint(gap + int(i) * (panel.width() + gap), gap), shot);
    }
    return sheet;
}

const screenshot::Entry kFontPackagePanel(
    "font-package-panel",
    "The PDF reader's font package panel: downloading at 40 %, after a failed package (重试) "
    "and while unpacking",
    [] {
        return renderStages({
            [](FontDownloadViewController& panel) {
                // The reports are called directly, so no download is needed. 2 of 5 MB received
                // gives the 40 %.
                panel.downloadButton()->setEnabled(false);
                panel.fontDownloadSizeBy(nullptr, 5 * 1024 * 1024);
                panel.fontDownloadReceiveBytes(nullptr, 2 * 1024 * 1024);
            },
            [](FontDownloadViewController& panel) {
                // One font in the finished list and one in the failed list bring up the retry
                // state.
                panel.fontDownloadFinish(nullptr, {QStringLiteral("FZSSJW--GB1-0")},
                                         {QStringLiteral("FZKTJW--GB1-0")});
            },
            [](FontDownloadViewController& panel) {
                panel.downloadButton()->setEnabled(false);
                panel.fontDownloadSizeBy(nullptr, 5 * 1024 * 1024);
                panel.fontDownloadReceiveBytes(nullptr, 5 * 1024 * 1024);
                // All 5 MB have arrived and the failed list is empty, which moves the panel on to
                // unpacking.
                panel.fontDownloadFinish(
                    nullptr, {QStringLiteral("FZSSJW--GB1-0"), QStringLiteral("FZKTJW--GB1-0")},
                    {});
            },
        });
    });

} // namespace

} // namespace fontpackagepanelentry
