// The app web view on the real web engine: two loopback servers (two origins) serve a page with
// pictures drawn here, QR codes among them, and presses go through the touch dispatcher on the
// test clock.

#include "ui/RXWebView.h"
#include "platform/components/BlockActionSheet.h"
#include "platform/components/BlockAlertView.h"
#include "platform/components/CodeReader.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Pasteboard.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/QEBTools.h"
#include "ui/QEBWebLongPressGestureRecognizer.h"
#include "ui/decodeQRCodeMessage.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace rxwebviewtest {

using platform::GestureRecognizer;
using platform::WebView;
using platform::WebViewDelegate;
using platform::WebViewError;
using platform::WebViewRequest;
using Server = testsupport::LoopbackHttpServer;

namespace {

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
constexpr int kLoadWaitMs = 30000;
// Where the web view sits in the window: below the status bar.
constexpr qreal kTop = 40;

const QString kNoAddressText = QStringLiteral("会员卡号：8812 3390\n请到前台兑换 & 领取");
const QString kLinkText = QStringLiteral("https://example.com/activity?id=42");
const QString kCrossText = QStringLiteral("另一个站点的图片");

void settle(int ms = 300) {
    testsupport::waitUntil([] { return false; }, ms);
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray qrPng(const QString& text) {
    return png(platform::CodeReader::encode(text, platform::CodeFormat::QRCode, QSize(280, 280)));
}

QByteArray plainPng() {
    QImage image(280, 280, QImage::Format_RGB32);
    image.fill(QColor(60, 140, 200));
    return png(image);
}

Server::Reply pngReply(const QByteArray& bytes) {
    return Server::Reply::ok(bytes, "image/png");
}

// Absolutely placed pictures of 140 x 140 CSS pixels on a page as wide as the view (320).
QByteArray pictureTag(const QString& id, const QString& source, int left, int top) {
    return QStringLiteral("<img id='%1' src='%2' style='left:%3px;top:%4px'>")
        .arg(id, source)
        .arg(left)
        .arg(top)
        .toUtf8();
}

QByteArray page(const QByteArray& body, int width = 320) {
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
           "body{margin:0;position:relative;height:400px;width:" +
           QByteArray::number(width) +
           "px;font:16px sans-serif}"
           "img{position:absolute;width:140px;height:140px}"
           "p{position:absolute;margin:0;left:0;top:0;width:320px;height:40px}"
           "</style></head><body>" +
           body + "</body></html>";
}

// Records what the owner hears; refuses addresses that contain `refused`.
struct Owner : WebViewDelegate {
    std::vector<QString> events;
    QString refused;

    bool webViewShouldStartLoadWithRequest(WebView*, const WebViewRequest& request,
                                           NavigationType) override {
        events.push_back(QStringLiteral("should ") + request.url.path());
        return refused.isEmpty() || !request.urlText.contains(refused);
    }
    void webViewDidStartLoad(WebView*) override { events.push_back(QStringLiteral("start")); }
    void webViewDidFinishLoad(WebView*) override { events.push_back(QStringLiteral("finish")); }
    void webViewDidFailLoadWithError(WebView*, const WebViewError&) override {
        events.push_back(QStringLiteral("fail"));
    }
    int count(const QString& event) const {
        return int(std::count(events.begin(), events.end(), event));
    }
};

struct Delivery {
    platform::Image picture;
    QString qrText;
    QString address;
};

// A key window on the shown screen with an RXWebView below the status bar.
struct Screenful {
    // The owner and the record outlive the view, which the window deletes.
    Owner owner;
    std::vector<Delivery> deliveries;
    std::unique_ptr<platform::Window> window = uitest::keyWindow();
    QPointer<RXWebView> view;
    platform::EventInjector injector{window.get()};

    explicit Screenful(bool record = true) {
        platform::Screen::mainScreen().show();
        view = new RXWebView(QRectF(0, kTop, 320, 400));
        window->addSubview(view);
        view->setDelegate(&owner);
        if (record) {
            view->setImageRecognizedBlock([this](const platform::Image& picture,
                                                 const QString& qrText, const QString& address) {
                deliveries.push_back({picture, qrText, address});
            });
        }
    }

    bool load(const QUrl& url) {
        const int before = owner.count(QStringLiteral("finish"));
        view->loadRequest(url);
        return testsupport::waitUntil(
                   [&] { return owner.count(QStringLiteral("finish")) > before; }, kLoadWaitMs) &&
               picturesShown();
    }
    bool picturesShown() {
        return testsupport::waitUntil(
            [&] {
                return view->stringByEvaluatingJavaScriptFromString(
                           QStringLiteral("Array.from(document.images).every(function(i){"
                                          "return i.complete && i.naturalWidth > 0;})")) == u"true";
            },
            kLoadWaitMs);
    }

    // A finger down on a point of the view, held until the press has been checked.
    int pressAndHold(const QPointF& inView) {
        const int touch = injector.touchDown(inView + QPointF(0, kTop));
        uitest::advance(qint64(RXWebView::kMinimumPressDuration * 1000));
        uitest::advance(qint64(RXWebView::kMinimumPressDuration * 1000));
        testsupport::processEvents();
        return touch;
    }
    void lift(int touch) {
        injector.touchUp(touch);
        uitest::advance(50);
    }
};

// The action sheet shown over `window`, or nullptr.
platform::BlockActionSheet* shownSheet(platform::Window& window) {
    platform::BlockActionSheet* sheet = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* found = qobject_cast<platform::BlockActionSheet*>(view)) {
            sheet = found;
        }
    }
    return sheet;
}

