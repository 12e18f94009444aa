/*
 * Answers the report's questions from UIDeviceAddition and Qt; the manager holds no data, so its
 * one shared instance is only a point of access.
 */
#include "src/util/SystemInfoManager.h"

#include "src/util/PrintfFormat.h"
#include "src/util/UIDeviceAddition.h"

#include <QtCore/QSysInfo>

namespace {
constexpr char kMemoryFormat[] = "%ldMB";
} // namespace

SystemInfoManager& SystemInfoManager::sharedManager() {
    static SystemInfoManager instance;
    return instance;
}

QVariantList SystemInfoManager::deviceAddresses() const {
    return UIDeviceAddition::IP();
}

std::optional<QString> SystemInfoManager::devicePhysicalMemory() const {
    const qint64 bytes = UIDeviceAddition::physicalMemoryBytes();
    if (bytes == 0) {
        return std::nullopt;
    }
    // The shift drops any part below a whole megabyte: 8589934592 bytes give 8192.
    return PrintfFormat::format(kMemoryFormat, {bytes >> 20});
}

QString SystemInfoManager::deviceMachineArchitecture() const {
    return QSysInfo::currentCpuArchitecture();
}
