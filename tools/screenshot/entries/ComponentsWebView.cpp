// Screenshot entry of the web view: a local article page under a title bar, drawn by the web
// engine offscreen and placed in the view's rectangle.

#include "platform/components/WebView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace componentswebviewentry {

namespace {

using namespace platform;

// Loads an HTML page held in a string into a web view under a title bar, runs the event loop until
// the page has been drawn, and returns a picture of the whole screen. The waiting has two stages,
// because a page can be loaded before its first pixels arrive: first for the title and the end of
// loading, then for a telltale pixel. If the load takes too long the result is a null image. The
// static entry at the end ties the function to its screenshot name.
constexpr qreal kBarHeight = 64;
// The engine draws in another process; these bound the waits in real time.
constexpr int kLoadWaitMs = 20000;
// Running out of this time is not treated as a failure, unlike the load wait: the picture is taken
// with whatever frame is there.
constexpr int kPaintWaitMs = 5000;

// Two parts of the page matter to webPage(). The title must not be empty, since the load wait
// lasts until it arrives, and the header must reach the top left corner with a colour other than
// white or #fcfcfc, since the paint wait looks there.
const char* const kArticle = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>阅读帮助</title>
<style>
body { margin: 0; font-family: sans-serif; color: #333; background: #fcfcfc; }
header { background: linear-gradient(135deg, #f15353, #f7a35c); color: white; padding: 24px 18px; }
header h1 { margin: 0 0 6px; font-size: 24px; }
header p { margin: 0; opacity: .85; font-size: 14px; }
section { padding: 6px 18px; }
h2 { font-size: 17px; border-left: 4px solid #f15353; padding-left: 8px; }
p { line-height: 1.7; font-size: 15px; }
li { margin: 6px 0; font-size: 15px; }
.card { background: white; border-radius: 10px; box-shadow: 0 1px 4px rgba(0,0,0,.12);
        padding: 12px 14px; margin: 12px 0; }
a.button { display: inline-block; background: #f15353; color: white; text-decoration: none;
           padding: 10px 22px; border-radius: 20px; margin: 8px 0 20px; }
</style></head>
<body>
<header><h1>阅读帮助</h1><p>书架、阅读与同步的常见问题</p></header>
<section>
<h2>如何导入本地书籍？</h2>
<p>在书架页点击右上角的“导入”，选择 EPUB 或 PDF 文件即可。导入的书籍只保存在本机。</p>
<div class="card"><b>小提示</b><br>长按书籍封面可以移动到分组，或从书架删除。</div>
<h2>阅读设置</h2>
<ul><li>调整字号、行距与页边距</li><li>切换日间、夜间与护眼模式</li><li>简体与繁体随时转换</li></ul>
<a class="button" href="zozuru://feedback">意见反馈</a>
</section>
</body></html>)";

QImage webPage() {
    Screen& screen = Screen::mainScreen();
    screen.show();
    Window window;
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
    const QRectF bounds = window.bounds();

    auto* bar = new Label(QRectF(0, 0, bounds.width(), kBarHeight));
    bar->setBackgroundColor(QColor(248, 248, 248));
    bar->setFont(systemFont(17, QFont::DemiBold));
    bar->setTextAlignment(TextAlignment::Center);
    bar->setText(QStringLiteral("帮助"));
    window.addSubview(bar);

    // The web view gets what the bar leaves: in a window 667 high it starts at 64 and is 603 high.
    auto* web = new WebView(QRectF(0, kBarHeight, bounds.width(), bounds.height() - kBarHeight));
    window.addSubview(web);
    web->loadHTMLString(QString::fromUtf8(kArticle), QUrl(QStringLiteral("file:///")));

    QDeadlineTimer loaded(kLoadWaitMs);
    // Both tests are needed: before the load gets under way isLoading() may still be false, and
    // the title can arrive while the rest is loading.
    while (web->title().isEmpty() || web->isLoading()) {
        if (loaded.hasExpired()) {
            return {};
        }
        // The page's progress arrives through the event loop, so a plain sleep here would not let
        // the condition above change.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    // Until the engine has drawn the page, its frame is the blank background.
    QDeadlineTimer painted(kPaintWaitMs);
    while (!painted.hasExpired()) {
        const QImage frame = web->pageSnapshot();
        // Pixel (10, 10) lies in the page's header, whose gradient starts at #f15353. White is the
        // empty view and 252 is the body's #fcfcfc, so either one means that the header has not
        // been drawn yet.
        if (!frame.isNull() && frame.pixelColor(10, 10) != QColor(Qt::white) &&
            frame.pixelColor(10, 10) != QColor(252, 252, 252)) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    window.layoutIfNeeded();
    return screen.snapshot();
}

// Takes the function itself, not its result: this object is built before main() runs, when there
// is no application to draw with.
const screenshot::Entry kWebView("components-web-view",
                                 "The web view showing a local help page under a title bar",
                                 webPage);

} // namespace

} // namespace componentswebviewentry
