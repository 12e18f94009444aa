#pragma once
// The charge of the machine's battery, for the reader's battery gauge: the level a device
// profile sets (tests), else UPower's display device over the system D-Bus, else the kernel's
// power-supply class in sysfs, else -1 (unknown, as on a desktop without a battery).

#include <QtCore/QString>

#include <optional>

namespace platform {

class Battery {
public:
    // 0 to 1, or -1 when unknown. May block for a short D-Bus call; main thread.
    static double level();

    // UPower's display device: its percentage while a battery is present.
    static std::optional<double> levelFromUPower();
    // The first battery under `root` (normally "/sys/class/power_supply") with a readable
    // capacity.
    static std::optional<double> levelFromPowerSupply(const QString& root);

    static constexpr char kPowerSupplyRoot[] = "/sys/class/power_supply";
};

} // namespace platform
