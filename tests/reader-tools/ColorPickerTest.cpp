// The custom colours section: the wheel read by taps and drags, the brightness slider, the
// segment between background and text colour, and what a pick stores and announces.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "reader-tools/ReaderCustomColorPicker.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ZMActionSheet.h"
#include "ui/ZMActionSheetSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace colorpickertest {

namespace {

// Hue and saturation run from 0 to 1, so this allows about a third of a degree of hue. It absorbs
// the rounding of touch points and of stored colour components.
constexpr double kTolerance = 1e-3;

// A section on a key window, as the sheet shows it, and the reader theme notifications it
// causes. The shared hub's theme goes back to 1 at the end.
class ColorPickerTest : public ::testing::Test {
protected:
    // The theme is set and the section built before the observer is added, so posts from the
    // preparation are not counted in themePosts.
    void SetUp() override {
        ReaderManager::sharedManager().setIsReadingEpub(false);
        ReaderManager::sharedManager().setReaderTheme(1);
        makeSection();
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(ReaderManager::kReaderThemeChangedNotification), nullptr,
            [this](const platform::Notification&) { ++themePosts; }, &guard);
    }
    void TearDown() override {
        // The observer's lambda holds this fixture, so it is removed before the theme is reset and
        // before the fixture goes away.
        platform::NotificationCenter::defaultCenter().removeObserver(&guard);
        window.reset();
        ReaderManager::sharedManager().setReaderTheme(1);
        // One test switches to the tablet profile, which would otherwise stay in force for later
        // tests.
        platform::DeviceProfile::resetCurrent();
    }

    // Can be called again within a test, to get a section built from the current device profile
    // and stored colours. The old window is replaced, so pointers to the old section or its parts
    // must not be kept across a call.
    void makeSection() {
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        // The height is passed as 0 because the section sets its own; the layout test checks the
        // result.
        section = new ReaderCustomColorPicker(QRectF(0, 120, window->bounds().width(), 0));
        window->addSubview(section);
        window->layoutIfNeeded();
        // An injector works on one window, so it is renewed together with the window.
        injector = platform::EventInjector(window.get());
    }

    HSVColorMapView* map() const { return section->colorPicker()->mapView(); }
    BrightnessSlider* slider() const { return section->colorPicker()->bSlider(); }
    double radius() const { return map()->mapLayer()->bounds().width() / 2; }
    // The wheel's centre, in window coordinates.
    QPointF centre() const {
        // The layer's frame is in the map's coordinates, and a null target view means the
        // window's, which the injector expects.
        return map()->convertPointToView(map()->mapLayer()->frame().center(), nullptr);
    }
    // The point at `angle` (counter-clockwise from 3 o'clock) and `share` of the radius.
    QPointF onWheel(double angle, double share) const {
        // Screen y grows downwards, so the sine is negated to make angles run counter-clockwise.
        // With a radius of 100, an angle of pi/2 and a share of 0.5 give (0, -50), a point above
        // the centre.
        const double r = radius() * share;
        return centre() + QPointF(std::cos(angle) * r, -std::sin(angle) * r);
    }
    // The cross's place relative to the wheel's centre, y upwards.
    QPointF cursorFromCentre() const {
        // The cross is placed within the wheel's own layer, whose centre is (radius, radius). With
        // a radius of 100, a cross at (100, 50) becomes (0, 50), straight up.
        const QPointF at = map()->cursorLayer()->center();
        return {at.x() - radius(), radius() - at.y()};
    }
    void drag(const QPointF& pick) {
        // The picked point lies 16 points up and left of the finger.
        const QPointF offset(HSVColorMapView::kDragOffset, HSVColorMapView::kDragOffset);
        // Adding the offset here lets a test name the same point for a drag as for a tap.
        injector.drag(centre(), pick + offset);
    }

    std::unique_ptr<platform::Window> window;
    // A plain pointer to a view in the window's tree, replaced whenever the window is.
    ReaderCustomColorPicker* section = nullptr;
    platform::EventInjector injector;
    // Serves as the observer's identity, by which TearDown removes it.
    QObject guard;
    int themePosts = 0;
};

