// The barcode search on its real scanner, fed camera frames through the stand-in camera: the
// scan window per device, the sweeping line on the test clock, a code read inside the window
// handed to the search through the notification once, codes elsewhere ignored, and the
// "not supported" dialog without a camera or without access to it.

#include "src/store/BarCodeScanVC.h"

#include "src/app/NKNavigationController.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/CameraCapture.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ShapeLayer.h"
#include "platform/views/Window.h"

#include "tests/support/CameraFrames.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QtGui/QPainterPath>

#include <string>
#include <utility>
#include <vector>

namespace barcodescantest {

using platform::CodeFormat;
using CameraFeed = platform::CameraCapture::Feed;

namespace {

const QString kScannedIsbn = QStringLiteral("9787536692930");

void settleScan(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

// The store search's part: the keyword notifications it would hear.
struct HeardKeywords {
    HeardKeywords() {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(BarCodeScanVC::kSearchKeywordNotification), nullptr,
            [this](const platform::Notification& n) { posts.push_back(n.userInfo); }, &owner);
    }
    QObject owner;
    std::vector<QVariantMap> posts;
};

// A device, a window, a page under the barcode page (standing where the search page stands)
// and the barcode page pushed over it.
class ScanStage {
public:
    explicit ScanStage(const char* device)
        : device_(QString::fromLatin1(device)) {
        QEBConstants::forgetDeviceType();
        under = new platform::ViewController();
        navigation = new NKNavigationController(under);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settleScan();
    }
    ~ScanStage() {
        window.reset();
        settleScan(1000);
        QEBConstants::forgetDeviceType();
    }

    // Pushes the page and lets the push end; without the animation the clock stays where it
    // is, so the line has not moved yet.
    BarCodeScanVC* open(bool animated = true) {
        page = new BarCodeScanVC();
        navigation->pushViewController(page, animated);
        settleScan(animated ? 1000 : 0);
        return page;
    }
    bool isShown() const { return page && navigation->topViewController() == page; }
    // The page's picture at the view's size, as the camera would give it (2x).
    QSize frameSize() const { return (page->view()->bounds().size() * 2).toSize(); }
    // Where the scan window lies in such a frame.
    QRect windowInFrame() const {
        const QRectF r = page->scanRect();
        return QRect(int(r.x() * 2), int(r.y() * 2), int(r.width() * 2), int(r.height() * 2));
    }
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                found = toast;
            }
        }
        return found;
    }

    std::unique_ptr<platform::Window> window;
    platform::ViewController* under = nullptr;
    NKNavigationController* navigation = nullptr;
    QPointer<BarCodeScanVC> page;

private:
    platform::DeviceProfile::Override device_;
};

constexpr const char* kDevices[] = {"phone", "tablet"};

// Every case on each device, the phone's first.
template <class Case>
std::vector<std::pair<Case, const char*>> casesOnEachDevice(const std::vector<Case>& cases) {
    std::vector<std::pair<Case, const char*>> all;
    for (const char* device : kDevices) {
        for (const Case& c : cases) {
            all.emplace_back(c, device);
        }
    }
    return all;
}

QRect middleOfWindow(const QRect& window, int height) {
    return QRect(window.left() + window.width() / 8, window.center().y() - height / 2,
                 window.width() * 3 / 4, height);
}

} // namespace

