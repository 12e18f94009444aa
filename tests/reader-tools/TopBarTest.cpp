// The reader's top bar in a window as a reading screen uses it: the buttons it shows, where
// they sit in each device and orientation, taps reaching the owner's actions, and the buy
// button's colour through night mode and an edition switch.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "tests/ui/ReaderThemeSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ReaderBaseView.h"
#include "ui/VNThemeObj.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace topbartest {

namespace {

using Key = ReaderManager::ReaderColorKey;
using platform::Application;
using platform::EventInjector;
using readertheme::chrome;

// Turns the status bar for the test's lifetime.
class Turned {
public:
    // The member initializer reads the current orientation before the body changes it, so before_
    // holds the value to go back to.
    explicit Turned(Application::Orientation orientation)
        : before_(Application::shared().statusBarOrientation()) {
        Application::shared().setStatusBarOrientation(orientation);
    }
    // The orientation is shared by the whole process. Restoring it here ends the turn at the
    // closing brace, even when a failed assertion leaves the test early.
    ~Turned() { Application::shared().setStatusBarOrientation(before_); }

private:
    Application::Orientation before_;
};

// A bar across the top of a themed reading view in a key window.
class TopBar : public readertheme::ReaderThemeTest {
protected:
    // The base fixture is set up first, and the window and page are built after it, with the
    // reader already in its EPUB state.
    void SetUp() override {
        ReaderThemeTest::SetUp();
        ReaderManager::sharedManager().setIsReadingEpub(true);
        EventInjector::advance(1000);
        window = uitest::keyWindow();
        page = new ReaderBaseView(window->bounds());
        window->addSubview(page);
    }
    // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        window.reset();
        ReaderThemeTest::TearDown();
    }

    // The bar starts at the page's origin, and the page fills the window from its own, so bar
    // coordinates can be used directly as tap points.
    ReaderNavigationBar* addBar(qreal width, qreal height) {
        auto* bar = new ReaderNavigationBar(QRectF(0, 0, width, height));
        page->addSubview(bar);
        return bar;
    }

    // Counts the taps `control` sends to its owner.
    static void count(platform::Control* control, int* taps) {
        // The action keeps the raw pointer, so the counter must still exist at the last tap the
        // control receives.
        control->addAction([taps](platform::Control*, platform::Event*) { ++*taps; },
                           platform::Control::TouchUpInside);
    }

    // Takes a point in window coordinates. Pending layout is run first, so that the tap meets the
    // buttons at their current frames, and the injector's clock then moves on before the next tap.
    void tapAt(const QPointF& point) {
        window->layoutIfNeeded();
        EventInjector(window.get()).tap(point);
        EventInjector::advance(500);
    }

    std::unique_ptr<platform::Window> window;
    ReaderBaseView* page = nullptr;
};

// Only two button accessors are called before layout, so the bar may show those two controls and
// no others.
TEST_F(TopBar, AnOwnerAskingForBackAndBookmarkGetsOnlyThose) {
    ReaderNavigationBar* bar = addBar(375, 64);
    int backs = 0;
    int marks = 0;
    count(bar->backBtn(), &backs);
    count(bar->bookMarkBtn(), &marks);
    bar->layoutIfNeeded();

    // Collects visible controls in subview order and passes over other views and hidden controls.
    // The vector comparison below therefore checks the order as well: back first, then bookmark.
    std::vector<platform::View*> shown;
    for (platform::View* view : bar->subviews()) {
        if (dynamic_cast<platform::Control*>(view) != nullptr && !view->isHidden()) {
            shown.push_back(view);
        }
    }
    EXPECT_EQ(shown,
              (std::vector<platform::View*>{bar->existingBackBtn(), bar->existingBookMarkBtn()}));

    // The centres of the two buttons: 8 + 40 / 2 = 28 for back, 375 - 8 - 40 / 2 = 347 for the
    // bookmark, and 27 + 30 / 2 = 42 down.
    tapAt(QPointF(28, 42));
    tapAt(QPointF(347, 42));
    // Where buy, read-aloud and search would sit: nothing answers.
    tapAt(QPointF(80, 42));
    // 307 is the middle of the place left of the bookmark (287 to 327), and 267 the middle of the
    // next one (247 to 287).
    tapAt(QPointF(307, 42));
    tapAt(QPointF(267, 42));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(marks, 1);
}

