/*
 * Returns the stored identifier, or makes, stores and returns a new one.
 */
#include "platform/sdk/analytics/AdvertisingIdentifier.h"

#include "platform/core/UserDefaults.h"

#include <QtCore/QUuid>

namespace platform {

QString AdvertisingIdentifier::uuidString() {
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QString::fromLatin1(kDefaultsKey);
    QString identifier = defaults.stringForKey(key);
    // Empty or malformed text parses to a null UUID, so a damaged value is replaced just like a
    // missing one.
    if (QUuid::fromString(identifier).isNull()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults.setString(identifier, key);
        defaults.synchronize();
    }
    return identifier;
}

} // namespace platform