// The sizes are derived from the picture's width, so the expectations use it too and hold for a
// picture of another size. The constants are the phone's, until the profile changes at the end.
TEST_F(ColorPickerTest, TheSectionIsLaidOutFromTheWheelPicture) {
    const QSizeF wheel = HSVColorMapView::colorMap().size();
    ASSERT_FALSE(wheel.isEmpty()) << "the wheel picture is in the package";
    const qreal w = window->bounds().width();
    // 16 points are added on each side of the wheel.
    EXPECT_EQ(HSVColorMapView::appreciateSize(), QSizeF(wheel.width() + 32, wheel.width() + 32));
    // The map, the slider's 44 and a gap of 8, less 16 of the map's lower margin, which comes to
    // the picture's width plus 68.
    EXPECT_EQ(HSVColorPicker::appreciateHeight(), wheel.width() + 32 + 44 + 8 - 16);
    EXPECT_EQ(ReaderCustomColorPicker::height(), HSVColorPicker::appreciateHeight() + 44 + 8 - 16);
    EXPECT_EQ(section->frame(), QRectF(0, 120, w, ReaderCustomColorPicker::height()));
    // The top is 44 + 8 - 16 = 36, so the picker reaches 8 points under the segment. That strip is
    // part of the map's blank margin.
    EXPECT_EQ(section->colorPicker()->frame(),
              QRectF(0, 36, w, HSVColorPicker::appreciateHeight()));
    EXPECT_EQ(section->segment()->frame(), QRectF(0, 0, w, 44));
    // The items take 240 points in the middle: on a window 375 wide they start at 67.5.
    EXPECT_EQ(section->segment()->itemsRect(), QRectF(w / 2 - 120, 0, 240, 44));
    EXPECT_EQ(section->segment()->selectedIndex(), 0);
    EXPECT_EQ(section->backgroundColor(), QColor(252, 252, 252));
    const QSizeF size = HSVColorMapView::appreciateSize();
    EXPECT_EQ(map()->frame(), QRectF((w - size.width()) / 2, 0, size.width(), size.height()));
    EXPECT_EQ(map()->mapLayer()->frame(), QRectF(QPointF(16, 16), wheel));
    const qreal h = HSVColorPicker::appreciateHeight();
    EXPECT_EQ(slider()->frame(), QRectF(32, h - 44, w - 64, 44));
    EXPECT_EQ(slider()->colorLayer()->bounds().height(), 8);
    EXPECT_EQ(slider()->colorLayer()->center(), slider()->bounds().center());
    const QList<qreal> stops = slider()->colorLayer()->locations();
    ASSERT_EQ(stops.size(), 2);
    // The two stops lie at equal distances from the ends, whatever that distance is, as 0.1 and
    // 0.9 would.
    EXPECT_NEAR(stops[0] + stops[1], 1, 1e-9);

    platform::DeviceProfile::setCurrent(QStringLiteral("tablet"));
    // The existing section was laid out for the phone, so a new one is needed to see the tablet's
    // gap of 16 in place of 8.
    makeSection();
    EXPECT_EQ(HSVColorPicker::appreciateHeight(), wheel.width() + 32 + 44 + 16 - 16);
    EXPECT_EQ(ReaderCustomColorPicker::height(), HSVColorPicker::appreciateHeight() + 44 + 16 - 16);
    EXPECT_EQ(section->colorPicker()->frame().top(), 44);
}

// The map is square while the wheel is round, and it has a margin besides. A point 3 points from a
// corner is outside the wheel, so a tap there must change neither the colour, the cross nor the
// theme.
TEST_F(ColorPickerTest, ATapInACornerOfTheFramePicksNothing) {
    const HSVColor before = map()->hsv();
    const QPointF cross = map()->cursorLayer()->center();
    injector.tap(map()->convertPointToView(QPointF(3, 3), nullptr));
    injector.tap(map()->convertPointToView(map()->bounds().bottomRight() - QPointF(3, 3), nullptr));
    EXPECT_EQ(themePosts, 0);
    EXPECT_EQ(map()->hsv(), before);
    EXPECT_EQ(map()->cursorLayer()->center(), cross);
    EXPECT_EQ(ReaderManager::sharedManager().readerTheme(), 1);
}