QStringList titles(const platform::ClosureButtonView& dialog) {
    QStringList all;
    for (int i = 0; i < dialog.numberOfButtons(); ++i) {
        all << dialog.buttonTitleAtIndex(i);
    }
    return all;
}

int indexOf(const platform::ClosureButtonView& dialog, const char* title) {
    return int(titles(dialog).indexOf(QString::fromUtf8(title)));
}

// Two origins: the page's own site and another one with a picture of its own.
struct Sites {
    Server site;
    Server other;
    Sites() {
        site.setReply(QStringLiteral("/plain.png"), pngReply(plainPng()));
        site.setReply(QStringLiteral("/qrtext.png"), pngReply(qrPng(kNoAddressText)));
        site.setReply(QStringLiteral("/qrlink.png"), pngReply(qrPng(kLinkText)));
        other.setReply(QStringLiteral("/cross.png"), pngReply(qrPng(kCrossText)));
        const QString cross = other.url(QStringLiteral("/cross.png")).toString();
        site.setReply(QStringLiteral("/page"),
                      Server::Reply::ok(page("<p id='text'>长按这段文字不会弹出菜单</p>" +
                                             pictureTag("plain", "/plain.png", 0, 50) +
                                             pictureTag("qrtext", "/qrtext.png", 160, 50) +
                                             pictureTag("qrlink", "/qrlink.png", 0, 210) +
                                             pictureTag("cross", cross, 160, 210)),
                                        "text/html; charset=utf-8"));
    }
    QUrl pageUrl() const { return site.url(QStringLiteral("/page")); }
};

// Centres of the page's parts in the view (the page is as wide as the view).
const QPointF kText(160, 20);
const QPointF kPlain(70, 120);
const QPointF kQrText(230, 120);
const QPointF kQrLink(70, 280);
const QPointF kCross(230, 280);

} // namespace