TEST_F(TopBar, SearchClosesUpToTheBookmarkWithoutReadAloud) {
    struct Case {
        const char* profile;
        qreal width;
        qreal height;
        bool audio;
        qreal searchX;
        qreal audioX;
        qreal y;
    };
    // Positions count from the right edge. On the phone the bookmark starts at 375 - 8 - 40 = 327,
    // the next button at 287 and the one after at 247. On the tablet the margin is 4 and the width
    // 48, which gives 716, 668 and 620. For y, a button 30 high is centred in a 44-point row at
    // the bottom: (44 - 30) / 2 + (64 - 44) = 27, or 7 when the bar is 44 high.
    const Case cases[] = {
        {"phone", 375, 64, false, 287, 0, 27},
        {"phone", 375, 64, true, 247, 287, 27},
        {"tablet", 768, 44, false, 668, 0, 7},
        {"tablet", 768, 44, true, 620, 668, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.audio ? " with read-aloud" : ""));
        // Declared before the bar, so the bar is built, laid out and deleted under this profile.
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        // The window and page take the width of the case, so that a tap near the bar's right end
        // still falls inside them.
        window->setFrame(QRectF(0, 0, c.width, 600));
        page->setFrame(window->bounds());
        ReaderNavigationBar* bar = addBar(c.width, c.height);
        const qreal side = c.width == 768 ? 48 : 40;
        bar->backBtn();
        bar->buyBtn(); // the left side does not move the right one
        bar->bookMarkBtn();
        if (c.audio) {
            bar->audioBtn();
        }
        int searches = 0;
        count(bar->searchBtn(), &searches);
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->existingSearchBtn()->frame(), QRectF(c.searchX, c.y, side, 30));
        if (c.audio) {
            EXPECT_EQ(bar->existingAudioBtn()->frame(), QRectF(c.audioX, c.y, side, 30));
            // The edges must meet without a gap: on the phone, read-aloud ends at 287 + 40 = 327,
            // where the bookmark starts.
            EXPECT_DOUBLE_EQ(bar->existingAudioBtn()->frame().right(),
                             bar->existingBookMarkBtn()->frame().left());
        } else {
            EXPECT_DOUBLE_EQ(bar->existingSearchBtn()->frame().right(),
                             bar->existingBookMarkBtn()->frame().left());
        }
        // The button's centre is converted out of its own coordinates, because tapAt expects a
        // window point.
        tapAt(bar->existingSearchBtn()->convertPointToView(
            bar->existingSearchBtn()->bounds().center(), nullptr));
        EXPECT_EQ(searches, 1);
        // The next case adds its own bar to the same page, and this one's action points at a
        // counter that ends with the loop pass.
        delete bar;
    }
}

