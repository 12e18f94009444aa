// The brightness section: the slider and the "use the system brightness" row against the
// settings hub, the screen's in-app dimming and the app's life cycle; and the plain overlay.

#include "controller/bookshelf/read/BaseReadBookVC.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "reader-tools/BrightnessSection.h"
#include "reader-tools/BrightnessView.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace brightnesstest {

namespace {

// Puts a BrightnessSection on a key window and checks that its switch and slider, the screen's
// brightness and the values in the shared ReaderManager agree after touches and life cycle events.
// A case describes its start in a BrightnessState, which show() writes to the hub and the screen
// before it builds the section. Input then goes through the event injector, and the test clock
// runs the work that was put off, such as the steps of a fade. Hub and screen are shared by all
// cases, so TearDown has to put them back.
const QString kStoredKey = QString::fromLatin1(ReaderManager::kReaderScreenBrightnessKey);

platform::Screen& screen() {
    return platform::Screen::mainScreen();
}

// What the shared hub and the screen hold about brightness, set for one case and put back
// as a first start has them at the end.
struct BrightnessState {
    bool followSystem = true;
    // Empty means that the key is absent from the hub's settings, which is different from a stored
    // 0.
    std::optional<double> readerBrightness; // stored by the reading screen
    // Kept apart from the screen's value, so a case can start with the screen at the reader's 0.3
    // while 0.8 is remembered for the system.
    double savedSystem = 1;
    double screen = 1;

    void apply() const {
        ReaderManager& hub = ReaderManager::sharedManager();
        hub.setUseSystemBrightness(followSystem);
        if (readerBrightness) {
            hub.settings().insert(kStoredKey, *readerBrightness);
        } else {
            // A value left by an earlier case would otherwise be taken for the reader's own
            // choice.
            hub.settings().remove(kStoredKey);
        }
        hub.setSavedSystemBrightness(savedSystem);
        platform::Screen::mainScreen().setBrightness(screen);
    }
};

// The window owns the section once it is added, so the section pointer is valid only as long as
// that window or, in one case, the view taken out of it.
class BrightnessSectionTest : public ::testing::Test {
protected:
    // Some cases send the app to the background, so each one starts by making it active.
    void SetUp() override { platform::EventInjector::becomeActive(); }
    void TearDown() override {
        // The order matters: the section goes first, so it cannot react to the reset, then the
        // waiting work runs out. A fade step still waiting after apply() would move the screen's
        // brightness again in the next case.
        window.reset();
        testsupport::testClock().runDue();
        BrightnessState().apply();
        // The theme, the epub flag and the device profile are not part of BrightnessState, so they
        // are put back separately.
        ReaderManager::sharedManager().setReaderTheme(1);
        ReaderManager::sharedManager().setIsReadingEpub(false);
        platform::EventInjector::becomeActive();
        platform::DeviceProfile::resetCurrent();
    }

    // The section on a key window, as the settings sheet shows it, in the hub's state then.
    void show(const BrightnessState& state) {
        // The state has to be in place before the section is built and added, because the controls
        // take their first values from it.
        state.apply();
        // A second call in the same test destroys the earlier window along with its section; the
        // section pointer and the injector are renewed below.
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        const qreal height = platform::DeviceProfile::current().isPad()
                                 ? BrightnessSection::kPadHeight
                                 : BrightnessSection::kPhoneHeight;
        section = new BrightnessSection(QRectF(0, 300, window->bounds().width(), height));
        window->addSubview(section);
        // Touches are aimed at view positions, so the layout must be done before a test asks for
        // one.
        window->layoutIfNeeded();
        injector = platform::EventInjector(window.get());
    }
    platform::Switch* rowSwitch() const { return section->systemBrightnesscell()->swBtn(); }
    // Works out the thumb's place from the slider's own track and current value, then converts it
    // to the window coordinates that the injector is given. Ask again after the value changes,
    // since the thumb moves with it.
    QPointF thumbCentre() const {
        VNSlider* slider = section->slider();
        const QRectF thumb = slider->thumbRectForBounds(
            slider->bounds(), slider->trackRectForBounds(slider->bounds()), slider->value());
        return slider->convertPointToView(thumb.center(), nullptr);
    }

