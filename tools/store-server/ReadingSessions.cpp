/*
 * Keeps uploaded reading sessions in one table and derives a source's reading time from them
 * instead of adding to a counter. An upload passes three steps in a fixed order: the time already
 * on record is saved as a session of its own, the new sessions are merged in, and the total is
 * summed afresh. The steps share their state only through the tables "reading_sessions" and
 * "reading_data". No transaction is opened here, so a caller who gets false has to roll back what
 * was already written.
 */
#include "tools/store-server/ReadingSessions.h"

#include "tools/store-server/Store.h"

#include <algorithm>

namespace storeserver {

namespace readingsessions {

// An empty QVariant is bound as NULL, which keeps "not sent" apart from a real index or page 0.
QVariant optional(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

// A source's sessions and reading row, once the reading row's seconds became the history.
bool keepHistory(Store& store, qint64 userId, const ReadingSessions::Source& source) {
    const qint64 sessions =
        store.integer(QStringLiteral("SELECT EXISTS (SELECT 1 FROM reading_sessions WHERE"
                                     " user_id = ? AND source_type = ? AND source_id = ?)"),
                      {userId, source.type, source.id});
    // Any row, the start-0 one included, shows that total_seconds is already a sum of sessions.
    // Taking it as history again would count twice: 600 on record and a session of 300 make 900,
    // and the next upload would turn that into 900 + 300.
    if (sessions > 0) {
        return true;
    }
    const qint64 recorded =
        store.integer(QStringLiteral("SELECT total_seconds FROM reading_data WHERE user_id = ? AND"
                                     " source_type = ? AND source_id = ?"),
                      {userId, source.type, source.id});
    return ReadingSessions::setHistory(store, userId, source, recorded);
}

} // namespace readingsessions

QString ReadingSessions::createStatement() {
    using namespace readingsessions;
    // The four-part primary key is what the conflict clause in record() relies on. Start time 0 is
    // taken by the history row.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS reading_sessions ("
                          " user_id INTEGER NOT NULL REFERENCES users(id),"
                          " source_type TEXT NOT NULL,"
                          " source_id INTEGER NOT NULL,"
                          " start_time INTEGER NOT NULL,"
                          " end_time INTEGER NOT NULL,"
                          " length INTEGER NOT NULL,"
                          " start_chapter TEXT NOT NULL DEFAULT '',"
                          " end_chapter TEXT NOT NULL DEFAULT '',"
                          " start_para_idx INTEGER,"
                          " end_para_idx INTEGER,"
                          " start_pdf_page INTEGER,"
                          " end_pdf_page INTEGER,"
                          " PRIMARY KEY (user_id, source_type, source_id, start_time))");
}

bool ReadingSessions::record(Store& store, qint64 userId, const std::vector<Session>& sessions) {
    using namespace readingsessions;
    std::vector<Source> sources;
    for (const Session& session : sessions) {
        const bool known = std::any_of(sources.cbegin(), sources.cend(), [&](const Source& s) {
            return s.type == session.source.type && s.id == session.source.id;
        });
        // History has to be saved for a source before its first session is stored; afterwards
        // keepHistory would find a row and skip it, and the old time would drop out of the total.
        if (!known) {
            if (!keepHistory(store, userId, session.source)) {
                return false;
            }
            sources.push_back(session.source);
        }
    }
    for (const Session& session : sessions) {
        // On a conflict only the end fields and the length change; the start fields stay as first
        // stored. A shorter copy changes nothing yet still succeeds. With 300 stored, a copy of
        // 200 leaves 300, and one of 450 makes it 450, not 750.
        const bool kept =
            store
                .run(QStringLiteral(
                         "INSERT INTO reading_sessions (user_id, source_type, source_id,"
                         " start_time, end_time, length, start_chapter, end_chapter,"
                         " start_para_idx, end_para_idx, start_pdf_page, end_pdf_page)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                         " ON CONFLICT (user_id, source_type, source_id, start_time) DO UPDATE"
                         " SET end_time = excluded.end_time, length = excluded.length,"
                         " end_chapter = excluded.end_chapter,"
                         " end_para_idx = excluded.end_para_idx,"
                         " end_pdf_page = excluded.end_pdf_page"
                         " WHERE excluded.length >= reading_sessions.length"),
                     {userId, session.source.type, session.source.id, session.startTime,
                      session.endTime, session.length, session.startChapter, session.endChapter,
                      optional(session.startParaIdx), optional(session.endParaIdx),
                      optional(session.startPdfPage), optional(session.endPdfPage)})
                .has_value();
        if (!kept) {
            return false;
        }
    }
    return std::all_of(sources.cbegin(), sources.cend(),
                       [&](const Source& source) { return refreshTotal(store, userId, source); });
}

bool ReadingSessions::setHistory(Store& store, qint64 userId, const Source& source,
                                 qint64 seconds) {
    // Leaves "reading_data" as it is, so a caller that changes the history has to call
    // refreshTotal as well.
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO reading_sessions (user_id, source_type,"
                            " source_id, start_time, end_time, length) VALUES (?, ?, ?, 0, 0, ?)"),
             {userId, source.type, source.id, seconds})
        .has_value();
}

bool ReadingSessions::refreshTotal(Store& store, qint64 userId, const Source& source) {
    using namespace readingsessions;
    const QVariantList args{userId, source.type, source.id};
    // The insert makes sure there is a row to update and leaves an existing one, with its rating
    // and review, alone. Numbered placeholders let three arguments serve both places in the
    // update. Summing afresh makes a repeated call harmless.
    return store
               .run(QStringLiteral("INSERT OR IGNORE INTO reading_data (user_id, source_type,"
                                   " source_id) VALUES (?, ?, ?)"),
                    args)
               .has_value() &&
           store
               .run(QStringLiteral(
                        "UPDATE reading_data SET total_seconds = (SELECT COALESCE(SUM(length), 0)"
                        " FROM reading_sessions WHERE user_id = ?1 AND source_type = ?2 AND"
                        " source_id = ?3) WHERE user_id = ?1 AND source_type = ?2 AND"
                        " source_id = ?3"),
                    args)
               .has_value();
}

} // namespace storeserver
