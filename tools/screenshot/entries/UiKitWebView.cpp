// Screenshot entries of the web views: the app web view's long-press menu over a QR code in an
// activity page ("保存图片", "识别二维码", "取消"), and a page's text beside native labels in the
// same font; a snapshot of the screen has the page drawn at the screen's scale, so the two look
// alike.

#include "platform/components/BlockActionSheet.h"
#include "platform/components/CodeReader.h"
#include "platform/components/WebView.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "src/ui/RXWebView.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>

namespace uikitwebviewentry {

namespace {

using namespace platform;

// Used three times in longPressMenu: as the height of the title label, as the top of the web view
// under it, and as the offset that turns a y within the page into a y within the window. Changing
// it moves all three together.
constexpr qreal kBarHeight = 64;
// The engine loads and draws in another process; these bound the waits in real time.
constexpr int kLoadWaitMs = 20000;
constexpr int kMenuWaitMs = 5000;

// The %1 in the image's src is filled by QString::arg with the data URL from codePicture, so
// styles added here must not contain a percent sign followed by a digit, which arg would take for
// another place marker. The id "qr" is what the scripts in longPressMenu look up.
const char* const kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>读书会报名</title>
<style>
body { margin: 0; font-family: sans-serif; color: #333; background: #fcfcfc; }
header { background: linear-gradient(135deg, #d9414e, #f08a5d); color: white; padding: 22px 18px; }
header h1 { margin: 0 0 6px; font-size: 23px; }
header p { margin: 0; opacity: .9; font-size: 14px; }
section { padding: 4px 18px; }
p { line-height: 1.7; font-size: 15px; }
.code { text-align: center; margin: 10px 0; }
.code img { width: 168px; height: 168px; border: 1px solid #eee; border-radius: 6px; }
.code div { font-size: 13px; color: #999; }
</style></head>
<body>
<header><h1>周末读书会</h1><p>本周共读《论语》· 线上线下同步</p></header>
<section>
<p>扫描下方二维码加入读书会，和书友一起讨论每周共读的篇章，分享读书笔记。</p>
<div class="code"><img id="qr" src="%1"><div>长按识别二维码</div></div>
<p>活动时间：每周六 19:30 — 21:00</p>
</section>
</body></html>)";

// Returns the code as a data URL, so the picture travels inside the HTML and the page needs no
// file or server for it.
QString codePicture() {
    const QImage code = CodeReader::encode(QStringLiteral("https://zozuru.example/club/weekly"),
                                           CodeFormat::QRCode, QSize(336, 336));
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which therefore has to be declared first and
    // outlive it; the base64 text is read from `bytes` once the PNG has been saved.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    code.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Runs the event loop until `done` holds. The condition is tested before the deadline, so it is
// asked at least once and a result that is already there counts even when no time is left. False
// means the time ran out.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The screen shown with a white key window on it.
void showWindow(Window& window) {
    Screen::mainScreen().show();
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
}

// Looks through the window's direct subviews and returns the first action sheet, or null while
// there is none; longPressMenu polls it to learn that the menu has opened.
BlockActionSheet* shownSheet(Window& window) {
    for (View* view : window.subviews()) {
        if (auto* sheet = qobject_cast<BlockActionSheet*>(view)) {
            return sheet;
        }
    }
    return nullptr;
}

// Loads the page, waits for the code's picture and then for the drawn header, holds a finger on
// the middle of the code and takes the picture once the sheet is up. A null image is returned if
// the code does not load, its position cannot be read or the menu does not open.
QImage longPressMenu() {
    screenshot::StillFrame still;
    Window window;
    showWindow(window);
    const QRectF bounds = window.bounds();

    auto* bar = new Label(QRectF(0, 0, bounds.width(), kBarHeight));
    bar->setBackgroundColor(QColor(248, 248, 248));
    bar->setFont(systemFont(17, QFont::DemiBold));
    bar->setTextAlignment(TextAlignment::Center);
    bar->setText(QStringLiteral("活动详情"));
    window.addSubview(bar);

    auto* web = new RXWebView(QRectF(0, kBarHeight, bounds.width(), bounds.height() - kBarHeight));
    window.addSubview(web);
    web->loadHTMLString(QString::fromUtf8(kPage).arg(codePicture()),
                        QUrl(QStringLiteral("file:///")));
    // An image that failed to load is also `complete`, but its naturalWidth stays 0, so both are
    // asked. If the element does not exist yet, the expression gives null instead of true, and the
    // wait goes on.
    const auto codeShown = [&] {
        return !web->isHidden() &&
               web->stringByEvaluatingJavaScriptFromString(QStringLiteral(
                   "var i=document.getElementById('qr');i&&i.complete&&i.naturalWidth>0")) ==
                   u"true";
    };
    if (!pumpUntil(codeShown, kLoadWaitMs)) {
        return {};
    }
    // Until the engine has drawn the page, its frame is clear.
    pumpUntil(
        [&] {
            const QImage frame = web->pageSnapshot();
            if (frame.isNull()) {
                return false;
            }
            // The header's red, drawn (the page's own background is clear).
            const QColor header = frame.pixelColor(frame.width() / 2, 8);
            // The gradient runs from (217, 65, 78) to (240, 138, 93), so red leads green by 152 at
            // one end and 102 at the other, both well over 40. White or grey pixels have a lead of
            // 0 and clear ones fail the alpha test.
            return header.alpha() == 255 && header.red() > header.green() + 40;
        },
        kLoadWaitMs);

    // The script's last expression is its result, a text such as "195,260". getBoundingClientRect
    // counts from the top left of the visible page, so the bar above the web view is not included.
    const QStringList centre =
        web->stringByEvaluatingJavaScriptFromString(
               QStringLiteral("var r=document.getElementById('qr').getBoundingClientRect();"
                              "(r.left+r.width/2)+','+(r.top+r.height/2)"))
            .split(QLatin1Char(','));
    // An empty answer splits into a single empty string, so the size tells a usable pair of
    // numbers from a failed script.
    if (centre.size() != 2) {
        return {};
    }
    EventInjector injector(&window);
    // The bar's height is added to get window coordinates: a code centred at (195, 260) in the
    // page is touched at (195, 324). The finger is left down, as the long press has to ripen while
    // the next wait runs the events.
    const int touch =
        injector.touchDown(QPointF(centre[0].toDouble(), kBarHeight + centre[1].toDouble()));
    if (!pumpUntil([&] { return shownSheet(window) != nullptr; }, kMenuWaitMs)) {
        return {};
    }
    // The picture is taken before the touch is cancelled, so ending the gesture cannot change what
    // is shown.
    const QImage image = screenshot::snapshot(window);
    injector.touchCancel(touch);
    return image;
}

const screenshot::Entry
    kUiKitWebView("uikit-web-view",
                  "The app web view's long-press menu over a QR code in an activity page",
                  longPressMenu);

constexpr qreal kTop = 40;
// Serves as the label height and as the page's div height and line-height, which gives the native
// and the web rows the same vertical centring.
constexpr qreal kRow = 44;
constexpr qreal kTextSize = 17;

const char* const kLines[] = {"阅读让生活更美好 Reading 123", "细节：永、书、藏 — ageing 0.5mm"};

// Builds the labels and the HTML in one loop over the same strings, so the two halves cannot drift
// apart, then waits for the page's text and takes the picture. A page that does not get drawn in
// time gives a null image.
QImage labelsAndPage() {
    screenshot::StillFrame still;
    Window window;
    showWindow(window);
    const qreal width = window.bounds().width();
    const QFont font = systemFont(kTextSize);

    // Each arg call replaces the lowest marker left, at every place it occurs, so the single 44
    // fills both uses of %3. The order of the calls has to stay family, size, row.
    QString html = QStringLiteral("<html><head><meta charset='utf-8'><style>body{margin:0;"
                                  "font-family:'%1';font-size:%2px;color:#333}"
                                  "div{height:%3px;line-height:%3px;padding:0 16px;"
                                  "border-bottom:1px solid #ddd}</style></head><body>")
                       .arg(font.family())
                       .arg(kTextSize)
                       .arg(kRow);
    // With two lines y goes from 40 to 84 to 128; the caption then starts at 136 and the web view
    // at 164.
    qreal y = kTop;
    for (const char* line : kLines) {
        auto* label = new Label(QRectF(16, y, width - 32, kRow));
        label->setFont(font);
        label->setTextColor(QColor(0x33, 0x33, 0x33));
        label->setText(QString::fromUtf8(line));
        window.addSubview(label);
        y += kRow;
        // Escaping keeps a line containing < or & as plain text, matching what the label shows.
        html += QStringLiteral("<div>%1</div>").arg(QString::fromUtf8(line).toHtmlEscaped());
    }
    auto* caption = new Label(QRectF(16, y + 8, width - 32, 20));
    caption->setFont(systemFont(12));
    caption->setTextColor(QColor(165, 165, 165));
    caption->setText(QStringLiteral("上：原生标签　下：网页"));
    window.addSubview(caption);

    // The height fits the page's rows exactly: each div is 44 high plus a 1 pixel border, so two
    // take 90, which is kRow * 2 + 2.
    auto* web = new WebView(QRectF(0, y + 36, width, kRow * 2 + 2));
    window.addSubview(web);
    web->loadHTMLString(html + QStringLiteral("</body></html>"), QUrl(QStringLiteral("file:///")));
    // Loaded, and drawn: some text pixel is dark.
    const auto drawn = [&] {
        // One snapshot is scanned along pixel row 22. A null frame has width 0 and a page still
        // loading stops the loop at once, so both give false; the text colour #333 has a lightness
        // of 51 and passes the test.
        const QImage frame = web->pageSnapshot();
        for (int x = 0; !web->isLoading() && x < frame.width(); ++x) {
            if (frame.pixelColor(x, int(kRow / 2)).lightness() < 128) {
                return true;
            }
        }
        return false;
    };
    if (!pumpUntil(drawn, kLoadWaitMs)) {
        return {};
    }
    return screenshot::snapshot(window);
}

const screenshot::Entry kWebViewCrisp("web-view-crisp",
                                      "A web page's text beside native labels in the same font",
                                      labelsAndPage);

} // namespace

} // namespace uikitwebviewentry