    std::unique_ptr<platform::Window> window;
    BrightnessSection* section = nullptr;
    platform::EventInjector injector;
};

TEST_F(BrightnessSectionTest, AtFirstStartTheSectionFollowsTheSystem) {
    {
        // A hub of its own, because show() sets the flag on the shared one explicitly.
        ReaderManager fresh;
        EXPECT_TRUE(fresh.useSystemBrightness()) << "never set: the system's brightness";
    }
    // The reader's 0.2 differs from the system's 0.7, so the slider's value shows which of the two
    // it took.
    show({.followSystem = true, .readerBrightness = 0.2, .savedSystem = 0.7, .screen = 0.7});
    EXPECT_TRUE(rowSwitch()->isOn());
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.7f);
    EXPECT_EQ(section->systemBrightnesscell()->textLabel()->text(), QStringLiteral("使用系统亮度"));
    EXPECT_EQ(section->systemBrightnesscell()->reuseIdentifier(),
              QStringLiteral("systemBrightnesscell"));
    EXPECT_EQ(section->drawLineOption(),
              ReaderBaseView::DrawLineTop | ReaderBaseView::DrawLineBottom);
    EXPECT_EQ(section->slider()->minimumValue(), 0);
    EXPECT_EQ(section->slider()->maximumValue(), 1);
    EXPECT_TRUE(section->slider()->isContinuous());
}

TEST_F(BrightnessSectionTest, ThePartsSitByTheSectionsHalves) {
    // Expected measures per device: the section's height, the distance of the icon centres from
    // the sides, and the side margins of the slider and of the line.
    const struct {
        const char* device;
        qreal height;
        qreal icon;
        qreal slider;
        qreal line;
    } cases[] = {{"phone", 88, 28, 56, 16}, {"tablet", 96, 36, 64, 24}};
    for (const auto& c : cases) {
        // The profile comes before show(), which picks the section's height from it.
        platform::DeviceProfile::setCurrent(QString::fromLatin1(c.device));
        show({});
        const qreal w = section->bounds().width();
        const qreal h = c.height;
        EXPECT_EQ(section->bounds().height(), h) << c.device;
        // On the phone the height of 88 gives halves of 44, so the icons are centred at y = 22; on
        // the tablet 96 gives 48 and 24.
        EXPECT_EQ(section->minBn()->center(), QPointF(c.icon, h / 4)) << c.device;
        EXPECT_EQ(section->maxBn()->center(), QPointF(w - c.icon, h / 4)) << c.device;
        EXPECT_FALSE(section->minBn()->image().isNull()) << c.device;
        EXPECT_FALSE(section->maxBn()->image().isNull()) << c.device;
        EXPECT_EQ(section->slider()->frame(), QRectF(c.slider, 0, w - 2 * c.slider, h / 2));
        EXPECT_EQ(section->systemBrightnesscell()->frame(), QRectF(0, h / 2, w, h / 2));
        // The line is 0.5 thick and straddles the middle: on the phone it runs from 43.75 to
        // 44.25.
        EXPECT_EQ(section->horizontalLine()->frame(),
                  QRectF(c.line, h / 2 - 0.25, w - 2 * c.line, 0.5));
    }
}