TEST(RXWebView, HiddenUntilTheFirstLoadEndsOrFails) {
    Server server;
    Server::Reply slow = Server::Reply::ok(page("<p>slow</p>"), "text/html");
    slow.hold = true;
    server.setReply(QStringLiteral("/slow"), slow);

    Screenful s;
    EXPECT_TRUE(s.view->isHidden());
    s.view->loadRequest(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }, kLoadWaitMs));
    settle();
    EXPECT_TRUE(s.view->isHidden());
    EXPECT_TRUE(s.view->loadingIndicator()->isAnimating());
    server.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.owner.count(QStringLiteral("finish")); },
                                       kLoadWaitMs));
    EXPECT_FALSE(s.view->isHidden());
    EXPECT_FALSE(s.view->loadingIndicator()->isAnimating());

    // A failed first load shows the view too.
    const testsupport::ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    Screenful failing;
    failing.view->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port())));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return failing.owner.count(QStringLiteral("fail")) == 1; }, kLoadWaitMs));
    EXPECT_FALSE(failing.view->isHidden());
    EXPECT_FALSE(failing.view->loadingIndicator()->isAnimating());

    // Made from an archive, it shows at once.
    RXWebView archived(RXWebView::FromArchive{}, QRectF(0, 0, 100, 100));
    EXPECT_FALSE(archived.isHidden());
}

TEST(RXWebView, TheOwnerHearsEveryLoadAndItsRefusalBlocksIt) {
    Server server;
    server.setReply(QStringLiteral("/a"), Server::Reply::ok(page("<p>a</p>"), "text/html"));
    server.setReply(QStringLiteral("/blocked"), Server::Reply::ok(page("<p>b</p>"), "text/html"));

    Screenful s;
    // Setting the view itself as delegate keeps the owner.
    s.view->setDelegate(s.view);
    EXPECT_EQ(s.view->delegate(), static_cast<WebViewDelegate*>(s.view.data()));
    EXPECT_EQ(s.view->outerDelegate(), &s.owner);

    ASSERT_TRUE(s.load(server.url(QStringLiteral("/a"))));
    EXPECT_EQ(s.owner.events,
              (std::vector<QString>{QStringLiteral("should /a"), QStringLiteral("start"),
                                    QStringLiteral("finish")}));

    s.owner.refused = QStringLiteral("/blocked");
    s.view->loadRequest(server.url(QStringLiteral("/blocked")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.owner.events.back() == u"should /blocked"; },
                                       kLoadWaitMs));
    settle(500);
    EXPECT_EQ(server.requestCount(QStringLiteral("/blocked")), 0);
    EXPECT_EQ(s.owner.events.back(), QStringLiteral("should /blocked"));

    // Without an owner every load goes ahead.
    RXWebView alone(QRectF(0, 0, 320, 200));
    alone.loadRequest(server.url(QStringLiteral("/blocked")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return server.requestCount(QStringLiteral("/blocked")) == 1; }, kLoadWaitMs));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !alone.isHidden(); }, kLoadWaitMs));
}

TEST(RXWebView, TheIndicatorSitsCentredInTheSuperviewWhileTheViewIsThere) {
    auto window = uitest::keyWindow();
    auto* holder = new platform::View(QRectF(0, 0, 300, 500));
    window->addSubview(holder);
    auto* view = new RXWebView(QRectF(0, 0, 300, 500));
    platform::ActivityIndicator* const indicator = view->loadingIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->bounds().size(), QSizeF(20, 20));
    holder->addSubview(view);
    EXPECT_EQ(indicator->superview(), holder);
    EXPECT_EQ(indicator->frame(), QRectF(140, 240, 20, 20));
    holder->setFrame(QRectF(0, 0, 200, 300));
    EXPECT_EQ(indicator->frame().center(), QPointF(100, 150));

    view->setLoadingAnimationsHidden(false);
    EXPECT_TRUE(indicator->isAnimating());
    std::unique_ptr<platform::View> taken = view->takeFromSuperview();
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_FALSE(indicator->isAnimating());
    // The engine's own menu stays off: the view offers its own.
    EXPECT_FALSE(view->isEngineContextMenuEnabled());
}

