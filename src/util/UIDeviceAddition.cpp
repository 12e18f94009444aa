/*
 * Collects device facts from the platform's device profile, Qt's interface list and sysconf, and
 * shapes them into the texts and lists that callers send. Reading and shaping are separate steps:
 * IP() passes systemInterfaces() to interfaceList(), physicalMemory() passes physicalMemoryBytes()
 * to memoryText(), and machineName() goes from machine() through machineTypeOf() to
 * machineNameOf(). The shaping steps depend only on their arguments and the constant tables. The
 * class keeps no state of its own, so its methods can be called in any order.
 */
#include "src/util/UIDeviceAddition.h"

#include "src/util/BundleInfo.h"
#include "src/util/DES.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/PrintfFormat.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QVariantMap>
#include <QtCore/QtDebug>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <unistd.h>

#include <array>

namespace {

constexpr char kResolutionFormat[] = "%d*%d";
constexpr char kMemoryFormat[] = "%lldMB";
constexpr char kInterfaceNameKey[] = "if_name";
constexpr char kIpAddressKey[] = "ip_address";
constexpr char kHardwareAddressKey[] = "hw_address";
constexpr char kNoEn0[] = "Error: if_nametoindex error";
constexpr char kMemoryReadFailed[] = "getting physical memory";
// The DES key of the hardware-address identifier is a setting; this is its default.
constexpr char kMacIdentifierKeySetting[] = "MACIdentifierDESKey";
constexpr char kMacIdentifierDefaultKey[] = "a quiet lantern hums below";
constexpr quint32 kLoopback = 0x7F000001;

// One row of the machine table. Two texts may share a code, as "iPhone3,1" and "iPhone3,2" both
// have 5, so a code does not lead back to a single text.
struct Machine {
    const char* machine;
    int type;
};

// Machine texts and their codes; the names follow by code.
constexpr std::array<Machine, 42> kMachines{{
    {"i386", 1},       {"iPhone1,1", 2},  {"iPhone1,2", 3},  {"iPhone2,1", 4},  {"iPhone3,1", 5},
    {"iPhone3,2", 5},  {"iPhone3,3", 6},  {"iPhone4,1", 7},  {"iPhone5,1", 8},  {"iPhone5,2", 9},
    {"iPhone5,3", 10}, {"iPhone5,4", 11}, {"iPhone6,1", 12}, {"iPhone6,2", 13}, {"iPhone7,1", 14},
    {"iPhone7,2", 15}, {"iPhone8,1", 16}, {"iPhone8,2", 17}, {"iPod1,1", 18},   {"iPod2,1", 19},
    {"iPod3,1", 20},   {"iPod4,1", 21},   {"iPod5,1", 22},   {"iPad1,1", 23},   {"iPad1,2", 24},
    {"iPad2,1", 25},   {"iPad2,4", 26},   {"iPad2,3", 27},   {"iPad2,2", 28},   {"iPad2,5", 29},
    {"iPad2,6", 30},   {"iPad2,7", 31},   {"iPad3,1", 32},   {"iPad3,2", 33},   {"iPad3,3", 34},
    {"iPad3,4", 35},   {"iPad3,5", 36},   {"iPad3,6", 37},   {"iPad4,1", 38},   {"iPad4,2", 39},
    {"iPad4,4", 40},   {"iPad4,5", 41},
}};

// Indexed directly by the code in kMachines, with the empty text at 0 for an unknown machine. A
// new machine needs its name at exactly the position of its code: "iPhone7,2" has code 15, and
// element 15 is "iPhone 6".
constexpr std::array<const char*, 42> kMachineNames{{
    "",
    "Simulator",
    "iPhone",
    "iPhone 3G",
    "iPhone 3GS",
    "iPhone 4",
    "iPhone 4 CDMA",
    "iPhone 4S",
    "iPhone 5",
    "iPhone 5 CDMA GSM",
    "iPhone 5 C",
    "iPhone 5C CDMA GSM",
    "iPhone 5S",
    "iPhone 5S CDMA GSM",
    "iPhone 6 Plus",
    "iPhone 6",
    "iPhone 6s",
    "iPhone 6s Plus",
    "iPod Touch 1",
    "iPod Touch 2",
    "iPod Touch 3",
    "iPod Touch 4",
    "iPod Touch 5",
    "iPad",
    "iPad 3G",
    "iPad2 WiFi",
    "iPad2",
    "iPad 2 CDMA",
    "iPad2 3G",
    "iPad Mini WIFI",
    "iPad Mini",
    "iPad Mini WIFI CDMA",
    "iPad3 WiFi",
    "iPad3 3G",
    "iPad 3",
    "iPad4 WiFi",
    "iPad 4",
    "iPad 4 GSM CDMA",
    "iPad Air WIFI",
    "iPad Air CELLULAR",
    "iPad Mini 2G WIFI",
    "iPad Mini 2G CELLULAR",
}};

// An interface while interfaceList() assembles it: the first pass sets the name and address, the
// second fills in the hardware address.
struct Slot {
    QString name;
    quint32 ipv4 = 0;
    QString hardwareAddress;
};

// Gives one entry per IPv4 address, so an interface with two addresses appears twice in a row and
// one with only IPv6 addresses does not appear. Interfaces that are down are kept and marked, as
// interfaceList() does the filtering.
std::vector<UIDeviceAddition::InterfaceAddress> systemInterfaces() {
    std::vector<UIDeviceAddition::InterfaceAddress> entries;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const bool up = interface.flags().testFlag(QNetworkInterface::IsUp);
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            entries.push_back({interface.name(), up, entry.ip().toIPv4Address(),
                               interface.hardwareAddress().toUpper()});
        }
    }
    return entries;
}

} // namespace