TEST_F(BrightnessSectionTest, TheSectionTakesTheReaderThemeColours) {
    ReaderManager& hub = ReaderManager::sharedManager();
    show({});
    // These compare with whatever the hub returns for each key, so they check the pairing of part
    // and colour and not the colours themselves.
    EXPECT_EQ(section->backgroundColor(),
              hub.colorWithKey(ReaderManager::ReaderColorKeyBackground));
    EXPECT_EQ(section->horizontalLine()->backgroundColor(),
              hub.colorWithKey(ReaderManager::ReaderColorKeySeparator));
    EXPECT_EQ(section->systemBrightnesscell()->textLabel()->textColor(),
              hub.colorWithKey(ReaderManager::ReaderColorKeyText));
    EXPECT_EQ(section->slider()->minimumTrackTintColor(),
              hub.colorWithKey(ReaderManager::ReaderColorKeyAccent));

    // The section is not built again after this change, so the one on screen has to recolour
    // itself.
    hub.setIsReadingEpub(true);
    hub.setReaderTheme(ReaderManager::kNightTheme);
    testsupport::processEvents();
    // Fixed colours this time: asking the hub again would not show that the night colours are the
    // ones expected.
    EXPECT_EQ(section->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(section->systemBrightnesscell()->textLabel()->textColor(), QColor(105, 105, 105));
}

TEST_F(BrightnessSectionTest, ADragTurnsTheSwitchOffAtTheFirstMovement) {
    show({.followSystem = true, .savedSystem = 0.7, .screen = 0.7});
    // The reading screen's handler on the same event, as the settings sheet wires it.
    BaseReadBookVC reader;
    // Both the section and this handler are now on the slider's event, so the hub and screen
    // values checked at the end are the outcome of the two together.
    section->slider()->addTarget(&reader, &BaseReadBookVC::updateBrightness,
                                 platform::Control::ValueChanged);

    // A value set in code is no drag.
    section->slider()->sendActionsForControlEvents(platform::Control::ValueChanged);
    ASSERT_TRUE(rowSwitch()->isOn());
    // The event sent above also reached the reader's handler. Setting the flag again makes sure
    // that the false expected below comes from the drag.
    ReaderManager::sharedManager().setUseSystemBrightness(true);

    const QPointF from = thumbCentre();
    const int finger = injector.touchDown(from);
    // The switch has to go off while the finger is still down, so it is checked before the longer
    // move and the release.
    injector.touchMove(finger, from - QPointF(12, 0));
    EXPECT_FALSE(rowSwitch()->isOn());
    // Measured from the starting point, not from the last move; going left makes the value smaller
    // than the initial 0.7.
    injector.touchMove(finger, from - QPointF(100, 0));
    injector.touchUp(finger);
    EXPECT_FALSE(rowSwitch()->isOn());

    ReaderManager& hub = ReaderManager::sharedManager();
    EXPECT_FALSE(hub.useSystemBrightness()) << "the reading screen stopped following the system";
    const float value = section->slider()->value();
    EXPECT_LT(value, 0.7f);
    // The slider holds a float and the others doubles, so they are narrowed before comparing.
    // Screen, stored setting and currentBrightness() must all match the slider.
    EXPECT_FLOAT_EQ(float(screen().brightness()), value);
    EXPECT_FLOAT_EQ(float(hub.settings().value(kStoredKey).toDouble()), value);
    EXPECT_FLOAT_EQ(float(ReaderManager::currentBrightness()), value);
}

TEST_F(BrightnessSectionTest, SwitchingOnRestoresTheSystemBrightnessAtOnce) {
    // The screen starts at the reader's 0.3 with 0.8 saved for the system, so a jump to 0.8 can
    // only come from the saved value.
    show({.followSystem = false, .readerBrightness = 0.3, .savedSystem = 0.8, .screen = 0.3});
    ASSERT_FALSE(rowSwitch()->isOn());
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.3f);

    injector.tapView(rowSwitch());
    ASSERT_TRUE(rowSwitch()->isOn());
    EXPECT_TRUE(ReaderManager::sharedManager().useSystemBrightness());
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.8) << "no fade";
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.8f);
    // Running the waiting work shows that no delayed step moves the brightness away afterwards.
    testsupport::testClock().runDue();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.8);
}

TEST_F(BrightnessSectionTest, SwitchingOffFadesToTheReadersBrightness) {
    show({.followSystem = true, .readerBrightness = 0.3, .savedSystem = 0.9, .screen = 0.9});
    int changes = 0;
    QObject guard;
    // The guard ends the connection when the test body returns. TearDown sets the brightness
    // again, and by then the counter the lambda refers to is gone.
    QObject::connect(&screen(), &platform::Screen::brightnessChanged, &guard, [&] { ++changes; });

    const int finger = injector.touchDown(
        rowSwitch()->convertPointToView(rowSwitch()->bounds().center(), nullptr));
    injector.touchUp(finger);
    ASSERT_FALSE(rowSwitch()->isOn());
    EXPECT_FALSE(ReaderManager::sharedManager().useSystemBrightness());
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.3f) << "the slider shows where the fade goes";
    EXPECT_EQ(changes, 1) << "one step now, the rest on later turns of the event loop";
    // The way from 0.9 to 0.3 is 0.6, which in about 60 steps makes 0.01 each, so after the first
    // step the screen is near 0.89.
    EXPECT_GT(screen().brightness(), 0.85);

    testsupport::testClock().runDue();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.3);
    // The count has one step of leeway either way, while the final brightness above has to be met
    // exactly.
    EXPECT_GE(changes, 59);
    EXPECT_LE(changes, 61);
}

