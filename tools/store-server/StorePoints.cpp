/*
 * Keeps readers' points, sign-in days and unread messages in SQL tables of the store passed in.
 * Earning and spending both change the balance and write a record in one savepoint, so neither is
 * kept without the other. Whatever depends on the day, such as sign-ins, streaks and earnings of
 * the day, takes it from one place, which prefers a day set in the store to the clock. Recording a
 * sign-in gives no points by itself; a caller has to add them. Days are stored as text, and
 * queries compare and sort them as text.
 */
#include "tools/store-server/StorePoints.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/core/Clock.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace storepoints {

// The name of the points_settings row that holds the set day; reading, setting and clearing it
// must all use this name.
constexpr char kDaySetting[] = "day";
// Year first and zero-padded, so text order is date order: "2024-09-30" sorts before "2024-10-01".
// The streak query relies on this when it filters and sorts by day, and a set day is parsed back
// with the same format.
constexpr char kDateFormat[] = "yyyy-MM-dd";
constexpr char kTimeFormat[] = "HH:mm:ss";
// The longest streak looked at: older sign-ins no longer change what the app shows.
constexpr qint64 kMaxStreakDays = 400;

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

// Gives the form in which days are stored and compared. An invalid date would give an empty text,
// so callers pass valid ones.
QString dayText(const QDate& day) {
    return day.toString(latin1(kDateFormat));
}

// Runs `statements` as one step (a savepoint, so also inside the seeds' transaction); false
// (and nothing changed) when one fails.
bool inTransaction(Store& store, const std::function<bool()>& statements) {
    // A savepoint can be nested in an open transaction, where BEGIN would fail. Outside one it
    // opens a transaction itself, which the release then commits.
    if (!store.exec(QStringLiteral("SAVEPOINT points_step"))) {
        return false;
    }
    const bool done = statements();
    if (!done) {
        store.exec(QStringLiteral("ROLLBACK TO points_step"));
    }
    // Needed after a rollback too: ROLLBACK TO undoes the changes but leaves the savepoint open,
    // and only the release removes it.
    store.exec(QStringLiteral("RELEASE points_step"));
    return done;
}

} // namespace storepoints

// The keys carry rules that the methods rely on. One balance row per user lets the balance writes
// be upserts, and the (user_id, day) key of points_signs makes a second sign-in on the same day a
// conflict that can be ignored. The defaults matter as well: a balance row first made by
// setStreakOffered holds 0 points, and one first made by a points change has the streak offered.
void StorePoints::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS points_balances ("
                                     " user_id INTEGER PRIMARY KEY REFERENCES users(id),"
                                     " points INTEGER NOT NULL DEFAULT 0,"
                                     " streak_offered INTEGER NOT NULL DEFAULT 1)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS points_records ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " store INTEGER NOT NULL, store_type INTEGER NOT NULL,"
                                     " ref INTEGER NOT NULL DEFAULT 0,"
                                     " gift_id TEXT NOT NULL DEFAULT '',"
                                     " gift_name TEXT NOT NULL DEFAULT '',"
                                     " day TEXT NOT NULL, created TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS points_signs ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " day TEXT NOT NULL, PRIMARY KEY (user_id, day))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS points_settings ("
                                     " name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS points_unread ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " user_id INTEGER NOT NULL REFERENCES users(id),"
                       " detail_type INTEGER NOT NULL, from_desc TEXT NOT NULL,"
                       " created TEXT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0)"));
}

// Records store only the number of the kind; the text is looked up when they are read. An unknown
// number gives an empty text, so a new kind needs a case here to show a name.
QString StorePoints::kindText(qint64 kind) {
    switch (kind) {
    case kLogin:
        return QStringLiteral("登录");
    case kSign:
        return QStringLiteral("签到");
    case kReadTime:
        return QStringLiteral("阅读时长");
    case kComment:
        return QStringLiteral("写书评");
    case kNotes:
        return QStringLiteral("做笔记");
    case kShare:
        return QStringLiteral("分享");
    case kBorrowShare:
        return QStringLiteral("分享借阅");
    case kSignStreak:
        return QStringLiteral("连续签到奖励");
    case kExchange:
        return QStringLiteral("兑换");
    case kBorrow:
        return QStringLiteral("借阅");
    default:
        return {};
    }
}

