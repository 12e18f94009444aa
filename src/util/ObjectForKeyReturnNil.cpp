/*
 * Looks values up through the platform's JSON helper, with a variant that turns absence into a
 * number.
 */
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/Json.h"

QVariant ObjectForKeyReturnNil::objectForKeyNotNull(const QVariantMap& dictionary,
                                                    const QString& key) {
    return platform::Json::objectForKeyNotNull(dictionary, key);
}

QVariant ObjectForKeyReturnNil::objectForKeyDefaultZero(const QVariantMap& dictionary,
                                                        const QString& key) {
    const QVariant value = objectForKeyNotNull(dictionary, key);
    // Only an absent value is replaced; an empty text is a valid QVariant and comes back as it is.
    return value.isValid() ? value : QVariant(qint64(0));
}