TEST_F(BrightnessSectionTest, SwitchingBackOnDuringTheFadeStopsIt) {
    show({.followSystem = true, .readerBrightness = 0.3, .savedSystem = 0.9, .screen = 0.9});
    const QPointF middle = rowSwitch()->convertPointToView(rowSwitch()->bounds().center(), nullptr);
    injector.touchUp(injector.touchDown(middle));
    ASSERT_FALSE(rowSwitch()->isOn());
    // Runs what is due now without moving the time on, so the second tap arrives after the fade
    // has begun and before the clock has run it out.
    testsupport::testClock().advance(0);
    injector.touchUp(injector.touchDown(middle));
    ASSERT_TRUE(rowSwitch()->isOn());
    // Checked once before and once after the clock runs: the first shows the immediate return to
    // 0.9, the second that the fade is really cancelled.
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.9);
    testsupport::testClock().runDue();
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.9) << "no step of the fade after it";
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.9f);
}

TEST_F(BrightnessSectionTest, ASwitchOutsideAWindowOnlyStoresTheChoice) {
    show({.followSystem = true, .readerBrightness = 0.3, .savedSystem = 0.9, .screen = 0.9});
    // Ownership passes to the test, which keeps the section alive and its pointer valid while it
    // is in no window.
    std::unique_ptr<platform::View> kept = section->takeFromSuperview();
    rowSwitch()->setOn(false);
    // No touch can reach a view outside a window, so the event that a tap would cause is sent by
    // hand.
    rowSwitch()->sendActionsForControlEvents(platform::Control::ValueChanged);
    EXPECT_FALSE(ReaderManager::sharedManager().useSystemBrightness());
    testsupport::testClock().runDue();
    // A fade would have ended at the reader's 0.3, so 0.9 shows that none was started.
    EXPECT_DOUBLE_EQ(screen().brightness(), 0.9);

    // Shown again, the row and the slider read the hub afresh.
    rowSwitch()->setOn(true);
    // The window takes the section back. The row was just set to on while the hub says off, so
    // finding it off proves that it was read again.
    window->addSubview(kept.release());
    EXPECT_FALSE(rowSwitch()->isOn());
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.3f);
}

TEST_F(BrightnessSectionTest, ComingBackToTheForegroundMovesTheSlider) {
    show({.followSystem = false, .readerBrightness = 0.4, .savedSystem = 0.9, .screen = 0.4});
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.4f);
    platform::EventInjector::resignActive();
    platform::EventInjector::enterBackground();
    // Changed while the app is in the background, so the slider can only pick up 0.65 on the way
    // back.
    ReaderManager::sharedManager().settings().insert(kStoredKey, 0.65);
    platform::EventInjector::enterForeground();
    platform::EventInjector::becomeActive();
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.65f);

    // Following the system, the slider shows the screen's brightness as the app comes back.
    ReaderManager::sharedManager().setUseSystemBrightness(true);
    platform::EventInjector::resignActive();
    // Stands for a change made outside the app while it is inactive; the stored 0.65 must be
    // ignored now that the system is followed.
    platform::EventInjector::setBrightness(0.25);
    platform::EventInjector::becomeActive();
    EXPECT_FLOAT_EQ(section->slider()->value(), 0.25f);

    const QString active = QString::fromLatin1(platform::Application::kDidBecomeActiveNotification);
    // Other objects may observe the same notification, so the test looks for a drop of one and not
    // for zero.
    const int observers = platform::NotificationCenter::defaultCenter().observerCount(active);
    // Deleted directly while its window lives on, so the section has to remove its own observer.
    delete section;
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(active), observers - 1);
    // One more round with the section gone: an observer left behind would be called here on a
    // destroyed object.
    platform::EventInjector::resignActive();
    platform::EventInjector::becomeActive();
}

// Needs no fixture, since the view is checked by itself, without a window or the hub.
TEST(BrightnessViewTest, ABlackOverlayThatLetsTouchesThrough) {
    BrightnessView plain(QRectF(0, 0, 10, 10));
    EXPECT_EQ(plain.backgroundColor(), QColor(Qt::black));
    EXPECT_FALSE(plain.isUserInteractionEnabled());
    EXPECT_EQ(plain.minBrightness(), 0);
    EXPECT_EQ(plain.brightness(), 0);

    // The second argument sets only the lower bound; the brightness is set separately, here to
    // 0.6, which lies above the bound of 0.2.
    BrightnessView dimmer(QRectF(0, 0, 10, 10), 0.2f);
    EXPECT_FLOAT_EQ(dimmer.minBrightness(), 0.2f);
    dimmer.setBrightness(0.6f);
    EXPECT_FLOAT_EQ(dimmer.brightness(), 0.6f);
    EXPECT_EQ(dimmer.alpha(), 1) << "the numbers do not dim the view";
    EXPECT_FALSE(dimmer.isUserInteractionEnabled());
}

} // namespace

} // namespace brightnesstest
