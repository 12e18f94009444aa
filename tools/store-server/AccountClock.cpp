/*
 * Derives the account area's time by adding a stored millisecond offset to the platform clock on
 * each call. Nothing is cached here, so an advance or a reset shows in the next nowMs, and today
 * follows because it is built on nowMs.
 */
#include "tools/store-server/AccountClock.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/core/Clock.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {
constexpr char kOffsetSetting[] = "clock_offset_ms";
} // namespace

void AccountClock::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS account_settings ("
                                     " name TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
}

qint64 AccountClock::nowMs(Store& store) {
    const qint64 offset =
        store.integer(QStringLiteral("SELECT value FROM account_settings WHERE name = ?"),
                      {QString::fromLatin1(kOffsetSetting)}, 0);
    return platform::Clock::current().currentMSecsSinceEpoch() + offset;
}

QDate AccountClock::today(Store& store) {
    return QDateTime::fromMSecsSinceEpoch(nowMs(store)).toLocalTime().date();
}

bool AccountClock::advance(Store& store, qint64 seconds) {
    // Advances add up in one row: advance(60) and then advance(30) leave an offset of 90000 ms.
    return store
        .run(QStringLiteral("INSERT INTO account_settings (name, value) VALUES (?, ?)"
                            " ON CONFLICT(name) DO UPDATE SET value = value + excluded.value"),
             {QString::fromLatin1(kOffsetSetting), seconds * 1000})
        .has_value();
}

bool AccountClock::reset(Store& store) {
    // With the row gone, nowMs falls back to an offset of 0.
    return store
        .run(QStringLiteral("DELETE FROM account_settings WHERE name = ?"),
             {QString::fromLatin1(kOffsetSetting)})
        .has_value();
}

} // namespace storeserver
