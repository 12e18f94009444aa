/*
 * Gives the notes area its time from one settings row that overrides the platform clock while it
 * exists. The table has to be registered before the time is read or fixed.
 */
#include "tools/store-server/NotesClock.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/core/Clock.h"

namespace storeserver {

namespace {
constexpr char kFixedSetting[] = "fixed_now";
constexpr qint64 kMsPerSecond = 1000;
} // namespace

void NotesClock::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS notes_settings ("
                                     " name TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
}

qint64 NotesClock::nowSeconds(Store& store) {
    // The fallback 0 stands for no stored row, which is why only a time above 0 counts as fixed.
    const qint64 fixed =
        store.integer(QStringLiteral("SELECT value FROM notes_settings WHERE name = ?"),
                      {QString::fromLatin1(kFixedSetting)}, 0);
    // The division drops the part second: 1999 ms gives 1.
    return fixed > 0 ? fixed : platform::Clock::current().currentMSecsSinceEpoch() / kMsPerSecond;
}

bool NotesClock::fix(Store& store, qint64 seconds) {
    const QString name = QString::fromLatin1(kFixedSetting);
    // The name is the primary key, so fixing again replaces the earlier time. Zero or a negative
    // value deletes the row.
    return (seconds > 0
                ? store.run(QStringLiteral("INSERT OR REPLACE INTO notes_settings (name, value)"
                                           " VALUES (?, ?)"),
                            {name, seconds})
                : store.run(QStringLiteral("DELETE FROM notes_settings WHERE name = ?"), {name}))
        .has_value();
}

} // namespace storeserver