TEST_F(TopBar, TurningAPhoneMovesTheButtonsIntoTheLowerRow) {
    ReaderNavigationBar* bar = addBar(375, 64);
    bar->backBtn();
    bar->buyBtn();
    bar->bookMarkBtn();
    bar->searchBtn();
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->existingBackBtn()->frame(), QRectF(8, 27, 40, 30));
    {
        // The block limits the turn: the orientation is upright again at its closing brace, while
        // the bar keeps the frame set inside.
        const Turned landscape(Application::Orientation::LandscapeRight);
        // The screen turns the bar's owner, which makes the bar 52 high.
        bar->setFrame(QRectF(0, 0, 667, 52));
        bar->layoutIfNeeded();
        // A 32-point row at the bottom: (32 - 30) / 2 + (52 - 32).
        EXPECT_EQ(bar->existingBackBtn()->frame(), QRectF(8, 21, 40, 30));
        // Buy starts 8 after the back button: 8 + 40 + 8 = 56. From the right, the bookmark is at
        // 667 - 8 - 40 = 619 and search at 619 - 40 = 579.
        EXPECT_EQ(bar->existingBuyBtn()->frame(), QRectF(56, 21, 48, 30));
        EXPECT_EQ(bar->existingBookMarkBtn()->frame(), QRectF(619, 21, 40, 30));
        EXPECT_EQ(bar->existingSearchBtn()->frame(), QRectF(579, 21, 40, 30));
    }
    // Back upright, the frame left as it was: the row is 44 again at once.
    bar->layoutIfNeeded();
    // The 44-point row now sits at the bottom of a bar 52 high: (44 - 30) / 2 + (52 - 44) = 15.
    // The bookmark's x stays 619 because the width is still 667.
    EXPECT_EQ(bar->existingBackBtn()->frame(), QRectF(8, 15, 40, 30));
    EXPECT_EQ(bar->existingBookMarkBtn()->frame(), QRectF(619, 15, 40, 30));

    // Upside down counts as portrait; the landscape row would put the buttons at 21 again.
    const Turned upsideDown(Application::Orientation::PortraitUpsideDown);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->existingBackBtn()->frame(), QRectF(8, 15, 40, 30)) << "still upright";
}

TEST_F(TopBar, ATabletKeepsItsRowWhenTurned) {
    const platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    ReaderNavigationBar* bar = addBar(1024, 44);
    bar->backBtn();
    bar->bookMarkBtn();
    const Turned landscape(Application::Orientation::LandscapeLeft);
    bar->layoutIfNeeded();
    // The row stays 44 high: (44 - 30) / 2 = 7. The phone's 32-point landscape row would give 1 +
    // 12 = 13 in this bar.
    EXPECT_EQ(bar->existingBackBtn()->frame(), QRectF(4, 7, 48, 30));
    EXPECT_EQ(bar->existingBookMarkBtn()->frame(), QRectF(972, 7, 48, 30));
}

TEST_F(TopBar, TheBuyButtonKeepsTheEditionColourThroughNightAndSwitches) {
    ReaderNavigationBar* bar = addBar(375, 64);
    // The owner's bindings, as the reading screen makes them.
    page->changeableObjs()->push_back(
        VNThemeObj::target(bar->backBtn(), &VNSimpleBtn::setTintColor, Key::ReaderColorKeyText));
    // The cast gives the target the class that setBackgroundColor belongs to.
    page->changeableObjs()->push_back(VNThemeObj::target(static_cast<platform::View*>(bar),
                                                         &platform::View::setBackgroundColor,
                                                         Key::ReaderColorKeyBackground));
    RoundCornerButton* buy = bar->buyBtn();
    int buys = 0;
    count(buy, &buys);
    // Read before any theme or edition change, so later checks compare with the colour the test
    // started from.
    const QColor personal = QEBConstants::themeMainColor();
    EXPECT_EQ(buy->tintColor(), personal);

    ReaderManager::sharedManager().setReaderTheme(ReaderManager::kNightTheme);
    // Shows that the night theme did reach the bar; without this, an unchanged buy colour would
    // prove little.
    EXPECT_EQ(bar->backgroundColor(), chrome(Key::ReaderColorKeyBackground)) << "night applied";
    EXPECT_EQ(buy->tintColor(), personal);
    {
        // The edition is switched only inside this block. The colour must follow at once, stay
        // through a theme change, and return after the closing brace.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(buy->tintColor(), uitest::kEnterpriseColor) << "switched while at night";
        ReaderManager::sharedManager().setReaderTheme(1);
        EXPECT_EQ(buy->tintColor(), uitest::kEnterpriseColor);
        // Tapped while the edition is switched: the action added earlier must still be the one
        // that answers, exactly once.
        tapAt(buy->convertPointToView(buy->bounds().center(), nullptr));
    }
    EXPECT_EQ(buy->tintColor(), personal);
    EXPECT_EQ(buys, 1);
}

} // namespace

} // namespace topbartest
