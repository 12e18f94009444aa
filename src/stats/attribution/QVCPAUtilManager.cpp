/*
 * Collects device, system and app values and gives each as a short text, flag or number. Values
 * tied to main-thread objects come out of one mutex-guarded snapshot; the others are read afresh
 * at each call from the bundle's property list, sysfs, procfs, sysconf, statvfs or the network
 * interfaces, while two identifiers are kept in persistent stores. A system source that cannot be
 * read ends as zero or a fixed text, not as an error. The static helpers do the parsing and
 * formatting from their arguments alone. Snapshot getters give real values only after takeSnapshot
 * or setSnapshot has run.
 */
#include "src/stats/attribution/QVCPAUtilManager.h"

#include "src/util/UIDeviceAddition.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/crypto/Keychain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkInterface>

#include <set>
#include <utility>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr char kInfoFile[] = "Info.plist";
// Serves both as the fallback bundle identifier and as the switch that swaps the version keys in
// clientVersion and build, so a bundle without an identifier is handled as this app.
constexpr char kMakersShoppingApp[] = "com.qvmall.qvmobile";
// localIPOf accepts this interface even when no default route is known.
constexpr char kCellularInterface[] = "pdp_ip0";
constexpr char kCpuFolder[] = "/sys/devices/system/cpu";
// The Mach CPU type codes: a 64-bit flag over the family number.
constexpr qint64 kArch64 = 0x01000000;
// Without the flag these are the 32-bit types; with it x86 becomes 16777223 and ARM 16777228.
constexpr qint64 kCpuTypeX86 = 7;
constexpr qint64 kCpuTypeArm = 12;

QString text(const char* value) {
    return QString::fromLatin1(value);
}

// A missing key gives an empty text, which is what orDefault and appName test for.
QString infoText(const QVariantMap& info, const char* key) {
    return info.value(text(key)).toString();
}

QString orDefault(const QString& value, const char* fallback) {
    return value.isEmpty() ? text(fallback) : value;
}

// A whole number from the first line of a system file; nothing when it cannot be read.
std::optional<qint64> readNumber(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    // The whole trimmed line has to be a number: "12 kB" gives nothing, not 12.
    const qint64 value = file.readLine().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// cpufreq gives kilohertz; 0 when the file is missing.
qint64 cpuFrequencyHertz(const char* file) {
    const auto kilohertz =
        readNumber(QStringLiteral("%1/cpu0/cpufreq/%2").arg(text(kCpuFolder), text(file)));
    // A file holding 2400000 gives 2400000000, which gigahertz writes as "2.40GHz".
    return kilohertz.value_or(0) * 1000;
}

} // namespace

QVCPAUtilManager& QVCPAUtilManager::sharedManager() {
    // A function-local static is constructed exactly once, even when several threads make the
    // first call together.
    static QVCPAUtilManager manager;
    return manager;
}

void QVCPAUtilManager::takeSnapshot() {
    // The capture finishes before setSnapshot takes the mutex, so readers on other threads do not
    // wait while the values are gathered.
    setSnapshot(QVCPADeviceSnapshot::capture());
}

void QVCPAUtilManager::setSnapshot(const QVCPADeviceSnapshot& snapshot) {
    const std::lock_guard lock(mutex_);
    snapshot_ = snapshot;
}

QVCPADeviceSnapshot QVCPAUtilManager::snapshot() const {
    const std::lock_guard lock(mutex_);
    // The copy is made under the lock. A getter that needs several fields should take one copy and
    // not call this twice, or a new snapshot may come in between.
    return snapshot_;
}

QVariantMap QVCPAUtilManager::infoDictionary() const {
    // Nothing is cached: each call reads the file again. A result that is no map turns into an
    // empty one, so lookups in it find nothing.
    return platform::PropertyList::readFile(platform::Paths::bundleResource(text(kInfoFile)))
        .toMap();
}

