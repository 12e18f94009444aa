#pragma once
// The system version as three numbers (the device extension KXSimpleVersion), for comparing
// versions.

#include <QtCore/QString>

class UIDeviceKXSimpleVersion {
public:
    struct SystemVersion {
        qint64 major = 0;
        qint64 minor = 0;
        qint64 maintenance = 0;
        friend bool operator==(const SystemVersion&, const SystemVersion&) = default;
        friend auto operator<=>(const SystemVersion&, const SystemVersion&) = default;
    };

    // The device profile's system version, read on the first call and kept for the process.
    static SystemVersion osVersion();
    // "7.1.2" as (7, 1, 2); missing parts are 0, each part read as a leading integer.
    static SystemVersion versionFromString(const QString& text);
};
