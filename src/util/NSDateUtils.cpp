/*
 * Shifts the instant itself, so the result is another moment: with a zone at +8 hours, 12:00 GMT
 * becomes 20:00 GMT, and toGlobalTime takes it back.
 */
#include "src/util/NSDateUtils.h"

#include "platform/core/DateFormatter.h"

QDateTime NSDateUtils::toLocalTime(const QDateTime& date) {
    if (!date.isValid()) {
        return QDateTime();
    }
    return date.addSecs(platform::DateFormatter::defaultTimeZone().offsetFromUtc(date));
}

QDateTime NSDateUtils::toGlobalTime(const QDateTime& date) {
    if (!date.isValid()) {
        return QDateTime();
    }
    return date.addSecs(-platform::DateFormatter::defaultTimeZone().offsetFromUtc(date));
}