TEST(BarCodeScanVC, TheScanWindowPerDevice) {
    struct Case {
        const char* device;
        QRectF window;
    };
    const std::vector<Case> cases = {
        {"phone", QRectF(32, 112, 311, 233.25)},
        {"tablet", QRectF(64, 144, 640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CameraFeed feed;
        ScanStage stage(c.device);
        BarCodeScanVC* page = stage.open();
        EXPECT_EQ(page->title(), QString::fromUtf8(BarCodeScanVC::kTitle));
        EXPECT_EQ(page->scanRect(), c.window);
        EXPECT_EQ(page->backImageView()->frame(), c.window);
        const QRectF bounds = page->view()->bounds();
        EXPECT_EQ(page->previewView()->frame(), bounds);
        EXPECT_EQ(page->tipsLabel()->frame(), QRectF(30, 0, bounds.width() - 60, 120));
        EXPECT_EQ(page->tipsLabel()->text(), QString::fromUtf8(BarCodeScanVC::kTips));
        // Everything outside the window is dimmed, the window itself clear.
        platform::ShapeLayer* mask = page->mask();
        EXPECT_EQ(mask->path().boundingRect(), bounds);
        EXPECT_TRUE(mask->path().contains(QPointF(5, 5)));
        EXPECT_FALSE(mask->path().contains(c.window.center()));
        EXPECT_DOUBLE_EQ(mask->alpha(), 0.5);
        // The region the scanner reads: the window, rotated and normalised.
        const QRectF interest = page->scanner()->rectOfInterest();
        EXPECT_DOUBLE_EQ(interest.x(), c.window.top() / bounds.height());
        EXPECT_DOUBLE_EQ(interest.y(), c.window.left() / bounds.width());
        EXPECT_DOUBLE_EQ(interest.width(), c.window.height() / bounds.height());
        EXPECT_DOUBLE_EQ(interest.height(), c.window.width() / bounds.width());
        EXPECT_TRUE(page->scanner()->isScanning());
        EXPECT_EQ(feed.runningCount(), 1);
        EXPECT_EQ(page->supportedInterfaceOrientations(),
                  unsigned(platform::ViewController::MaskPortrait));
        EXPECT_FALSE(page->shouldAutorotate());
    }
}

TEST(BarCodeScanVC, TheLineSweepsDownTurnsAndSweepsUp) {
    struct Case {
        const char* device;
        // Ticks to the bottom: the first whose step would pass the window's height less a step.
        int ticksDown;
    };
    // 233.25 points high: 57 steps of 4 stay inside, the 58th goes to the bottom; 480: 119.
    for (const Case& c : {Case{"phone", 58}, Case{"tablet", 120}}) {
        SCOPED_TRACE(c.device);
        CameraFeed feed;
        ScanStage stage(c.device);
        BarCodeScanVC* page = stage.open(false);
        const QRectF window = page->scanRect();
        const auto lineAt = [&](qreal y) { return QRectF(window.x(), y, window.width(), 4); };
        const auto tick = [&] { settleScan(BarCodeScanVC::kLineIntervalMs); };
        ASSERT_TRUE(page->isTimerRunning());
        EXPECT_EQ(page->lineImageView()->frame(), lineAt(window.top()));

        std::vector<qreal> ys;
        for (int i = 1; i <= 2 * c.ticksDown + 1; ++i) {
            tick();
            ys.push_back(page->lineImageView()->frame().y());
            EXPECT_EQ(page->lineImageView()->frame().size(), QSizeF(window.width(), 4));
        }
        EXPECT_EQ(ys[0], window.top() + 4);
        EXPECT_EQ(ys[c.ticksDown - 2], window.top() + 4 * (c.ticksDown - 1));
        EXPECT_EQ(ys[c.ticksDown - 1], window.bottom()) << "the bottom edge, then up";
        EXPECT_EQ(ys[c.ticksDown], window.top() + 4 * (c.ticksDown - 1));
        EXPECT_EQ(ys[2 * c.ticksDown - 2], window.top() + 4);
        EXPECT_EQ(ys[2 * c.ticksDown - 1], window.top()) << "the top edge, then down";
        EXPECT_EQ(ys[2 * c.ticksDown], window.top() + 4);
        EXPECT_TRUE(page->upToDown());

        // The line stops while the page is away, and starts from the top when it is back.
        platform::ViewController* next = new platform::ViewController();
        stage.navigation->pushViewController(next, false);
        settleScan(500);
        EXPECT_FALSE(page->isTimerRunning());
        EXPECT_FALSE(page->scanner()->isScanning());
        EXPECT_EQ(feed.runningCount(), 0);
        stage.navigation->popViewControllerAnimated(false);
        settleScan();
        ASSERT_TRUE(page->isTimerRunning());
        EXPECT_TRUE(page->scanner()->isScanning());
        EXPECT_EQ(page->num(), 0);
        EXPECT_EQ(page->lineImageView()->frame(), lineAt(window.top()));
        tick();
        EXPECT_EQ(page->lineImageView()->frame(), lineAt(window.top() + 4));
    }
}

TEST(BarCodeScanVC, ACodeInTheWindowGoesToTheSearchOnce) {
    struct Case {
        const char* name;
        QString text;
        CodeFormat format;
        int height;
    };
    const std::vector<Case> cases = {
        {"the ISBN of a book", kScannedIsbn, CodeFormat::EAN13, 200},
        {"a QR code", QStringLiteral("https://zozuru.example/books/7"), CodeFormat::QRCode, 300},
    };
    for (const auto& [c, device] : casesOnEachDevice(cases)) {
        SCOPED_TRACE(std::string(c.name) + " on the " + device);
        CameraFeed feed;
        HeardKeywords heard;
        ScanStage stage(device);
        BarCodeScanVC* page = stage.open();
        const QImage frame = testsupport::frameWithCode(
            stage.frameSize(), c.text, c.format, middleOfWindow(stage.windowInFrame(), c.height));
        ASSERT_FALSE(frame.isNull());
        // Frames that come while one is being read are dropped: show it until it is read.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            feed.feed(frame);
            return !heard.posts.empty();
        }));
        ASSERT_EQ(heard.posts.size(), 1u);
        EXPECT_EQ(heard.posts[0].value(QStringLiteral("keyword")).toString(), c.text);
        EXPECT_EQ(heard.posts[0].value(QStringLiteral("isScan")).toInt(), 1);
        EXPECT_FALSE(page->isTimerRunning());
        EXPECT_EQ(feed.runningCount(), 0) << "the camera stops once a code is read";
        settleScan(1000);
        EXPECT_EQ(stage.navigation->topViewController(), stage.under) << "back to the search";
        EXPECT_EQ(feed.feed(frame), 0);
        settleScan(1000);
        EXPECT_EQ(heard.posts.size(), 1u) << "later frames are not handled";
    }
}

