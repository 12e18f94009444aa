/*
 * Checks the simulated device: its screen, model and version data, and how one profile becomes the
 * current one. Profiles are values, so editing one changes a copy until it is handed back. The
 * current profile is process-wide state, chosen from an environment variable on first use and
 * replaced by name, by value or for the length of a scope. Names that match no profile lead to the
 * phone.
 */
#include "platform/core/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deviceprofiletest {

using platform::DeviceProfile;
using Idiom = platform::DeviceProfile::Idiom;
using Orientation = platform::DeviceProfile::Orientation;

// Pixels are points times scale: 375 x 667 at 2 gives 750 x 1334, and 414 x 736 at 3 gives 1242 x
// 2208.
TEST(DeviceProfile, BuiltInProfiles) {
    const struct {
        const char* name;
        Idiom idiom;
        QSizeF points;
        qreal scale;
        QSize pixels;
        const char* model;
        const char* machine;
        const char* version;
    } cases[] = {
        {"phone", Idiom::Phone, {375, 667}, 2, {750, 1334}, "iPhone", "iPhone7,2", "12.0"},
        {"phone-small", Idiom::Phone, {320, 480}, 2, {640, 960}, "iPhone", "iPhone4,1", "9.3.5"},
        {"phone-large", Idiom::Phone, {414, 736}, 3, {1242, 2208}, "iPhone", "iPhone7,1", "12.0"},
        {"tablet", Idiom::Pad, {768, 1024}, 2, {1536, 2048}, "iPad", "iPad4,1", "12.0"},
        {"tablet-large", Idiom::Pad, {1024, 1366}, 2, {2048, 2732}, "iPad", "iPad6,7", "12.0"},
    };
    // Ties the table to the list of names, so a profile added without a row here fails the test.
    ASSERT_EQ(DeviceProfile::names().size(), qsizetype(std::size(cases)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = DeviceProfile::named(c.name);
        // The optional is dereferenced below, so a missing profile has to end the test here.
        ASSERT_TRUE(profile.has_value());
        EXPECT_EQ(profile->name(), c.name);
        EXPECT_EQ(profile->idiom(), c.idiom);
        EXPECT_EQ(profile->isPad(), c.idiom == Idiom::Pad);
        EXPECT_EQ(profile->screenSize(), c.points);
        EXPECT_EQ(profile->scale(), c.scale);
        EXPECT_EQ(profile->nativePixelSize(), c.pixels);
        EXPECT_EQ(profile->statusBarHeight(), 20);
        EXPECT_EQ(profile->model(), c.model);
        EXPECT_EQ(profile->machine(), c.machine);
        EXPECT_EQ(profile->systemVersion(), c.version);
        EXPECT_EQ(profile->systemName(), "iOS");
        EXPECT_FALSE(profile->deviceName().isEmpty());
        EXPECT_EQ(profile->batteryLevel(), -1);
        EXPECT_EQ(profile->orientation(), Orientation::Portrait);
    }
    EXPECT_FALSE(DeviceProfile::named("watch").has_value());
    EXPECT_FALSE(DeviceProfile::named("").has_value());
}

// Unset, empty and unknown settings all select the phone. Names are case-sensitive, so Tablet
// counts as unknown.
TEST(DeviceProfile, CurrentFollowsTheDeviceSetting) {
    const struct {
        const char* setting;
        const char* expected;
    } cases[] = {
        {nullptr, "phone"},   {"", "phone"},
        {"tablet", "tablet"}, {"phone-large", "phone-large"},
        {"Tablet", "phone"},  {"toaster", "phone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        if (c.setting) {
            qputenv("ZOZURU_DEVICE", c.setting);
        } else {
            qunsetenv("ZOZURU_DEVICE");
        }
        // The choice is kept after the first read, so it has to be dropped for the new setting to
        // be looked at.
        DeviceProfile::resetCurrent();
        EXPECT_EQ(DeviceProfile::current().name(), c.expected);
    }
    // Read once: a later change of the setting alone does not switch the device.
    qputenv("ZOZURU_DEVICE", "tablet");
    // The last row left the phone selected, and without a reset the new value is not read.
    EXPECT_EQ(DeviceProfile::current().name(), "phone");
    // The environment belongs to the whole process, so the setting is removed for the tests that
    // follow.
    qunsetenv("ZOZURU_DEVICE");
}

// A failed call still has an effect: it returns false and selects the phone, and does not leave
// the earlier tablet-large in place.
TEST(DeviceProfile, SetCurrentByNameFallsBackToPhone) {
    EXPECT_TRUE(DeviceProfile::setCurrent(QStringLiteral("tablet-large")));
    EXPECT_EQ(DeviceProfile::current().name(), "tablet-large");
    EXPECT_FALSE(DeviceProfile::setCurrent(QStringLiteral("desktop")));
    EXPECT_EQ(DeviceProfile::current().name(), "phone");
}

TEST(DeviceProfile, OverrideRestoresThePreviousProfile) {
    // Starts from a profile other than the phone, so that restoring the previous one cannot be
    // confused with falling back to the default.
    DeviceProfile::setCurrent(QStringLiteral("phone-small"));
    {
        const DeviceProfile::Override tablet(QStringLiteral("tablet"));
        EXPECT_TRUE(DeviceProfile::current().isPad());
        {
            auto landscape = DeviceProfile::current();
            landscape.setOrientation(Orientation::LandscapeLeft);
            // Overrides nest: this one remembers the upright tablet, the outer one the small
            // phone, and leaving the scopes undoes them in reverse order.
            const DeviceProfile::Override turned(landscape);
            EXPECT_EQ(DeviceProfile::current().screenSize(), QSizeF(1024, 768));
        }
        EXPECT_EQ(DeviceProfile::current().screenSize(), QSizeF(768, 1024));
    }
    EXPECT_EQ(DeviceProfile::current().name(), "phone-small");
}

// Turning the device swaps the size in points and whatever is derived from it. The status bar
// keeps its height of 20 along the new top edge, so the application area is 375 x 647 upright and
// 667 x 355 on its side. The pixel size describes the panel and stays 750 x 1334.
TEST(DeviceProfile, OrientationSwapsTheScreenButNotThePixelMode) {
    const struct {
        Orientation orientation;
        bool landscape;
        QSizeF points;
    } cases[] = {
        {Orientation::Portrait, false, {375, 667}},
        {Orientation::PortraitUpsideDown, false, {375, 667}},
        {Orientation::LandscapeLeft, true, {667, 375}},
        {Orientation::LandscapeRight, true, {667, 375}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        auto profile = *DeviceProfile::named("phone");
        profile.setOrientation(c.orientation);
        EXPECT_EQ(profile.isLandscape(), c.landscape);
        EXPECT_EQ(profile.screenSize(), c.points);
        EXPECT_EQ(profile.screenBounds(), QRectF(QPointF(0, 0), c.points));
        EXPECT_EQ(profile.statusBarFrame(), QRectF(0, 0, c.points.width(), 20));
        EXPECT_EQ(profile.applicationFrame(),
                  QRectF(0, 20, c.points.width(), c.points.height() - 20));
        EXPECT_EQ(profile.nativePixelSize(), QSize(750, 1334));
    }
}

// Values above 1 are cut to 1, but anything below 0 becomes -1 and not 0, since -1 stands for an
// unknown level. NaN needs care because every ordered comparison with it is false, so a plain
// range check could let it through.
TEST(DeviceProfile, BatteryLevelIsClampedAndNegativeMeansUnknown) {
    const struct {
        qreal set;
        qreal read;
    } cases[] = {
        {0.5, 0.5},
        {0, 0},
        {1, 1},
        {1.7, 1},
        {-0.2, -1},
        {-1, -1},
        {std::numeric_limits<qreal>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        auto profile = DeviceProfile::current();
        profile.setBatteryLevel(c.set);
        EXPECT_EQ(profile.batteryLevel(), c.read);
    }
}

// Relies on the current profile starting with an unknown battery level. Editing the copy leaves
// that at -1 until the copy is set as current.
TEST(DeviceProfile, ChangesReachCurrentOnlyThroughSetCurrent) {
    auto profile = DeviceProfile::current();
    profile.setBatteryLevel(0.25);
    EXPECT_EQ(DeviceProfile::current().batteryLevel(), -1);
    DeviceProfile::setCurrent(profile);
    EXPECT_EQ(DeviceProfile::current().batteryLevel(), 0.25);
    EXPECT_EQ(DeviceProfile::current(), profile);
}

} // namespace deviceprofiletest
