/*
 * Checks the device queries in two ways: pure functions get literal inputs, such as machine
 * strings, byte counts and interface lists, while queries that read the running device are called
 * under a scoped device profile or compared with the helper they should agree with. The machine
 * table is tested as a chain, from machine string to type number to name. Tests that need a
 * profile or a bundle folder set it up before the query, since the answer comes from that outside
 * state.
 */
#include "src/util/UIDeviceAddition.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/SystemInfoManager.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/PropertyList.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <gtest/gtest.h>

namespace uideviceadditiontest {

namespace {

using Entry = UIDeviceAddition::InterfaceAddress;

// Packs four octets with the first in the top byte, so ip(192, 168, 1, 20) is 0xC0A80114. The
// casts come before the shifts because 192 << 24 does not fit in a signed 32-bit int.
constexpr quint32 ip(int a, int b, int c, int d) {
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

// Builds the map expected for one interface. Without a hardware address the hw_address key is left
// out rather than set to an empty text, and since maps are compared whole, the code under test
// must leave it out too.
QVariantMap interface(const char* name, const char* address, const char* hardware = nullptr) {
    QVariantMap map{{QStringLiteral("if_name"), QString::fromLatin1(name)},
                    {QStringLiteral("ip_address"), QString::fromLatin1(address)}};
    if (hardware) {
        map.insert(QStringLiteral("hw_address"), QString::fromLatin1(hardware));
    }
    return map;
}

} // namespace

TEST(UIDeviceAddition, DeviceFactsPerProfile) {
    const struct {
        const char* profile;
        const char* resolution;
        int scale;
        const char* machineName;
        const char* model;
        const char* osVersion;
    } cases[] = {
        {"phone", "1334*750", 2, "iPhone 6", "iPhone", "12.0"},
        {"phone-small", "960*640", 2, "iPhone 4S", "iPhone", "9.3.5"},
        {"phone-large", "2208*1242", 3, "iPhone 6 Plus", "iPhone", "12.0"},
        {"tablet", "2048*1536", 2, "iPad Air WIFI", "iPad", "12.0"},
        // A machine outside the table is named by its model.
        {"tablet-large", "2732*2048", 2, "iPad", "iPad", "12.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // Lives for one pass of the loop, so it is destroyed before the next row installs its own
        // profile.
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        EXPECT_EQ(UIDeviceAddition::resolution(), QString::fromLatin1(c.resolution));
        EXPECT_EQ(UIDeviceAddition::screenScale(), c.scale);
        EXPECT_EQ(UIDeviceAddition::machineName(), QString::fromLatin1(c.machineName));
        EXPECT_EQ(UIDeviceAddition::deviceModel(), QString::fromLatin1(c.model));
        EXPECT_EQ(UIDeviceAddition::OSVersion(), QString::fromLatin1(c.osVersion));
        EXPECT_EQ(UIDeviceAddition::deviceName(), platform::DeviceProfile::current().deviceName());
    }
}

TEST(UIDeviceAddition, MachineTable) {
    const struct {
        const char* machine;
        int type;
        const char* name;
    } cases[] = {
        {"i386", 1, "Simulator"},
        {"iPhone3,1", 5, "iPhone 4"},
        {"iPhone3,2", 5, "iPhone 4"},
        {"iPhone7,2", 15, "iPhone 6"},
        {"iPod5,1", 22, "iPod Touch 5"},
        {"iPad2,4", 26, "iPad2"},
        {"iPad2,2", 28, "iPad2 3G"},
        {"iPad4,5", 41, "iPad Mini 2G CELLULAR"},
        {"iPhone9,1", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        // Machines can share a type, as iPhone3,1 and iPhone3,2 both give 5, and the name is then
        // looked up from the type alone. A machine outside the table gives type 0, whose name is
        // empty; the fallback to the model belongs to machineName(), not to this lookup.
        EXPECT_EQ(UIDeviceAddition::machineTypeOf(QString::fromLatin1(c.machine)), c.type);
        EXPECT_EQ(UIDeviceAddition::machineNameOf(c.type), QString::fromLatin1(c.name));
    }
    const platform::DeviceProfile::Override device(QStringLiteral("phone"));
    EXPECT_EQ(UIDeviceAddition::machine(), QStringLiteral("iPhone7,2"));
    EXPECT_EQ(UIDeviceAddition::machineType(), 15);
}

TEST(UIDeviceAddition, InterfaceList) {
    const struct {
        const char* name;
        std::vector<Entry> entries;
        QVariantList expected;
    } cases[] = {
        {"loopback only", {{"lo", true, ip(127, 0, 0, 1), {}}}, {}},
        {"nothing", {}, {}},
        {"two interfaces",
         {{"lo", true, ip(127, 0, 0, 1), {}},
          {"en0", true, ip(192, 168, 1, 20), "A4:5E:60:00:11:22"},
          {"pdp_ip0", true, ip(10, 0, 0, 7), {}}},
         {interface("en0", "192.168.1.20", "A4:5E:60:00:11:22"), interface("pdp_ip0", "10.0.0.7")}},
        {"first address of an interface, aliases included",
         {{"eth0", true, ip(10, 1, 1, 1), "00:11:22:33:44:55"},
          {"eth0:1", true, ip(10, 1, 1, 2), "00:11:22:33:44:55"}},
         {interface("eth0", "10.1.1.1", "00:11:22:33:44:55")}},
        {"interfaces that are down",
         {{"wlan0", false, ip(10, 2, 2, 2), {}}, {"eth1", true, ip(10, 3, 3, 3), {}}},
         {interface("eth1", "10.3.3.3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected lists follow the order of the entries and leave out loopback and interfaces
        // that are down. An alias counts as its base interface: eth0:1 is dropped because eth0 has
        // already given 10.1.1.1.
        EXPECT_EQ(UIDeviceAddition::interfaceList(c.entries), c.expected);
    }

    std::vector<Entry> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back({QStringLiteral("if%1").arg(i), true, ip(10, 0, 1, i + 1), {}});
    }
    EXPECT_EQ(UIDeviceAddition::interfaceList(many).size(), UIDeviceAddition::kMaxInterfaces);

    // The system's list is the same on every call.
    EXPECT_EQ(UIDeviceAddition::IP(), UIDeviceAddition::IP());
    EXPECT_EQ(SystemInfoManager::sharedManager().deviceAddresses(), UIDeviceAddition::IP());
}

TEST(UIDeviceAddition, MemoryText) {
    // A count of zero gives no text at all. Otherwise the unit is 1024 * 1024 bytes: 3 << 30 bytes
    // make 3 * 1024 = 3072 of them, and need the LL suffix because the value overflows a 32-bit
    // int. The remainder is dropped, so five bytes over one megabyte still read 1MB.
    EXPECT_FALSE(UIDeviceAddition::memoryText(0));
    EXPECT_EQ(UIDeviceAddition::memoryText(3LL << 30), QStringLiteral("3072MB"));
    EXPECT_EQ(UIDeviceAddition::memoryText((1LL << 20) + 5), QStringLiteral("1MB"));
    const auto memory = UIDeviceAddition::physicalMemory();
    // Stops the test if there is no value, since the next line dereferences it.
    ASSERT_TRUE(memory);
    EXPECT_TRUE(memory->endsWith(QStringLiteral("MB")));
    EXPECT_EQ(SystemInfoManager::sharedManager().devicePhysicalMemory(), memory);
    EXPECT_FALSE(SystemInfoManager::sharedManager().deviceMachineArchitecture().isEmpty());
}

// With no hardware address to read, the address and both identifiers come back as no value, so a
// caller has to test the result before using it.
TEST(UIDeviceAddition, NoHardwareAddressOnTheDesktop) {
    EXPECT_FALSE(UIDeviceAddition::MACAddress());
    EXPECT_FALSE(UIDeviceAddition::desUniqueGlobalDeviceIdentifier());
    EXPECT_FALSE(UIDeviceAddition::macUDID());
}

TEST(UIDeviceAddition, IdentifiersAndVersion) {
    EXPECT_EQ(UIDeviceAddition::deviceUDID(), DeviceIdentifierHelper::value());
    EXPECT_EQ(UIDeviceAddition::openUDID(), DeviceIdentifierHelper::sharedValue());

    QTemporaryDir bundle;
    // The bundle folder is named through the environment, so the variable and the Info.plist must
    // both be in place before clientVersion() is asked.
    qputenv("ZOZURU_BUNDLE", bundle.path().toUtf8());
    ASSERT_TRUE(platform::PropertyList::writeFile(
        QVariantMap{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.1.0")}},
        bundle.filePath(QStringLiteral("Info.plist"))));
    EXPECT_EQ(UIDeviceAddition::clientVersion(), QStringLiteral("4.1.0"));
}

} // namespace uideviceadditiontest