TEST(RXWebView, LongPressesOnTextAndPictures) {
    Sites sites;
    Screenful s;
    ASSERT_TRUE(s.load(sites.pageUrl()));
    const QString site = sites.site.url(QStringLiteral("/")).toString();
    struct Case {
        const char* name;
        QPointF point;
        bool delivered;
        QString qrText;
        QString address; // expected address, empty: none
    };
    const Case cases[] = {
        {"text", kText, false, {}, {}},
        {"plain picture", kPlain, true, {}, site + "plain.png"},
        {"QR text", kQrText, true, kNoAddressText, site + "qrtext.png"},
        {"QR link", kQrLink, true, kLinkText, site + "qrlink.png"},
        // The page cannot draw a picture of another origin: it is downloaded, without address.
        {"other origin", kCross, true, kCrossText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.deliveries.clear();
        std::vector<GestureRecognizer::State> states;
        const auto watch =
            QObject::connect(s.view->qeb_longPressGesture(), &GestureRecognizer::stateChanged,
                             [&](GestureRecognizer::State state) { states.push_back(state); });
        const int touch = s.pressAndHold(c.point);
        if (c.delivered) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !s.deliveries.empty(); }, kLoadWaitMs));
        } else {
            settle();
        }
        s.lift(touch);
        QObject::disconnect(watch);
        EXPECT_EQ(std::count(states.begin(), states.end(), GestureRecognizer::State::Began),
                  c.delivered ? 1 : 0);
        ASSERT_EQ(s.deliveries.size(), c.delivered ? 1u : 0u);
        if (!c.delivered) {
            continue;
        }
        const Delivery& got = s.deliveries.front();
        // Drawn by the page at twice its shown size, or downloaded at its own size.
        EXPECT_EQ(got.picture.size(), QSizeF(280, 280));
        EXPECT_EQ(got.qrText, c.qrText);
        EXPECT_EQ(got.address, c.address);
    }
    // The page loaded the other origin's picture once; the press fetched it once more.
    EXPECT_EQ(sites.other.requestCount(QStringLiteral("/cross.png")), 2);
}

TEST(RXWebView, TheStandardMenuSavesOrReadsTheCode) {
    Sites sites;
    Screenful s(false);
    QList<QUrl> opened;
    platform::Application::shared().setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(s.load(sites.pageUrl()));

    // A picture without a code: only saving, and cancel.
    int touch = s.pressAndHold(kPlain);
    platform::BlockActionSheet* sheet = shownSheet(*s.window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(titles(*sheet), (QStringList{QStringLiteral("取消"), QStringLiteral("保存图片")}));
    EXPECT_TRUE(sheet->title().isEmpty());
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    s.lift(touch);
    settle(100);

    // A code that is no address: its text, copied exactly.
    touch = s.pressAndHold(kQrText);
    sheet = shownSheet(*s.window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(titles(*sheet), (QStringList{QStringLiteral("取消"), QStringLiteral("保存图片"),
                                           QStringLiteral("识别二维码")}));
    sheet->dismissWithClickedButtonIndex(indexOf(*sheet, RXWebView::kRecognizeQRCodeTitle), false);
    testsupport::processEvents();
    platform::BlockAlertView* const alert = uitest::shownAlert(*s.window);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("二维码内容"));
    EXPECT_EQ(alert->message(), kNoAddressText);
    EXPECT_EQ(titles(*alert), (QStringList{QStringLiteral("取消"), QStringLiteral("复制")}));
    alert->dismissWithClickedButtonIndex(indexOf(*alert, RXWebView::kCopyTitle), false);
    EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), kNoAddressText);
    s.lift(touch);
    settle(100);

    // A code holding an address opens it.
    touch = s.pressAndHold(kQrLink);
    sheet = shownSheet(*s.window);
    ASSERT_NE(sheet, nullptr);
    sheet->dismissWithClickedButtonIndex(indexOf(*sheet, RXWebView::kRecognizeQRCodeTitle), false);
    testsupport::processEvents();
    s.lift(touch);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(kLinkText)});
    platform::Application::shared().setExternalURLOpener({});
}