QString UIDeviceAddition::deviceUDID() {
    return DeviceIdentifierHelper::value();
}

QString UIDeviceAddition::openUDID() {
    return DeviceIdentifierHelper::sharedValue();
}

std::optional<QString> UIDeviceAddition::macUDID() {
    return desUniqueGlobalDeviceIdentifier();
}

std::optional<QString> UIDeviceAddition::desUniqueGlobalDeviceIdentifier() {
    const auto mac = MACAddress();
    // MACAddress() answers nothing on this platform, so the method ends here before the key is
    // read.
    if (!mac) {
        return std::nullopt;
    }
    QString key = platform::UserDefaults::standard().stringForKey(
        QString::fromLatin1(kMacIdentifierKeySetting));
    // An empty setting counts as not set and gives way to the default key.
    if (key.isEmpty()) {
        key = QString::fromLatin1(kMacIdentifierDefaultKey);
    }
    const auto cipher = DES::doEncryptWithString(*mac, key);
    return cipher ? std::optional<QString>(QString::fromUtf8(*cipher)) : std::nullopt;
}

QString UIDeviceAddition::machineName() {
    const int type = machineType();
    // Code 0 means that the table does not know the machine; its name would be empty, so the
    // profile's model text stands in.
    return type == 0 ? deviceModel() : machineNameOf(type);
}

QString UIDeviceAddition::deviceName() {
    return platform::DeviceProfile::current().deviceName();
}

QString UIDeviceAddition::deviceModel() {
    return platform::DeviceProfile::current().model();
}

QString UIDeviceAddition::clientVersion() {
    return BundleInfo::shortVersion();
}

QString UIDeviceAddition::OSVersion() {
    return platform::DeviceProfile::current().systemVersion();
}

int UIDeviceAddition::screenScale() {
    // The cast drops a fraction, so a scale of 1.5 counts as 1 here and in resolution().
    return int(platform::DeviceProfile::current().scale());
}

QString UIDeviceAddition::resolution() {
    const platform::DeviceProfile profile = platform::DeviceProfile::current();
    const QSizeF bounds = profile.screenSize();
    const qint64 scale = screenScale();
    // Each side is cut to a whole number before it is multiplied: bounds 375 wide and 667 high at
    // scale 2 give "1334*750".
    return PrintfFormat::format(kResolutionFormat,
                                {qint64(bounds.height()) * scale, qint64(bounds.width()) * scale});
}

QVariantList UIDeviceAddition::IP() {
    return interfaceList(systemInterfaces());
}

