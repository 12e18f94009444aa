/*
 * Builds the user agent by filling a fixed pattern with the app's version, the device's model and
 * system, and the system locale. Nothing is kept between calls.
 */
#include "src/util/ZorovoUserAgent.h"

#include "src/util/BundleInfo.h"
#include "src/util/PrintfFormat.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/core/DeviceProfile.h"

#include <QtCore/QLocale>

namespace {

constexpr char kProductToken[] = "ZORovo";
constexpr char kUserAgentFormat[] = "%@ %@ (%@; %@ %@; %@)";
constexpr char kRevisionSeparator[] = " rv:";

// Short version "1.2" with build "345" gives "1.2 rv:345"; with build "1.2" or none it gives
// "1.2". With both missing the result is empty.
QString agentVersion() {
    const QString shortVersion = BundleInfo::shortVersion();
    const QString build = BundleInfo::buildVersion();
    if (shortVersion.isEmpty()) {
        return build;
    }
    if (build.isEmpty() || build == shortVersion) {
        return shortVersion;
    }
    return shortVersion + QString::fromLatin1(kRevisionSeparator) + build;
}

} // namespace

QString zorovoUserAgent() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    // Values fill the placeholders by position, so their order must follow kUserAgentFormat.
    return PrintfFormat::format(kUserAgentFormat,
                                {QString::fromLatin1(kProductToken), agentVersion(),
                                 UIDeviceAddition::deviceModel(), device.systemName(),
                                 device.systemVersion(), QLocale::system().name()});
}