// The day set with setToday wins over the clock. With no such row, a failed query or a text that
// is no valid date, the clock's local date is used.
QDate StorePoints::today(Store& store) {
    const auto rows =
        store.query(QStringLiteral("SELECT value FROM points_settings WHERE name = ?"),
                    {storepoints::latin1(storepoints::kDaySetting)});
    if (rows && !rows->empty()) {
        const QDate day = QDate::fromString(rows->front().value(QStringLiteral("value")).toString(),
                                            storepoints::latin1(storepoints::kDateFormat));
        if (day.isValid()) {
            return day;
        }
    }
    return platform::Clock::current().now().toLocalTime().date();
}

// An invalid date removes the set day, so the clock counts again; a valid one replaces the day set
// before.
bool StorePoints::setToday(Store& store, const QDate& day) {
    if (!day.isValid()) {
        return store
            .run(QStringLiteral("DELETE FROM points_settings WHERE name = ?"),
                 {storepoints::latin1(storepoints::kDaySetting)})
            .has_value();
    }
    return store
        .run(QStringLiteral("INSERT INTO points_settings (name, value) VALUES (?, ?)"
                            " ON CONFLICT(name) DO UPDATE SET value = excluded.value"),
             {storepoints::latin1(storepoints::kDaySetting), storepoints::dayText(day)})
        .has_value();
}

// The date comes from today() and the time from the clock. With the day set to 2024-05-03 and the
// clock at 14:05:09, the result is "2024-05-03 14:05:09", so a record's created text agrees with
// its day column.
QString StorePoints::now(Store& store) {
    return storepoints::dayText(today(store)) + u' ' +
           platform::Clock::current().now().toLocalTime().time().toString(
               storepoints::latin1(storepoints::kTimeFormat));
}

// No row counts as 0 points, while nullopt means that the query failed; callers must keep the two
// apart.
std::optional<qint64> StorePoints::balance(Store& store, qint64 userId) {
    const auto rows = store.query(
        QStringLiteral("SELECT points FROM points_balances WHERE user_id = ?"), {userId});
    if (!rows) {
        return std::nullopt;
    }
    return rows->empty() ? 0 : rows->front().value(QStringLiteral("points")).toLongLong();
}

// Overwrites the points without writing a record, so the sum of a user's records need not equal
// the balance. The streak_offered value of an existing row stays as it is.
bool StorePoints::setBalance(Store& store, qint64 userId, qint64 points) {
    return store
        .run(QStringLiteral("INSERT INTO points_balances (user_id, points) VALUES (?, ?)"
                            " ON CONFLICT(user_id) DO UPDATE SET points = excluded.points"),
             {userId, points})
        .has_value();
}

// Refuses zero and negative amounts before touching the store; taking points away is the work of
// spend. If the record cannot be written, the savepoint also undoes the change of the balance.
bool StorePoints::add(Store& store, qint64 userId, qint64 points, qint64 kind, qint64 ref) {
    if (points <= 0) {
        return false;
    }
    return storepoints::inTransaction(store, [&] {
        return store
                   .run(QStringLiteral("INSERT INTO points_balances (user_id, points) VALUES (?, ?)"
                                       " ON CONFLICT(user_id) DO UPDATE SET"
                                       " points = points + excluded.points"),
                        {userId, points})
                   .has_value() &&
               store
                   .run(QStringLiteral("INSERT INTO points_records (user_id, store, store_type,"
                                       " ref, day, created) VALUES (?, ?, ?, ?, ?, ?)"),
                        {userId, points, kind, ref, storepoints::dayText(today(store)), now(store)})
                   .has_value();
    });
}

// A price of 0 is allowed and still leaves a record, which is how hasSpentOn can find a free gift;
// a negative price would add points and is refused.
StorePoints::Spend StorePoints::spend(Store& store, qint64 userId, qint64 points,
                                      const QString& giftId, const QString& giftName, qint64 kind) {
    if (points < 0) {
        return Spend::Failed;
    }
    // Set inside the step and read after it, because inTransaction reports only true or false and
    // cannot tell a short balance from a failed statement.
    bool tooFew = false;
    const bool spent = storepoints::inTransaction(store, [&] {
        const auto taken =
            store.query(QStringLiteral("UPDATE points_balances SET points = points - ?"
                                       " WHERE user_id = ? AND points >= ? RETURNING points"),
                        {points, userId, points});
        if (!taken) {
            return false;
        }
        if (taken->empty()) {
            // Nothing stored means 0 points, which holds a free gift.
            const auto held = balance(store, userId);
            // For a user without a row the balance is 0: a price of 0 passes, since 0 < 0 is
            // false, and goes on to the record, while a price of 10 ends as too few.
            if (!held || *held < points) {
                tooFew = true;
                return false;
            }
        }
        // Spending is stored as a negative amount, so a price of 50 becomes -50. The ref column
        // keeps its default of 0.
        return store
            .run(QStringLiteral("INSERT INTO points_records (user_id, store, store_type,"
                                " gift_id, gift_name, day, created) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {userId, -points, kind, giftId, giftName, storepoints::dayText(today(store)),
                  now(store)})
            .has_value();
    });
    if (spent) {
        return Spend::Spent;
    }
    return tooFew ? Spend::TooFew : Spend::Failed;
}

