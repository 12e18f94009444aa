#pragma once
// Conversions between Qt's text and time-zone types and ICU's, for the classes built on ICU.

#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform {

class IcuBridge {
public:
    // Both are UTF-16, so these copy code units unchanged.
    static icu::UnicodeString toIcu(const QString& text);
    static QString fromIcu(const icu::UnicodeString& text);

    // The ICU zone of the same id. A zone ICU does not know (a fixed offset made in Qt, a
    // system zone missing from ICU's data) becomes a fixed zone of its standard offset; an
    // invalid zone becomes UTC.
    static std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone& zone);
};

} // namespace platform