QString QVCPAUtilManager::clientOf(const QString& machine, const QVariant& deviceFamily) {
    if (machine.contains(u"iPhone") || machine.contains(u"iPod")) {
        return QStringLiteral("apple");
    }
    if (machine.contains(u"iPad")) {
        QStringList families;
        for (const QVariant& family : deviceFamily.toList()) {
            families.append(family.toString());
        }
        // The family list decides whether an iPad runs the app as a tablet app. "iPad8,1" with
        // families 1 and 2 joins to "1-2" and gives "iPad"; with family 1 alone, or no list, it
        // gives "apple".
        return families.join(u'-').contains(u'2') ? QStringLiteral("iPad")
                                                  : QStringLiteral("apple");
    }
    // Names with none of the marks, an empty one included, end as "Unknown Device". The matching
    // is case-sensitive.
    return machine.contains(u"x86") ? QStringLiteral("Simulator")
                                    : QStringLiteral("Unknown Device");
}

QString QVCPAUtilManager::client() const {
    return clientOf(platform(), infoDictionary().value(QStringLiteral("UIDeviceFamily")));
}

QString QVCPAUtilManager::bundleIdentifier() const {
    return orDefault(infoText(infoDictionary(), "CFBundleIdentifier"), kMakersShoppingApp);
}

QString QVCPAUtilManager::clientVersion() const {
    const QVariantMap info = infoDictionary();
    // This app takes CFBundleVersion here and the short version in build; every other app has it
    // the other way round. A change to one method has to be matched in the other.
    if (bundleIdentifier() == text(kMakersShoppingApp)) {
        return orDefault(infoText(info, "CFBundleVersion"), "4.3.0");
    }
    return orDefault(infoText(info, "CFBundleShortVersionString"), "3.2.0");
}

QString QVCPAUtilManager::build() const {
    const QVariantMap info = infoDictionary();
    if (bundleIdentifier() == text(kMakersShoppingApp)) {
        return orDefault(infoText(info, "CFBundleShortVersionString"), "9000");
    }
    return orDefault(infoText(info, "CFBundleVersion"), "2009");
}

QString QVCPAUtilManager::appName() const {
    const QVariantMap info = infoDictionary();
    const QString display = infoText(info, "CFBundleDisplayName");
    // An empty display name counts as missing, so CFBundleName is tried before the fixed name.
    if (!display.isEmpty()) {
        return display;
    }
    return orDefault(infoText(info, "CFBundleName"), "Quiva");
}

QString QVCPAUtilManager::osVersion() const {
    return snapshot().systemVersion;
}

QString QVCPAUtilManager::openUDID() const {
    platform::Keychain& keychain = platform::Keychain::shared();
    const QString service = text(kKeychainService);
    const QString account = text(kKeychainAccount);
    const auto stored = keychain.read(service, account);
    // A stored identifier wins over a newly derived one, so the value stays the same even if
    // deviceUDID later answers differently. A failed read and an empty entry both fall through to
    // deriving it.
    if (stored.ok() && !stored.data().isEmpty()) {
        return QString::fromUtf8(stored.data());
    }
    const QString identifier = UIDeviceAddition::deviceUDID();
    // An empty identifier is not stored, so that a later call tries again instead of finding a
    // useless entry.
    if (!identifier.isEmpty()) {
        keychain.add(service, account, identifier.toUtf8());
    }
    return identifier;
}

QString QVCPAUtilManager::screen() const {
    // One copy serves all three fields, so they belong to the same snapshot. The casts cut off
    // fractions: a width of 375 at scale 1.5 is 562.5 and is written as 562.
    const QVCPADeviceSnapshot values = snapshot();
    return QStringLiteral("%1*%2")
        .arg(static_cast<int>(values.screenWidth * values.scale))
        .arg(static_cast<int>(values.screenHeight * values.scale));
}

bool QVCPAUtilManager::retina() const {
    // Scales 2 and 3 count as retina; 1 and exactly 1.5 do not.
    return snapshot().scale > 1.5;
}