// Looks at exchanges of any day, but only at kExchange: a spend recorded under another kind does
// not count, even with the same gift id.
bool StorePoints::hasSpentOn(Store& store, qint64 userId, const QString& giftId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM points_records"
                                        " WHERE user_id = ? AND gift_id = ? AND store_type = ?"),
                         {userId, giftId, qint64(kExchange)}) > 0;
}

// The match includes ref, so the same kind can be earned again on one day for another ref. Rows
// added without a ref of their own share 0 and so count together.
bool StorePoints::earnedToday(Store& store, qint64 userId, qint64 kind, qint64 ref) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM points_records WHERE user_id = ?"
                                        " AND store_type = ? AND ref = ? AND day = ?"),
                         {userId, kind, ref, storepoints::dayText(today(store))}) > 0;
}

// An impossible page or size gives an empty list, while nullopt is kept for a failed query.
std::optional<std::vector<StorePoints::Record>> StorePoints::records(Store& store, qint64 userId,
                                                                     qint64 page, qint64 pageSize) {
    if (page < 1 || pageSize < 1) {
        return std::vector<Record>{};
    }
    // Sorting by id puts the newest first even when several records share the same second in
    // created. Page 3 with 20 to a page skips 40 rows.
    const auto rows = store.query(
        QStringLiteral("SELECT store, store_type, gift_id, gift_name, created FROM points_records"
                       " WHERE user_id = ? ORDER BY id DESC LIMIT ? OFFSET ?"),
        {userId, pageSize, (page - 1) * pageSize});
    if (!rows) {
        return std::nullopt;
    }
    std::vector<Record> found;
    for (const QVariantMap& row : *rows) {
        Record record;
        record.store = row.value(QStringLiteral("store")).toLongLong();
        record.storeType = row.value(QStringLiteral("store_type")).toLongLong();
        record.storeTypeStr = kindText(record.storeType);
        record.giftId = row.value(QStringLiteral("gift_id")).toString();
        record.giftName = row.value(QStringLiteral("gift_name")).toString();
        record.created = row.value(QStringLiteral("created")).toString();
        found.push_back(record);
    }
    return found;
}

// Uses the same user filter as records, so the count fits its pages.
qint64 StorePoints::recordCount(Store& store, qint64 userId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM points_records WHERE user_id = ?"),
                         {userId});
}

bool StorePoints::signedToday(Store& store, qint64 userId) {
    return store.integer(
               QStringLiteral("SELECT COUNT(*) FROM points_signs WHERE user_id = ? AND day = ?"),
               {userId, storepoints::dayText(today(store))}) > 0;
}

// Counts the unbroken run of sign-in days that ends today or yesterday. If today is the 10th and
// the rows are the 9th, 8th and 6th, counting starts at the 9th, takes the 8th and stops at the
// 6th because the 7th was expected: the streak is 2. A latest sign-in on the 8th gives 0.
qint64 StorePoints::signStreak(Store& store, qint64 userId) {
    const QDate day = today(store);
    // Days after today are left out, since sign-ins may lie ahead once the day has been set back;
    // as the first row they would break the comparison below.
    const auto rows =
        store.query(QStringLiteral("SELECT day FROM points_signs WHERE user_id = ? AND day <= ?"
                                   " ORDER BY day DESC LIMIT ?"),
                    {userId, storepoints::dayText(day), storepoints::kMaxStreakDays});
    if (!rows || rows->empty()) {
        return 0;
    }
    // Today's sign-in may still be to come: a streak up to yesterday still counts.
    QDate expected = day;
    if (rows->front().value(QStringLiteral("day")).toString() != storepoints::dayText(day)) {
        expected = day.addDays(-1);
    }
    qint64 streak = 0;
    for (const QVariantMap& row : *rows) {
        if (row.value(QStringLiteral("day")).toString() != storepoints::dayText(expected)) {
            break;
        }
        ++streak;
        expected = expected.addDays(-1);
    }
    return streak;
}

