/*
 * Holds the built-in device table and the profile in use for the process. The first current()
 * fills the shared slot from the environment; later calls return copies of it, so changing a copy
 * affects nothing until it is passed to setCurrent(). One mutex guards the slot and is not
 * recursive, so code that holds it must not call current(), setCurrent() or resetCurrent(). Screen
 * geometry is worked out on demand from the portrait size and the orientation.
 */
#include "platform/core/DeviceProfile.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "zozuru.device")

struct CurrentProfile {
    std::mutex mutex;
    std::optional<DeviceProfile> profile;
};

CurrentProfile& currentProfile() {
    static CurrentProfile current;
    return current;
}

DeviceProfile fromNameOrPhone(const QString& name, bool* known) {
    if (auto profile = DeviceProfile::named(name)) {
        *known = true;
        return *profile;
    }
    *known = false;
    qCWarning(lcDevice) << "unknown device profile" << name << "- using"
                        << DeviceProfile::kDefaultName;
    // Dereferenced without a check, so kDefaultName must remain a name that named() knows.
    return *DeviceProfile::named(QString::fromLatin1(DeviceProfile::kDefaultName));
}

DeviceProfile fromEnvironment() {
    const QString name = qEnvironmentVariable("ZOZURU_DEVICE");
    bool known = false;
    // An unset or empty variable selects the default without the warning that an unknown name
    // gets.
    return fromNameOrPhone(name.isEmpty() ? QString::fromLatin1(DeviceProfile::kDefaultName) : name,
                           &known);
}

} // namespace

// The model text and device name follow from the idiom: a Pad becomes "iPad" and "zozuru iPad".
// Battery level and orientation keep their defaults, unknown and portrait.
DeviceProfile::DeviceProfile(QString name, Idiom idiom, QSizeF portraitPoints, qreal scale,
                             QString systemVersion, QString machine)
    : name_(std::move(name))
    , idiom_(idiom)
    , portraitPoints_(portraitPoints)
    , scale_(scale)
    , systemVersion_(std::move(systemVersion))
    , model_(idiom == Idiom::Pad ? QStringLiteral("iPad") : QStringLiteral("iPhone"))
    , machine_(std::move(machine))
    , deviceName_(QStringLiteral("zozuru ") + model_) {}

// Names match exactly, including case. A profile added here must also be added to names(), which
// keeps its own list.
std::optional<DeviceProfile> DeviceProfile::named(const QString& name) {
    const QString v12 = QStringLiteral("12.0");
    if (name == QLatin1String("phone")) {
        return DeviceProfile(name, Idiom::Phone, {375, 667}, 2, v12, QStringLiteral("iPhone7,2"));
    }
    if (name == QLatin1String("phone-small")) {
        return DeviceProfile(name, Idiom::Phone, {320, 480}, 2, QStringLiteral("9.3.5"),
                             QStringLiteral("iPhone4,1"));
    }
    if (name == QLatin1String("phone-large")) {
        return DeviceProfile(name, Idiom::Phone, {414, 736}, 3, v12, QStringLiteral("iPhone7,1"));
    }
    if (name == QLatin1String("tablet")) {
        return DeviceProfile(name, Idiom::Pad, {768, 1024}, 2, v12, QStringLiteral("iPad4,1"));
    }
    if (name == QLatin1String("tablet-large")) {
        return DeviceProfile(name, Idiom::Pad, {1024, 1366}, 2, v12, QStringLiteral("iPad6,7"));
    }
    return std::nullopt;
}

QStringList DeviceProfile::names() {
    return {QStringLiteral("phone"), QStringLiteral("phone-small"), QStringLiteral("phone-large"),
            QStringLiteral("tablet"), QStringLiteral("tablet-large")};
}

DeviceProfile DeviceProfile::current() {
    auto& current = currentProfile();
    std::lock_guard lock(current.mutex);
    if (!current.profile) {
        // Runs with the mutex held, so two threads making the first call can't both read the
        // environment. fromEnvironment() must therefore stay clear of the shared slot.
        current.profile = fromEnvironment();
    }
    return *current.profile;
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    auto& current = currentProfile();
    std::lock_guard lock(current.mutex);
    current.profile = profile;
}

bool DeviceProfile::setCurrent(const QString& name) {
    bool known = false;
    // The profile changes even when the name is unknown: the default is put in use and false is
    // returned. The lock is taken in the other overload, not here.
    setCurrent(fromNameOrPhone(name, &known));
    return known;
}

void DeviceProfile::resetCurrent() {
    auto& current = currentProfile();
    std::lock_guard lock(current.mutex);
    current.profile.reset();
}

// previous_ is read before the switch. If no profile was in use yet, current() loads the one from
// the environment, so there is something to restore.
DeviceProfile::Override::Override(const QString& name)
    : previous_(current()) {
    setCurrent(name);
}

DeviceProfile::Override::Override(const DeviceProfile& profile)
    : previous_(current()) {
    setCurrent(profile);
}

DeviceProfile::Override::~Override() {
    // Restores the whole saved copy, battery level and orientation included, and discards changes
    // made meanwhile. Nested overrides must end in reverse order to get back to the first profile.
    setCurrent(previous_);
}

QSizeF DeviceProfile::screenSize() const {
    return isLandscape() ? portraitPoints_.transposed() : portraitPoints_;
}

QRectF DeviceProfile::applicationFrame() const {
    const QSizeF screen = screenSize();
    // For the phone this is 375 x 647 at y = 20 in portrait, and 667 x 355 at y = 20 in landscape.
    return QRectF(0, kStatusBarHeight, screen.width(), screen.height() - kStatusBarHeight);
}

QRectF DeviceProfile::statusBarFrame() const {
    return QRectF(0, 0, screenSize().width(), kStatusBarHeight);
}

QSize DeviceProfile::nativePixelSize() const {
    // Uses the portrait size directly, not screenSize(), so rotation has no effect: phone-large
    // gives 1242 x 2208.
    return QSize(qRound(portraitPoints_.width() * scale_),
                 qRound(portraitPoints_.height() * scale_));
}

void DeviceProfile::setBatteryLevel(qreal level) {
    // NaN needs its own test because NaN < 0 is false. So -0.2 and NaN both become -1 (unknown),
    // 1.5 becomes 1, and 0.4 is kept.
    batteryLevel_ = (level < 0 || std::isnan(level)) ? -1 : std::min<qreal>(level, 1);
}

bool DeviceProfile::isLandscape() const {
    // Upside-down portrait counts as portrait, so it leaves width and height unswapped.
    return orientation_ == Orientation::LandscapeLeft ||
           orientation_ == Orientation::LandscapeRight;
}

} // namespace platform