QString QVCPAUtilManager::imei() const {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = text(kVendorIdentifierKey);
    static std::mutex making;
    // The lock covers the read as well as the write. Otherwise two threads could both find nothing
    // and each make an identifier, and one would return a value that the other then overwrites.
    const std::lock_guard lock(making);
    QString identifier = defaults.stringForKey(key);
    if (identifier.isEmpty()) {
        // A random UUID in upper case, 36 characters with its hyphens; no hardware number goes
        // into it.
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults.setObject(identifier, key);
    }
    return identifier;
}

QString QVCPAUtilManager::deviceName() const {
    return snapshot().deviceName;
}

QString QVCPAUtilManager::platform() const {
    return snapshot().machine;
}

QString QVCPAUtilManager::model() const {
    return snapshot().model;
}

qint64 QVCPAUtilManager::cpuTypeOf(const QString& architecture) {
    if (architecture == u"x86_64") {
        return kArch64 | kCpuTypeX86;
    }
    if (architecture == u"i386") {
        return kCpuTypeX86;
    }
    if (architecture == u"arm64") {
        return kArch64 | kCpuTypeArm;
    }
    // Has to follow the exact test for "arm64", which this prefix also matches and which would
    // then lose its 64-bit flag. It takes names such as "arm" and "armv7".
    if (architecture.startsWith(u"arm")) {
        return kCpuTypeArm;
    }
    return 0;
}

QString QVCPAUtilManager::cpuType() const {
    // Asks for the CPU the program runs on, not the one it was built for.
    return QString::number(cpuTypeOf(QSysInfo::currentCpuArchitecture()));
}

int QVCPAUtilManager::physicalCpu() const {
    // Cores, not hardware threads: one per (package, core) pair of the topology.
    std::set<std::pair<qint64, qint64>> cores;
    const QDir folder(text(kCpuFolder));
    // The digit in the pattern keeps out neighbours such as "cpufreq" and "cpuidle", which are no
    // CPUs.
    for (const QString& name :
         folder.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString topology = folder.filePath(name) + QStringLiteral("/topology/");
        const auto package = readNumber(topology + QStringLiteral("physical_package_id"));
        const auto core = readNumber(topology + QStringLiteral("core_id"));
        // A CPU whose topology cannot be read, such as one taken offline, is left out; when none
        // can be read the result is 0.
        if (package && core) {
            // Hardware threads of one core repeat the same pair, which the set keeps once: 8 CPUs
            // with two threads per core give 4. The package belongs to the pair because core ids
            // can repeat between packages.
            cores.insert({*package, *core});
        }
    }
    return static_cast<int>(cores.size());
}

QString QVCPAUtilManager::gigahertz(qint64 hertz) {
    // 2893000000 gives "2.89GHz"; 0, which stands for a missing reading, gives "0.00GHz".
    return QString::asprintf("%.2fGHz", static_cast<double>(hertz) / 1000000000.0);
}

QString QVCPAUtilManager::cpuFrequency() const {
    // This is the reading of cpu0 alone and moves with the load, unlike the two limits below.
    return gigahertz(cpuFrequencyHertz("scaling_cur_freq"));
}

QString QVCPAUtilManager::maxCpuFrequency() const {
    return gigahertz(cpuFrequencyHertz("cpuinfo_max_freq"));
}

QString QVCPAUtilManager::minCpuFrequency() const {
    return gigahertz(cpuFrequencyHertz("cpuinfo_min_freq"));
}

// A desktop tells no bus frequency.
QString QVCPAUtilManager::busFrequency() const {
    return gigahertz(0);
}

QString QVCPAUtilManager::maxBusFrequency() const {
    return gigahertz(0);
}

QString QVCPAUtilManager::minBusFrequency() const {
    return gigahertz(0);
}

QString QVCPAUtilManager::memSize() const {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell, so both numbers must be positive before they are
    // multiplied. Multiplying as double avoids overflow where long has 32 bits. 4194304 pages of
    // 4096 bytes give "16384.00MB".
    const double bytes = pages > 0 && page > 0 ? static_cast<double>(pages) * page : 0.0;
    return QString::asprintf("%.2fMB", bytes / 1024.0 / 1024.0);
}

