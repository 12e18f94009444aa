/*
 * Chooses a picture by device: a tablet tries "cover_iPad" for "cover" first, and a null result
 * falls through to the plain name, as on other devices.
 */
#include "ui/DeviceFix.h"

#include "platform/core/DeviceProfile.h"

namespace {
constexpr char kPadVariantFormat[] = "%1_iPad";
}

platform::Image DeviceFix::deviceImageNamed(const QString& name) {
    if (platform::DeviceProfile::current().isPad()) {
        const platform::Image pad =
            platform::Image::named(QString::fromLatin1(kPadVariantFormat).arg(name));
        if (!pad.isNull()) {
            return pad;
        }
    }
    return platform::Image::named(name);
}
