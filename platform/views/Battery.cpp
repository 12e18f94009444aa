/*
 * Reads the battery charge as a fraction from 0 to 1, trying one source after another until one
 * answers. An empty optional from a source means it has no answer and sends level() on to the
 * next. No result is kept, so a call that gets past the profile asks the system again and may wait
 * on the bus.
 */
#include "platform/views/Battery.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

#include <algorithm>

namespace platform {

namespace {

constexpr char kUPowerService[] = "org.freedesktop.UPower";
constexpr char kDisplayDevicePath[] = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr char kDeviceInterface[] = "org.freedesktop.UPower.Device";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// The gauge must not hold up drawing when the bus is slow.
constexpr int kBusTimeoutMs = 250;

std::optional<QVariant> displayDeviceProperty(QDBusConnection& bus, const char* name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kUPowerService), QString::fromLatin1(kDisplayDevicePath),
        QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"));
    get << QString::fromLatin1(kDeviceInterface) << QString::fromLatin1(name);
    // An error or a timeout also comes back as a message, of another type, hence the test below.
    // levelFromUPower makes up to two of these calls, so a stalled bus can cost it about 500 ms.
    const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Get wraps the property in a D-Bus variant, which must be opened to reach the value.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

QByteArray readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().trimmed();
}

} // namespace

double Battery::level() {
    const qreal profileLevel = DeviceProfile::current().batteryLevel();
    if (profileLevel >= 0) {
        return profileLevel;
    }
    // The optional is tested, not the number, so a flat battery at 0.0 still counts as an answer.
    if (const auto upower = levelFromUPower()) {
        return *upower;
    }
    if (const auto sysfs = levelFromPowerSupply(QString::fromLatin1(kPowerSupplyRoot))) {
        return *sysfs;
    }
    return -1;
}

std::optional<double> Battery::levelFromUPower() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    const auto present = displayDeviceProperty(bus, "IsPresent");
    if (!present || !present->toBool()) {
        return std::nullopt;
    }
    const auto percentage = displayDeviceProperty(bus, "Percentage");
    bool ok = false;
    // A missing or non-numeric value leaves ok false, so it is not mistaken for a charge of 0. A
    // percentage of 42 becomes 0.42.
    const double value = percentage ? percentage->toDouble(&ok) : 0;
    if (!ok) {
        return std::nullopt;
    }
    return std::clamp(value / 100, 0.0, 1.0);
}

std::optional<double> Battery::levelFromPowerSupply(const QString& root) {
    const QDir supplies(root);
    const QStringList names = supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString folder = supplies.filePath(name);
        // The kernel ends the value with a newline, which must be trimmed for this comparison to
        // match. An unreadable file gives an empty array and is skipped.
        if (readTrimmed(folder + QStringLiteral("/type")) != "Battery") {
            continue;
        }
        bool ok = false;
        const int capacity = readTrimmed(folder + QStringLiteral("/capacity")).toInt(&ok);
        if (ok) {
            return std::clamp(capacity / 100.0, 0.0, 1.0);
        }
    }
    return std::nullopt;
}

} // namespace platform