int QVCPAUtilManager::pageSize() const {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<int>(page) : 0;
}

QString QVCPAUtilManager::gigabytes(double bytes) {
    // The narrowing to float rounds to 24 significant bits, while the divisions by 1024 add no
    // further loss. Calculating in double could change the last decimals of large sizes.
    // 1610612736 bytes give "1.50GB".
    const float size = static_cast<float>(bytes);
    return QString::asprintf("%.2fGB", size / 1024.0f / 1024.0f / 1024.0f);
}

QString QVCPAUtilManager::totalDiskSpace() const {
    struct statvfs disk {};
    // The encoded path is a temporary that lives until the end of this condition, long enough for
    // the call to use its pointer.
    if (statvfs(QFile::encodeName(platform::Paths::home()).constData(), &disk) != 0) {
        return gigabytes(0);
    }
    // f_blocks counts units of f_frsize, not of f_bsize. The cast comes first so that the product
    // is not formed in integers.
    return gigabytes(static_cast<double>(disk.f_blocks) * disk.f_frsize);
}

QString QVCPAUtilManager::freeDiskSpace() const {
    struct statvfs disk {};
    if (statvfs(QFile::encodeName(platform::Paths::home()).constData(), &disk) != 0) {
        return gigabytes(0);
    }
    // f_bavail counts the blocks open to ordinary users; f_bfree would include those reserved for
    // root.
    return gigabytes(static_cast<double>(disk.f_bavail) * disk.f_frsize);
}

QString QVCPAUtilManager::networkType() const {
    return snapshot().networkType;
}

std::optional<QString> QVCPAUtilManager::defaultRouteInterface(const QString& routeTable) {
    // Columns: Iface Destination Gateway Flags ...; the default route has destination 0.
    const QStringList lines = routeTable.split(u'\n', Qt::SkipEmptyParts);
    // Starts at 1 to pass over the heading row. When several default routes are listed, the first
    // one wins.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList columns =
            lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (columns.size() >= 2 && columns[1] == u"00000000") {
            return columns[0];
        }
    }
    return std::nullopt;
}

QString QVCPAUtilManager::localIPOf(const QList<Ipv4Entry>& entries,
                                    const std::optional<QString>& routed) {
    QString address = text(kLoopbackAddress);
    for (const Ipv4Entry& entry : entries) {
        // The loop does not stop at a match, so the order of entries decides: with eth0 routed and
        // entries for eth0, lo and pdp_ip0 in that order, the pdp_ip0 address is returned.
        if ((routed && entry.interfaceName == *routed) ||
            entry.interfaceName == text(kCellularInterface)) {
            address = entry.address;
        }
    }
    return address;
}

QString QVCPAUtilManager::localIP() const {
    QFile routes(QStringLiteral("/proc/net/route"));
    // When the table cannot be opened no interface is routed, and only the cellular name can then
    // replace the loopback address.
    const std::optional<QString> routed =
        routes.open(QIODevice::ReadOnly)
            ? defaultRouteInterface(QString::fromLatin1(routes.readAll()))
            : std::nullopt;
    QList<Ipv4Entry> entries;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            // The route table covers IPv4 only, and localIPOf does not check the kind of address,
            // so other kinds are kept out here. An interface with several IPv4 addresses adds one
            // entry for each.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                entries.append({interface.name(), entry.ip().toString()});
            }
        }
    }
    return localIPOf(entries, routed);
}

bool QVCPAUtilManager::microphoneAvailable() const {
    return snapshot().microphoneAvailable;
}

bool QVCPAUtilManager::rearCameraAvailable() const {
    return snapshot().rearCameraAvailable;
}

bool QVCPAUtilManager::frontCameraAvailable() const {
    return snapshot().frontCameraAvailable;
}
