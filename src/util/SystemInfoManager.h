#pragma once
// The install report's view of the device: its network interfaces, memory and architecture.

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>

class SystemInfoManager {
public:
    static SystemInfoManager& sharedManager();

    // The same list as UIDeviceAddition::IP().
    QVariantList deviceAddresses() const;
    // "%ldMB" of the physical memory shifted right by 20 bits; nothing for 0.
    std::optional<QString> devicePhysicalMemory() const;
    // The processor architecture, such as "x86_64".
    QString deviceMachineArchitecture() const;

private:
    SystemInfoManager() = default;
};