// True only for the first sign-in of the day. RETURNING gives a row only when one was inserted, so
// an ignored duplicate yields an empty result and false, as does a failed query.
bool StorePoints::recordSign(Store& store, qint64 userId) {
    const auto added =
        store.query(QStringLiteral("INSERT OR IGNORE INTO points_signs (user_id, day)"
                                   " VALUES (?, ?) RETURNING day"),
                    {userId, storepoints::dayText(today(store))});
    return added && !added->empty();
}

// The message is the number of days left to the next streak gift, as text. It runs from
// kStreakGiftDays down to 1 and is never 0: a streak of 0 or of an exact multiple gives the full
// kStreakGiftDays again.
QVariantMap StorePoints::signSuccession(Store& store, qint64 userId) {
    const bool offered = streakOffered(store, userId);
    const qint64 streak = signStreak(store, userId);
    return {{QStringLiteral("signSuccession"), offered},
            {QStringLiteral("signSuccessionMsg"),
             QString::number(kStreakGiftDays - streak % kStreakGiftDays)},
            {QStringLiteral("signSuccessionTimes"), streak}};
}

// The fallback of 1 agrees with the column's default, so a user without a row is treated like one
// whose row was made by a points change.
bool StorePoints::streakOffered(Store& store, qint64 userId) {
    return store.integer(
               QStringLiteral("SELECT streak_offered FROM points_balances WHERE user_id = ?"),
               {userId}, 1) != 0;
}

bool StorePoints::setStreakOffered(Store& store, qint64 userId, bool offered) {
    return store
        .run(QStringLiteral("INSERT INTO points_balances (user_id, streak_offered) VALUES (?, ?)"
                            " ON CONFLICT(user_id) DO UPDATE SET"
                            " streak_offered = excluded.streak_offered"),
             {userId, offered ? 1 : 0})
        .has_value();
}

// Signs the user in for the days before today, not for today itself: 3 days on the 10th add the
// 9th, 8th and 7th. Days already signed are skipped, one failure undoes them all, and a count of 0
// or less succeeds without adding anything.
bool StorePoints::addPastSigns(Store& store, qint64 userId, qint64 days) {
    const QDate day = today(store);
    return storepoints::inTransaction(store, [&] {
        for (qint64 back = 1; back <= days; ++back) {
            if (!store.run(QStringLiteral("INSERT OR IGNORE INTO points_signs (user_id, day)"
                                          " VALUES (?, ?)"),
                           {userId, storepoints::dayText(day.addDays(-back))})) {
                return false;
            }
        }
        return true;
    });
}

bool StorePoints::addUnread(Store& store, qint64 userId, qint64 detailType,
                            const QString& fromDesc) {
    return store
        .run(QStringLiteral("INSERT INTO points_unread (user_id, detail_type, from_desc, created)"
                            " VALUES (?, ?, ?, ?)"),
             {userId, detailType, fromDesc, now(store)})
        .has_value();
}

// Gives the messages oldest first and leaves them unread; only markRead changes that. An empty
// list means nothing is unread, nullopt that the query failed.
std::optional<QVariantList> StorePoints::unread(Store& store, qint64 userId) {
    const auto rows =
        store.query(QStringLiteral("SELECT detail_type, from_desc, created FROM points_unread"
                                   " WHERE user_id = ? AND is_read = 0 ORDER BY id"),
                    {userId});
    if (!rows) {
        return std::nullopt;
    }
    QVariantList messages;
    for (const QVariantMap& row : *rows) {
        const qint64 kind = row.value(QStringLiteral("detail_type")).toLongLong();
        // The book kinds date their messages under another key.
        const bool bookKind = kind == 4 || kind == 5;
        messages.append(
            QVariantMap{{QStringLiteral("detailType"), kind},
                        {QStringLiteral("fromDesc"), row.value(QStringLiteral("from_desc"))},
                        {bookKind ? QStringLiteral("createdStr") : QStringLiteral("time"),
                         row.value(QStringLiteral("created"))}});
    }
    return messages;
}

// Marks all of the user's messages of this type at once. The rows stay in the table, and having
// none to mark still counts as success.
bool StorePoints::markRead(Store& store, qint64 userId, qint64 detailType) {
    return store
        .run(QStringLiteral("UPDATE points_unread SET is_read = 1"
                            " WHERE user_id = ? AND detail_type = ?"),
             {userId, detailType})
        .has_value();
}

} // namespace storeserver