TEST(RXWebView, PointsScaleByThePagesInnerWidth) {
    Server server;
    server.setReply(QStringLiteral("/near.png"), pngReply(qrPng(QStringLiteral("near"))));
    server.setReply(QStringLiteral("/far.png"), pngReply(qrPng(QStringLiteral("far"))));
    // A page three times as wide as the view, zoomed out to fit: the view's (233, 133) is the
    // page's (700, 400), on "far"; unscaled it would be on "near".
    server.setReply(QStringLiteral("/wide"),
                    Server::Reply::ok(page(pictureTag("near", "/near.png", 180, 80) +
                                               pictureTag("far", "/far.png", 630, 330),
                                           960),
                                      "text/html"));
    Screenful s;
    s.view->setScalesPageToFit(true);
    ASSERT_TRUE(s.load(server.url(QStringLiteral("/wide"))));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return QEBTools::qeb_windowSize(*s.view).width() == 960; }, kLoadWaitMs));

    const QPointF point(233, 133);
    // The engine zooms the page out to fit a little after it reports the page's width.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return QEBTools::qeb_getImageURLAtPoint(*s.view, point).endsWith(u"/far.png"); },
        kLoadWaitMs));
    // The page's answer is bounded in time, so a busy machine may need a second ask.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return decodeQRCodeMessage::qeb_QRCodeMessage(
                       QEBTools::qeb_getImageAtPoint(*s.view, point)) == QStringLiteral("far");
        },
        kLoadWaitMs));
    EXPECT_TRUE(
        QEBTools::qeb_getElementsAtPoint(*s.view, QPointF(700, 400)).startsWith(u"IMG,BODY,HTML,"));
}

TEST(RXWebView, ANewerPressDropsTheOlderOnesPicture) {
    Sites sites;
    // The page's own load of the other origin's picture is answered; the press's download of
    // it is held.
    Server::Reply held = pngReply(qrPng(kCrossText));
    held.hold = true;
    sites.other.setReplies(QStringLiteral("/cross.png"), {pngReply(qrPng(kCrossText)), held});
    Screenful s;
    ASSERT_TRUE(s.load(sites.pageUrl()));

    int touch = s.pressAndHold(kCross);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sites.other.heldCount() == 1; }, kLoadWaitMs));
    s.lift(touch);
    touch = s.pressAndHold(kQrText);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.deliveries.empty(); }, kLoadWaitMs));
    sites.other.releaseHeld();
    settle(800);
    s.lift(touch);
    ASSERT_EQ(s.deliveries.size(), 1u);
    EXPECT_EQ(s.deliveries.front().qrText, kNoAddressText);
}

TEST(RXWebView, APictureNamingALocalFileIsNeverFetched) {
    // A page's picture whose source is a file the page may not read: the page cannot draw it,
    // and the view does not read the file itself.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("secret.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qrPng(QStringLiteral("local file")));
    file.close();
    Server server;
    server.setReply(
        QStringLiteral("/page"),
        Server::Reply::ok(page(pictureTag("local", QUrl::fromLocalFile(path).toString(), 0, 50)),
                          "text/html"));
    Screenful s;
    s.view->loadRequest(server.url(QStringLiteral("/page")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return s.owner.count(QStringLiteral("finish")); },
                                       kLoadWaitMs));
    // It is still a picture of the page, under the finger.
    ASSERT_TRUE(QEBTools::qeb_getImageURLAtPoint(*s.view, kPlain).startsWith(u"file:"));
    const int touch = s.pressAndHold(kPlain);
    settle(800);
    s.lift(touch);
    EXPECT_TRUE(s.deliveries.empty());
}

} // namespace rxwebviewtest
