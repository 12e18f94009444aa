// The account's web pages on the real web engine draw as soon as they have loaded, wherever they
// show: the verification page of a risky login and the password-recovery page, pushed on a
// phone and in the form sheet a tablet presents them in. What counts is what a person sees: the
// window as it shows on the screen (the page's widget over the scene) and a picture of it.

#include "src/account/AccountNotifications.h"
#include "src/account/JointCheckUserViewController.h"
#include "src/account/ResetPwdViewController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXWebView.h"
#include "src/util/QEBConstants.h"

#include "tests/account/AccountWebTestSupport.h"
#include "tests/support/TestIsolation.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Screen.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace webpagesdrawtest {

namespace {

using accountweb::kLoadWaitMs;

const bool registered = testsupport::addProcessReset([] { UserManager::resetSharedUserManager(); });

// Dark pixels (the page's text) inside `area` of `image`.
int darkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() < 110 && colour.green() < 110 && colour.blue() < 110) {
                ++dark;
            }
        }
    }
    return dark;
}

// Whether, within the guard, the page's text shows where the web view lies: on the screen as
// the window shows it and in a picture of the scene.
bool pageShows(platform::WebView* webView) {
    return testsupport::waitUntil(
        [&] {
            platform::Screen& screen = platform::Screen::mainScreen();
            const QRect area =
                webView->convertRectToView(webView->bounds(), nullptr).toAlignedRect();
            return darkPixels(screen.view()->grab().toImage(), area) > 40 &&
                   darkPixels(screen.snapshot(1), area) > 40;
        },
        kLoadWaitMs);
}

// Runs animations and queued work on the test clock for a while.
void settleClock() {
    for (int step = 0; step < 30; ++step) {
        testsupport::processEvents();
        platform::EventInjector::advance(20);
    }
    testsupport::processEvents();
}

class WebPagesDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::Screen::mainScreen().show();
    }
    void TearDown() override { QEBConstants::forgetDeviceType(); }

    testsupport::StoreServer server_;
};

// Where the page shows: pushed on the stage's navigation, presented in a sheet of its own over
// the login screen's sheet (a tablet's pushed-out login), or pushed inside the login screen's
// sheet while the dialog that asked for it goes.
enum class Place { Pushed, OwnSheet, InLoginSheet };

struct PageCase {
    const char* name;
    const char* device;
    Place place;
    bool verification;
};

class WebPagesDrawCases : public WebPagesDraw, public ::testing::WithParamInterface<PageCase> {};

void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(WebPagesDrawCases, ThePageDrawsOnceLoaded) {
    const PageCase& c = GetParam();
    const platform::DeviceProfile::Override device(QString::fromLatin1(c.device));
    QEBConstants::forgetDeviceType();
    QString address;
    if (c.verification) {
        QVUserModel risky;
        risky.setUserName(QStringLiteral("riskyuser"));
        risky.setPassword(QStringLiteral("risky-1234"));
        address = accountweb::riskyLogin(risky).pageAddress;
        ASSERT_FALSE(address.isEmpty());
    }
    accountweb::Stage stage;
    platform::ViewController* screen = nullptr;
    std::function<RXWebView*()> webView;
    if (c.verification) {
        QVUserModel risky;
        risky.setUserName(QStringLiteral("riskyuser"));
        auto* check =
            new JointCheckUserViewController(platform::TableView::Style::Plain, risky, address);
        check->setTitle(QString::fromUtf8(JointCheckUserViewController::kRiskTitle));
        webView = [check = QPointer<JointCheckUserViewController>(check)] {
            return check ? check->webView() : nullptr;
        };
        screen = check;
    } else {
        auto* recovery = new ResetPwdViewController();
        webView = [recovery = QPointer<ResetPwdViewController>(recovery)] {
            return recovery ? recovery->webView() : nullptr;
        };
        screen = recovery;
    }
    if (c.place == Place::Pushed) {
        stage.push(screen);
    } else {
        // As a tablet shows the account's screens: the login screen in a sheet, animated.
        auto* login = new PortraitNavigationController(new platform::ViewController());
        login->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        stage.top()->presentViewController(login, true);
        settleClock();
        // The login asks before it opens the page; the page comes as the dialog goes.
        QVOptionalToastView* dialog = QVBaseToastView::toastViewOptionWithTitle(
            QStringLiteral("需要验证"), static_cast<QVOptionalToastViewDelegate*>(nullptr),
            QStringLiteral("取消"), QStringLiteral("确定"));
        dialog->show();
        settleClock();
        dialog->dismiss(true);
        if (c.place == Place::OwnSheet) {
            auto* sheet = new PortraitNavigationController(screen);
            sheet->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            login->presentViewController(sheet, true);
        } else {
            login->pushViewController(screen, true);
        }
    }
    settleClock();
    ASSERT_NE(webView(), nullptr);
    // The page view stays hidden until its first load has ended.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !webView()->isLoading() && !webView()->title().isEmpty() &&
                   !webView()->isHidden();
        },
        kLoadWaitMs));
    EXPECT_TRUE(pageShows(webView()));
    if (c.place != Place::Pushed) {
        stage.top()->dismissViewControllerAnimated(false);
        settleClock();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebPagesDrawCases,
    ::testing::Values(
        PageCase{"verificationPushedOnAPhone", "phone", Place::Pushed, true},
        PageCase{"verificationInATabletSheet", "tablet", Place::OwnSheet, true},
        PageCase{"verificationInTheTabletLoginSheet", "tablet", Place::InLoginSheet, true},
        PageCase{"recoveryPushedOnAPhone", "phone", Place::Pushed, false},
        PageCase{"recoveryPushedOnATablet", "tablet", Place::Pushed, false},
        PageCase{"recoveryInTheTabletLoginSheet", "tablet", Place::InLoginSheet, false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace webpagesdrawtest