std::optional<QString> UIDeviceAddition::MACAddress() {
    qWarning().noquote() << kNoEn0;
    return std::nullopt;
}

std::optional<QString> UIDeviceAddition::physicalMemory() {
    return memoryText(physicalMemoryBytes());
}

QString UIDeviceAddition::machine() {
    return platform::DeviceProfile::current().machine();
}

int UIDeviceAddition::machineType() {
    return machineTypeOf(machine());
}

// Works in three passes: pick the interfaces and their addresses, attach hardware addresses by
// name, then build the dictionaries. The order of the entries is kept in the result.
QVariantList UIDeviceAddition::interfaceList(const std::vector<InterfaceAddress>& entries) {
    // The first address of each interface that is up, as the interface configuration lists
    // them; aliases ("eth0:1") count as their interface.
    std::vector<Slot> slots;
    QString previousName;
    for (const InterfaceAddress& entry : entries) {
        // The limit counts loopback as well, because that slot is removed only in the last pass.
        if (int(slots.size()) >= kMaxInterfaces) {
            break;
        }
        const QString name = entry.name.section(u':', 0, 0);
        // Only the name just before is compared, so the entries of one interface must stand next
        // to each other to count as one.
        if (name == previousName) {
            continue;
        }
        // Remembered before the checks below: when the first entry of an interface is down or has
        // no address, the entries that directly follow under the same name are passed over too.
        previousName = name;
        if (!entry.isUp || entry.ipv4 == 0) {
            continue;
        }
        slots.push_back({name, entry.ipv4, QString()});
    }
    // Runs over all the entries again, including those skipped above, so an alias or a later entry
    // can supply the hardware address. The first one that is not empty stays.
    for (const InterfaceAddress& entry : entries) {
        if (entry.hardwareAddress.isEmpty()) {
            continue;
        }
        const QString name = entry.name.section(u':', 0, 0);
        for (Slot& slot : slots) {
            if (slot.name == name && slot.hardwareAddress.isEmpty()) {
                slot.hardwareAddress = entry.hardwareAddress;
                break;
            }
        }
    }
    QVariantList list;
    for (const Slot& slot : slots) {
        // Left out only now, so loopback has taken part in both earlier passes.
        if (slot.ipv4 == kLoopback) {
            continue;
        }
        QVariantMap interface;
        if (!slot.name.isEmpty()) {
            interface.insert(QString::fromLatin1(kInterfaceNameKey), slot.name);
        }
        interface.insert(QString::fromLatin1(kIpAddressKey), QHostAddress(slot.ipv4).toString());
        if (!slot.hardwareAddress.isEmpty()) {
            interface.insert(QString::fromLatin1(kHardwareAddressKey), slot.hardwareAddress);
        }
        list.append(interface);
    }
    return list;
}

// The match is exact and case-sensitive, so a newer model that is not in the table gives 0 even if
// its family is listed.
int UIDeviceAddition::machineTypeOf(const QString& machine) {
    for (const Machine& entry : kMachines) {
        if (machine == QLatin1StringView(entry.machine)) {
            return entry.type;
        }
    }
    return 0;
}

QString UIDeviceAddition::machineNameOf(int machineType) {
    // Keeps the index inside the array; a code outside the table gives a null text.
    if (machineType <= 0 || machineType >= int(kMachineNames.size())) {
        return QString();
    }
    return QString::fromLatin1(kMachineNames[size_t(machineType)]);
}

std::optional<QString> UIDeviceAddition::memoryText(qint64 bytes) {
    if (bytes == 0) {
        return std::nullopt;
    }
    // Whole division drops the rest: 1572864 bytes give "1MB", and anything from 1 to 1048575
    // gives "0MB", not nothing.
    return PrintfFormat::format(kMemoryFormat, {bytes / 1048576});
}

qint64 UIDeviceAddition::physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 when it cannot tell a value. The 0 returned here is what memoryText()
    // turns into nothing.
    if (pages <= 0 || pageSize <= 0) {
        qWarning().noquote() << kMemoryReadFailed;
        return 0;
    }
    // Both factors are widened first, so the product does not overflow where long has 32 bits.
    return qint64(pages) * qint64(pageSize);
}
