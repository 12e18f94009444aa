/*
 * Looks error texts up in a bundled table that is loaded on the first call and kept for later
 * ones.
 */
#include "src/stats/attribution/QVCPAError.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/core/Paths.h"

QString QVCPAError::localized(const QString& key) {
    static const platform::LocalizedStrings table = platform::LocalizedStrings::fromFile(
        platform::Paths::bundleResource(QString::fromLatin1(kTable)));
    return table.localizedString(key);
}
