// A web page shown in a form sheet on a tablet draws as soon as it has loaded: on its own, under
// a HUD that came while it loaded, and while the sheet is drawn faded. The screen's picture is
// what a person sees: the page's widget where it shows, and the page's frames where views above
// it (or a fade) keep the widget away.

#include "platform/components/ProgressHud.h"
#include "platform/components/WebView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace webviewsheettest {

namespace {

using Style = platform::ViewController::ModalPresentationStyle;

// Real engine loads take a while on a busy machine; each wait is a guard, not a timing.
constexpr int kLoadWaitMs = 30000;
const QColor kPageColour(200, 30, 40);

struct Finished : platform::WebViewDelegate {
    int count = 0;
    void webViewDidFinishLoad(platform::WebView*) override { ++count; }
};

// A screen whose view is one web page below its navigation bar.
class PageScreen : public platform::ViewController {
public:
    QPointer<platform::WebView> page;
    Finished finished;

    void viewDidLoad() override {
        platform::ViewController::viewDidLoad();
        page = new platform::WebView(view()->bounds());
        page->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
        page->setDelegate(&finished);
        view()->addSubview(page);
    }
    void load() {
        page->loadHTMLString(QStringLiteral(
            "<html><body style='margin:0;background:rgb(200,30,40)'></body></html>"));
    }
};

// A tablet's key window whose root presents a navigation with the page screen as a form sheet.
class WebViewInASheet : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screen::mainScreen().show();
        window_.setBackgroundColor(Qt::white);
        window_.setRootViewController(root_);
        window_.makeKeyAndVisible();
        navigation_ = new platform::NavigationController(screen_);
        navigation_->setModalPresentationStyle(Style::FormSheet);
    }
    void TearDown() override {
        platform::ProgressHud::dismiss();
        settle();
        if (root_->presentedViewController()) {
            root_->dismissViewControllerAnimated(false);
        }
        settle();
    }

    void present() {
        root_->presentViewController(navigation_, true);
        settle();
    }
    // Runs the presentation's animations on the test clock.
    static void settle() {
        for (int step = 0; step < 30; ++step) {
            testsupport::processEvents();
            platform::EventInjector::advance(20);
        }
        testsupport::processEvents();
    }
    // A point of the page on the screen, `fromTop` points below its top edge.
    QPoint onPage(qreal fromTop) const {
        platform::WebView* page = screen_->page;
        const QRectF frame = page->convertRectToView(page->bounds(), nullptr);
        return QPointF(frame.left() + 20, frame.top() + fromTop).toPoint();
    }
    // Whether, within the guard, the screen shows a colour `matches` at `point`: both as the
    // window shows it (the scene with the page's widget over it) and in a picture of the scene.
    static bool shows(const QPoint& point, const std::function<bool(const QColor&)>& matches) {
        return testsupport::waitUntil(
            [&] {
                platform::Screen& screen = platform::Screen::mainScreen();
                const QImage seen = screen.view()->grab().toImage();
                return matches(seen.pixelColor(point)) &&
                       matches(screen.snapshot(1).pixelColor(point));
            },
            kLoadWaitMs);
    }
    bool loaded() const {
        return testsupport::waitUntil([this] { return screen_->finished.count > 0; }, kLoadWaitMs);
    }

    const platform::DeviceProfile::Override tablet_{QStringLiteral("tablet")};
    platform::Window window_;
    // The window takes its root (a Qt child), the root what it presents, the navigation its
    // first screen.
    platform::ViewController* root_ = new platform::ViewController();
    PageScreen* screen_ = new PageScreen();
    platform::NavigationController* navigation_ = nullptr;
};

bool isPageColour(const QColor& colour) {
    return colour == kPageColour;
}

} // namespace

TEST_F(WebViewInASheet, ThePageDrawsOnceLoaded) {
    present();
    ASSERT_TRUE(screen_->page);
    EXPECT_EQ(screen_->page->convertRectToView(screen_->page->bounds(), nullptr).width(),
              platform::ViewController::kFormSheetWidth);
    screen_->load();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(shows(onPage(300), isPageColour));
}

TEST_F(WebViewInASheet, ThePageDrawsUnderAHudThatCameWhileItLoaded) {
    present();
    ASSERT_TRUE(screen_->page);
    // The HUD covers the whole window (it only draws its box in the middle).
    platform::ProgressHud::showWithStatus(QStringLiteral("加载中"));
    settle();
    ASSERT_TRUE(platform::ProgressHud::isVisible());
    screen_->load();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(shows(onPage(100), isPageColour));
    EXPECT_TRUE(platform::ProgressHud::isVisible());

    // Once the HUD has gone the page's widget shows it again.
    platform::ProgressHud::dismiss();
    settle();
    EXPECT_EQ(screen_->page->nativeWidget()->geometry(), screen_->page->nativeGeometry());
    EXPECT_TRUE(shows(onPage(100), isPageColour));
}

TEST_F(WebViewInASheet, ThePageDrawsWhileTheSheetIsDrawnFaded) {
    present();
    ASSERT_TRUE(screen_->page);
    navigation_->view()->setAlpha(0.5);
    settle();
    ASSERT_TRUE(screen_->page->isDrawingStill());
    screen_->load();
    ASSERT_TRUE(loaded());
    // Half the page's colour over the white window and the dimmed screen behind the sheet.
    EXPECT_TRUE(shows(onPage(300), [](const QColor& colour) {
        return colour.red() > colour.green() + 50 && colour.red() > colour.blue() + 50;
    }));
    navigation_->view()->setAlpha(1);
    settle();
    EXPECT_FALSE(screen_->page->isDrawingStill());
    EXPECT_TRUE(shows(onPage(300), isPageColour));
}

// A page kept hidden while it loads (the app's web pages show only once their first load has
// ended) draws meanwhile: the moment it shows, the screen shows it, with no blank wait for the
// engine's first frame.
TEST_F(WebViewInASheet, APageKeptHiddenWhileItLoadsShowsAtOnce) {
    present();
    ASSERT_TRUE(screen_->page);
    screen_->page->setHidden(true);
    screen_->load();
    ASSERT_TRUE(loaded());
    // The engine has drawn the loaded page while the view was hidden.
    ASSERT_TRUE(testsupport::waitUntil(
        [this] {
            const QImage frame = screen_->page->pageSnapshot();
            return !frame.isNull() && frame.pixelColor(frame.rect().center()) == kPageColour;
        },
        kLoadWaitMs));
    screen_->page->setHidden(false);
    testsupport::processEvents();
    platform::Screen& screen = platform::Screen::mainScreen();
    EXPECT_EQ(screen.view()->grab().toImage().pixelColor(onPage(300)), kPageColour);
    EXPECT_EQ(screen.snapshot(1).pixelColor(onPage(300)), kPageColour);
}

} // namespace webviewsheettest