TEST(BarCodeScanVC, CodesOutsideTheWindowAreIgnored) {
    for (const char* device : kDevices) {
        SCOPED_TRACE(device);
        CameraFeed feed;
        HeardKeywords heard;
        ScanStage stage(device);
        stage.open();
        const QRect window = stage.windowInFrame();
        const QSize size = stage.frameSize();
        // The ISBN below the window, in the lower part of the picture.
        const QRect below(window.left() + 40, window.bottom() + 120, window.width() - 80, 200);
        ASSERT_LT(below.bottom(), size.height());
        const QImage outside =
            testsupport::frameWithCode(size, kScannedIsbn, CodeFormat::EAN13, below);
        const QString qr = QStringLiteral("aimed at");
        const QImage inside =
            testsupport::frameWithCode(size, qr, CodeFormat::QRCode, middleOfWindow(window, 300));
        // The three pictures in turn (those that come while one is read are dropped): only the
        // code in the window is ever read.
        const std::vector<QImage> frames = {outside, testsupport::blankFrame(size), inside};
        std::size_t shown = 0;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            feed.feed(frames[shown++ % frames.size()]);
            return !heard.posts.empty();
        }));
        ASSERT_EQ(heard.posts.size(), 1u);
        EXPECT_EQ(heard.posts[0].value(QStringLiteral("keyword")).toString(), qr);
    }
}

TEST(BarCodeScanVC, AnEmptyTextIsIgnored) {
    CameraFeed feed;
    HeardKeywords heard;
    ScanStage stage("phone");
    BarCodeScanVC* page = stage.open();
    page->qrcodeScanner(page->scanner(), QString());
    EXPECT_TRUE(heard.posts.empty());
    EXPECT_TRUE(page->isTimerRunning());
    EXPECT_TRUE(stage.isShown());
}

TEST(BarCodeScanVC, WithoutACameraOnlyTheDialog) {
    enum class Camera { None, Refused, RefusedOnStart };
    struct Case {
        const char* name;
        Camera camera;
    };
    const std::vector<Case> cases = {
        {"no camera", Camera::None},
        {"access refused", Camera::Refused},
        {"access refused once the camera starts", Camera::RefusedOnStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.camera == Camera::None && platform::CameraCapture::isAvailable()) {
            continue; // this machine has a camera of its own
        }
        std::optional<CameraFeed> feed;
        if (c.camera != Camera::None) {
            feed.emplace(c.camera == Camera::Refused ? CameraFeed::Access::Refused
                                                     : CameraFeed::Access::Granted);
        }
        ScanStage stage("phone");
        auto* page = new BarCodeScanVC();
        page->loadViewIfNeeded();
        if (c.camera == Camera::RefusedOnStart) {
            // The camera was there when the page was built; the system refuses it at start.
            EXPECT_FALSE(page->view()->subviews().empty());
            feed->setAccess(CameraFeed::Access::Refused);
        }
        stage.page = page;
        stage.navigation->pushViewController(page, true);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            settleScan(50);
            return stage.dialog() != nullptr;
        }));
        settleScan(1000);
        EXPECT_TRUE(page->isUnsupported());
        QVOptionalToastView* dialog = stage.dialog();
        EXPECT_EQ(dialog->title(), QString::fromUtf8(BarCodeScanVC::kUnsupportedTitle));
        EXPECT_EQ(dialog->subTitle(), QString::fromUtf8(BarCodeScanVC::kUnsupportedMessage));
        EXPECT_EQ(dialog->doneButton()->titleForState(platform::Button::StateNormal),
                  QString::fromUtf8(BarCodeScanVC::kUnsupportedButton));
        EXPECT_TRUE(page->view()->subviews().empty()) << "no preview, overlay, frame or line";
        EXPECT_EQ(page->scanner(), nullptr);
        EXPECT_FALSE(page->isTimerRunning());
        EXPECT_EQ(page->title(), QString::fromUtf8(BarCodeScanVC::kTitle));

        dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        settleScan(1000);
        EXPECT_EQ(stage.dialog(), nullptr);
        // The back item still works.
        ASSERT_NE(page->navigationItem()->leftBarButtonItem(), nullptr);
        page->onBackBtnPressed();
        settleScan(1000);
        EXPECT_EQ(stage.navigation->topViewController(), stage.under);
    }
}

} // namespace barcodescantest
