#pragma once
// The device's advertising identifier: a UUID made on first use and kept in the user defaults,
// in the platform's upper-case text form.

#include <QtCore/QString>

namespace platform {

class AdvertisingIdentifier {
public:
    static constexpr char kDefaultsKey[] = "platform.advertisingIdentifier";
    static QString uuidString();
};

} // namespace platform
