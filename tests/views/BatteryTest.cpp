// The battery gauge's level: the device profile's, else the power-supply class's first battery.

#include "platform/views/Battery.h"
#include "platform/core/DeviceProfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace platform {
namespace {

// ASSERT_TRUE returns from this helper alone, so the calling test runs on after a failed open. A
// null capacity leaves the file out altogether. Both files are flushed and closed as their QFile
// leaves scope, before the caller reads the folder.
void writeSupply(const QDir& root, const QString& name, const QByteArray& type,
                 const QByteArray& capacity) {
    root.mkpath(name);
    QFile typeFile(root.filePath(name + QStringLiteral("/type")));
    ASSERT_TRUE(typeFile.open(QIODevice::WriteOnly));
    typeFile.write(type + '\n');
    if (!capacity.isNull()) {
        QFile capacityFile(root.filePath(name + QStringLiteral("/capacity")));
        ASSERT_TRUE(capacityFile.open(QIODevice::WriteOnly));
        capacityFile.write(capacity + '\n');
    }
}

TEST(BatteryTest, ThePowerSupplyClassGivesTheFirstReadableBattery) {
    QTemporaryDir folder;
    const QDir root(folder.path());
    EXPECT_FALSE(Battery::levelFromPowerSupply(root.path()).has_value()) << "no supplies";
    // Supplies pile up in the folder from here on, so each later expectation also shows that the
    // earlier entries are passed over: BAT1 is reached past AC and BAT0.
    writeSupply(root, QStringLiteral("AC"), "Mains", "100");
    EXPECT_FALSE(Battery::levelFromPowerSupply(root.path()).has_value()) << "mains is no battery";
    writeSupply(root, QStringLiteral("BAT0"), "Battery", QByteArray());
    EXPECT_FALSE(Battery::levelFromPowerSupply(root.path()).has_value()) << "no capacity";
    writeSupply(root, QStringLiteral("BAT1"), "Battery", "57");
    // The file's whole percentage comes back as a fraction: 57 / 100 = 0.57.
    EXPECT_DOUBLE_EQ(*Battery::levelFromPowerSupply(root.path()), 0.57);
    EXPECT_FALSE(Battery::levelFromPowerSupply(root.filePath(QStringLiteral("missing"))));
}

TEST(BatteryTest, AProfileLevelWins) {
    DeviceProfile profile = DeviceProfile::current();
    profile.setBatteryLevel(0.3);
    // Named so that it lasts to the end of the test; an unnamed temporary would be gone before
    // level() is read.
    const DeviceProfile::Override use(profile);
    EXPECT_DOUBLE_EQ(Battery::level(), 0.3);
}

TEST(BatteryTest, TheLevelIsAFractionOrUnknown) {
    // No override is set, so the result depends on the machine: -1 for unknown, otherwise 0 to 1.
    const double level = Battery::level();
    EXPECT_TRUE(level == -1 || (level >= 0 && level <= 1)) << level;
}

} // namespace
} // namespace platform