// Hue is the angle divided by a full turn, and saturation is the distance divided by the radius:
// pi/3 on the rim gives hue 1/6 and saturation 1. Taps and drags go through the same table, so
// both must read a point alike.
TEST_F(ColorPickerTest, TapsAndDragsReadHueByAngleAndSaturationByDistance) {
    const struct {
        double angle;
        double share;
        double hue;
        double saturation;
    } cases[] = {
        {0, 0, 0, 0},                               // the white centre: atan2(0, 0)
        {std::numbers::pi / 2, 0.5, 0.25, 0.5},     // above
        {std::numbers::pi, 0.5, 0.5, 0.5},          // left
        {3 * std::numbers::pi / 2, 0.9, 0.75, 0.9}, // below
        {0, 0.6, 0, 0.6},                           // right: red
        {std::numbers::pi / 3, 1, 1.0 / 6, 1},      // on the rim
    };
    for (const bool dragging : {false, true}) {
        for (const auto& c : cases) {
            const QPointF pick = onWheel(c.angle, c.share);
            if (dragging) {
                drag(pick);
            } else {
                injector.tap(pick);
            }
            const HSVColor hsv = map()->hsv();
            EXPECT_NEAR(hsv.h, c.hue, kTolerance) << c.angle << " dragging " << dragging;
            EXPECT_NEAR(hsv.s, c.saturation, kTolerance) << c.angle << " dragging " << dragging;
            // A pick on the wheel leaves the brightness at its full value here, as the slider has
            // not been moved.
            EXPECT_EQ(hsv.v, 1);
            const QPointF cross = cursorFromCentre();
            // The cross has to stand on the picked point itself, without the distance kept from
            // the finger during a drag.
            EXPECT_NEAR(cross.x(), std::cos(c.angle) * c.share * radius(), 0.01);
            EXPECT_NEAR(cross.y(), std::sin(c.angle) * c.share * radius(), 0.01);
        }
    }
}

// The target lies at three times the radius, on the diagonal. Its angle still gives the hue,
// (pi/4) / (2 pi) = 0.125, while the saturation stops at 1.
TEST_F(ColorPickerTest, DraggingBeyondTheRimKeepsTheCrossOnTheRim) {
    const QPointF far = onWheel(std::numbers::pi / 4, 3);
    const QPointF offset(HSVColorMapView::kDragOffset, HSVColorMapView::kDragOffset);
    // The first point read is 4 points right of and above the centre, so the drag starts inside
    // the wheel and on the diagonal. The finger stays down until touchUp below.
    injector.drag(centre() + offset + QPointF(4, -4), far + offset, 300, 10, 1, false);
    EXPECT_NEAR(map()->hsv().h, 0.125, kTolerance);
    EXPECT_EQ(map()->hsv().s, 1);
    const QPointF cross = cursorFromCentre();
    EXPECT_NEAR(std::hypot(cross.x(), cross.y()), radius(), 0.01);
    // Equal x and y show that the point was pulled back along its own angle, not cut off
    // separately in each direction.
    EXPECT_NEAR(cross.x(), cross.y(), 0.01);
    // Lifting the finger far outside the wheel must keep the last pick.
    injector.touchUp(injector.lastTouchIds().front());
    EXPECT_EQ(map()->hsv().s, 1);
}

// Compares the drawn picture with the computed colour at four places, so that what the user sees
// under the cross is what is stored.
TEST_F(ColorPickerTest, ThePictureUnderTheCrossIsThePickedColour) {
    const platform::Image wheel = HSVColorMapView::colorMap();
    const QImage& pixels = wheel.qimage();
    for (const auto& [angle, share] : {std::pair{0.3, 0.7}, {2.0, 0.4}, {4.0, 0.95}, {5.5, 0.2}}) {
        injector.tap(onWheel(angle, share));
        // The cross is placed in points while the image is read in pixels, so its place is
        // multiplied by the picture's scale.
        const QPointF at = map()->cursorLayer()->center() * wheel.scale();
        const QColor drawn = pixels.pixelColor(int(at.x()), int(at.y()));
        const QColor picked = map()->hsv().color();
        // Allows about 8 steps of 255 per component, for sampling at a whole pixel.
        EXPECT_NEAR(drawn.redF(), picked.redF(), 0.03) << angle;
        EXPECT_NEAR(drawn.greenF(), picked.greenF(), 0.03) << angle;
        EXPECT_NEAR(drawn.blueF(), picked.blueF(), 0.03) << angle;
    }
}

