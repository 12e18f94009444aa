/*
 * Holds the process-wide manager, built on first use, and turns the platform clock's time into
 * seconds since the 2001 reference date.
 */
#include "src/store/BookstoreCacheManager.h"

#include "platform/core/Clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace {

// 1 January 2001 00:00:00 UTC, the reference date of the stored times.
constexpr qint64 kReferenceDateMsSince1970 = 978307200000LL;

} // namespace

BookstoreCacheManager& BookstoreCacheManager::sharedInstance() {
    static BookstoreCacheManager manager;
    return manager;
}

double BookstoreCacheManager::referenceDateNow() {
    // The fraction is kept: 1500 ms after the reference date gives 1.5.
    return double(platform::Clock::current().now().toMSecsSinceEpoch() -
                  kReferenceDateMsSince1970) /
           1000.0;
}
