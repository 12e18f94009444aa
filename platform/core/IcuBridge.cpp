/*
 * Hands text and time zones from Qt to ICU, and text back, with a fallback for zones ICU cannot
 * look up by id.
 */
#include "platform/core/IcuBridge.h"

#include "platform/core/Clock.h"

#include <unicode/simpletz.h>

namespace platform {

icu::UnicodeString IcuBridge::toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString IcuBridge::fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::TimeZone> IcuBridge::timeZone(const QTimeZone& zone) {
    if (!zone.isValid()) {
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
    }
    const QString id = QString::fromUtf8(zone.id());
    std::unique_ptr<icu::TimeZone> icuZone(icu::TimeZone::createTimeZone(toIcu(id)));
    icu::UnicodeString unknownId;
    icu::TimeZone::getUnknown().getID(unknownId);
    icu::UnicodeString gotId;
    // createTimeZone() answers an id it does not know with the "unknown" zone rather than null, so
    // the ids are compared.
    if (icuZone && icuZone->getID(gotId) != unknownId) {
        return icuZone;
    }
    // Qt gives seconds and ICU takes milliseconds: 3600 becomes 3600000. Daylight saving is not
    // carried over.
    const int offsetSeconds = zone.standardTimeOffset(Clock::current().now());
    return std::make_unique<icu::SimpleTimeZone>(offsetSeconds * 1000, toIcu(id));
}

} // namespace platform