// Black has no hue or saturation. If the wheel were set again from the stored colour, the cross
// would jump to the centre and the user's hue would be lost.
TEST_F(ColorPickerTest, TheThumbAtTheRightEndGivesBlackAndTheCrossStays) {
    injector.tap(onWheel(std::numbers::pi / 2, 0.8));
    const QPointF cross = map()->cursorLayer()->center();
    const HSVColor wheel = map()->hsv();
    const QList<QColor> track = slider()->colorLayer()->colors();
    ASSERT_EQ(track.size(), 2);
    // The track runs from the wheel's colour at full brightness to black, so its left end does not
    // darken with the thumb.
    EXPECT_EQ(track[0], (HSVColor{wheel.h, wheel.s, 1}.color()));
    // QColor's equality also compares the colour model, so a black made from HSV has to be
    // converted before it can equal the RGB one.
    EXPECT_EQ(track[1].toRgb(), QColor(Qt::black));

    const QRectF thumb = slider()->thumbRectForBounds(
        slider()->bounds(), slider()->trackRectForBounds(slider()->bounds()), slider()->value());
    const QPointF from = slider()->convertPointToView(thumb.center(), nullptr);
    // The drag is as long as the whole slider and so passes the end, where the value has to stop
    // at 1.
    injector.drag(from, from + QPointF(slider()->bounds().width(), 0));
    EXPECT_EQ(slider()->value(), 1);
    // Brightness is 1 minus the slider's value.
    EXPECT_EQ(slider()->brightness(), 0);
    EXPECT_EQ(ReaderManager::sharedManager().customBgColor()->toRgb(), QColor(Qt::black));
    EXPECT_EQ(section->colorPicker()->hsv().v, 0);
    EXPECT_EQ(map()->cursorLayer()->center(), cross);
    EXPECT_EQ(map()->hsv(), wheel);
    EXPECT_EQ(slider()->colorLayer()->colors(), track) << "the track keeps the hue";
}

// Switching the segment loads a stored colour into the wheel and the slider, which must not be
// taken for a pick. The pick that follows then has to change the text colour and leave the
// background alone.
TEST_F(ColorPickerTest, SwitchingToTheTextColourShowsItAndChangesNoTheme) {
    ReaderManager& hub = ReaderManager::sharedManager();
    const QColor text = QColor::fromHsvF(0.6f, 0.5f, 0.4f);
    hub.setCustomTextColor(text);
    hub.setReaderTheme(2);
    // The two calls above may have posted, so the count starts again here.
    themePosts = 0;
    injector.tapView(section->segment()->btnsArr().at(1));
    ASSERT_EQ(section->segment()->selectedIndex(), 1);
    EXPECT_EQ(themePosts, 0);
    EXPECT_EQ(hub.readerTheme(), 2);
    const HSVColor shown = section->colorPicker()->hsv();
    EXPECT_NEAR(shown.h, 0.6, kTolerance);
    EXPECT_NEAR(shown.s, 0.5, kTolerance);
    EXPECT_NEAR(shown.v, 0.4, kTolerance);
    // A brightness of 0.4 puts the thumb at 1 - 0.4 = 0.6.
    EXPECT_NEAR(slider()->value(), 0.6, kTolerance);
    EXPECT_EQ(map()->hsv(), shown);

    // Only a pick changes the theme, and now the text colour.
    const QColor background =
        hub.colorWithKey(ReaderManager::ReaderColorKeyBackground, ReaderManager::kCustomTheme);
    injector.tap(onWheel(std::numbers::pi, 0.5));
    EXPECT_EQ(hub.readerTheme(), ReaderManager::kCustomTheme);
    EXPECT_NEAR(HSVColor::fromColor(*hub.customTextColor()).h, 0.5, kTolerance);
    EXPECT_NEAR(HSVColor::fromColor(*hub.customTextColor()).v, 0.4, kTolerance)
        << "the brightness stays the slider's";
    // The background is asked for under the custom theme both times, because theme 2 was in force
    // at the first reading and would give another colour.
    EXPECT_EQ(
        hub.colorWithKey(ReaderManager::ReaderColorKeyBackground, ReaderManager::kCustomTheme),
        background);
}

// A pick first selects the custom theme and then stores the colour, and both steps can post. The
// later taps separate the two: the theme posts even if it was in force already, the colour posts
// on a change.
TEST_F(ColorPickerTest, APickStoresTheColourAsHueSaturationBrightnessAndPostsTwice) {
    injector.tap(onWheel(std::numbers::pi / 2, 0.5));
    EXPECT_EQ(themePosts, 2) << "the theme, then the colour";
    ReaderManager& hub = ReaderManager::sharedManager();
    EXPECT_EQ(hub.readerTheme(), ReaderManager::kCustomTheme);
    const QColor stored = *hub.customBgColor();
    EXPECT_EQ(stored, section->colorPicker()->hsv().color());
    const HSVColor hsv = HSVColor::fromColor(stored);
    const QString text = platform::UserDefaults::standard().stringForKey(
        QString::fromLatin1(ReaderManager::kCustomBGColorKey));
    // Three numbers with six decimals in braces. Hue 0.25, saturation 0.5 and brightness 1 are
    // stored as {0.250000,0.500000,1.000000}.
    EXPECT_EQ(text, QString::asprintf("{%f,%f,%f}", hsv.h, hsv.s, hsv.v));

    // The custom theme already in force still announces itself; the same colour does not.
    themePosts = 0;
    injector.tap(onWheel(std::numbers::pi / 2, 0.5));
    // The same point gives the same colour, so the one post left is the theme's.
    EXPECT_EQ(themePosts, 1);
    themePosts = 0;
    // The same hue at half the saturation is a different colour and posts both again.
    injector.tap(onWheel(std::numbers::pi / 2, 0.25));
    EXPECT_EQ(themePosts, 2);
}

