/*
 * Reads a dotted version string into three numbers that compare major first, then minor, then
 * maintenance.
 */
#include "epub/layout/UIDeviceKXSimpleVersion.h"

#include "epub/layout/KXNumberParsing.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QStringList>

UIDeviceKXSimpleVersion::SystemVersion UIDeviceKXSimpleVersion::osVersion() {
    // A local static is initialised once, even when several threads make the first call.
    static const SystemVersion version =
        versionFromString(platform::DeviceProfile::current().systemVersion());
    return version;
}

UIDeviceKXSimpleVersion::SystemVersion
UIDeviceKXSimpleVersion::versionFromString(const QString& text) {
    SystemVersion version;
    if (text.isEmpty()) {
        return version;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    // value() gives an empty string past the end, so "8" needs no length check.
    version.major = KXNumberParsing::integerValue(parts.value(0));
    version.minor = KXNumberParsing::integerValue(parts.value(1));
    version.maintenance = KXNumberParsing::integerValue(parts.value(2));
    return version;
}