// A grey has no hue, so the wheel must fall back to hue 0 at its white centre and leave the grey's
// lightness to the slider. Black and white are the two ends of that range.
TEST_F(ColorPickerTest, AGreyStoredColourPutsTheCrossAtTheCentre) {
    const struct {
        QColor grey;
        double value;
    } cases[] = {
        {QColor(128, 128, 128), 128 / 255.0}, {QColor(Qt::black), 0}, {QColor(Qt::white), 1}};
    for (const auto& c : cases) {
        // The colour is stored before the section is built, because a new section starts from the
        // stored background colour.
        ReaderManager::sharedManager().setCustomBGColor(c.grey);
        makeSection();
        EXPECT_EQ(map()->hsv().h, 0) << c.grey.name().toStdString();
        EXPECT_EQ(map()->hsv().s, 0) << c.grey.name().toStdString();
        EXPECT_EQ(cursorFromCentre(), QPointF(0, 0)) << c.grey.name().toStdString();
        EXPECT_NEAR(slider()->brightness(), c.value, kTolerance) << c.grey.name().toStdString();
    }
}

// The sheet brings touch handling of its own, which could take a drag or treat a tap as a reason
// to close. The section has to receive both, and the sheet must remain open.
TEST_F(ColorPickerTest, InTheReadersSheetTapsAndDragsStillPick) {
    // Replaces the window from SetUp along with its section, so the new section is placed by the
    // sheet and not at a fixed frame.
    window = std::make_unique<platform::Window>();
    window->makeKeyAndVisible();
    section = new ReaderCustomColorPicker(
        QRectF(0, 0, ReaderCustomColorPicker::widthInView(window.get()), 0));
    ZMActionSheet* sheet =
        ZMActionSheet::actionSheetWithSections({ZMActionSheetSection::withView(section)});
    sheet->showInView(window.get(), false);
    window->layoutIfNeeded();
    // Made after layout and for the new window; the old injector belongs to the one just replaced.
    injector = platform::EventInjector(window.get());

    drag(onWheel(std::numbers::pi, 0.5));
    EXPECT_NEAR(map()->hsv().h, 0.5, kTolerance);
    EXPECT_NEAR(map()->hsv().s, 0.5, kTolerance);
    injector.tap(onWheel(std::numbers::pi / 2, 0.25));
    EXPECT_NEAR(map()->hsv().h, 0.25, kTolerance);
    EXPECT_EQ(ReaderManager::sharedManager().readerTheme(), ReaderManager::kCustomTheme);
    EXPECT_TRUE(sheet->isVisible());
}

// Covers the ends of the ranges, where conversions go wrong most easily: greys, black, a full turn
// of hue and values out of range.
TEST(HSVColorTest, ConversionsKeepHueSaturationAndBrightness) {
    EXPECT_EQ(HSVColor::fromColor(QColor(90, 90, 90)).h, 0) << "a grey reads hue 0, not -1";
    EXPECT_EQ(HSVColor::fromColor(Qt::red), (HSVColor{0, 1, 1}));
    EXPECT_EQ((HSVColor{0, 0, 1}.color().toRgb()), QColor(Qt::white));
    // At brightness 0 hue and saturation no longer matter.
    EXPECT_EQ((HSVColor{0.5, 1, 0}.color().toRgb()), QColor(Qt::black));
    EXPECT_EQ((HSVColor{1, 1, 1}.color().toRgb()), QColor(Qt::red)) << "a full turn is red again";
    // Two thirds of a turn is 240 degrees, which is blue.
    EXPECT_EQ((HSVColor{2.0 / 3, 1, 1}.color().toRgb()), QColor(Qt::blue));
    // QColor gives an invalid colour for components out of range, so a saturation of 1.5 and a
    // brightness of -1 have to be brought into range first.
    EXPECT_TRUE((HSVColor{0.3, 1.5, -1}.color()).isValid());
}

} // namespace

} // namespace colorpickertest
