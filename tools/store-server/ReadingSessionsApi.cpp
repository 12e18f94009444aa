// Reading sessions readers upload (POST "/reading_data.json": a batch of sessions in "data",
// the books read to the end in "book_percent"), kept once per user, book or document, and
// start time (ReadingSessions). Tests make the k-th upload from now fail, answer a code, or
// store and then lose its reply ("/__test/reading-sessions/faults"), and read what was kept
// ("/__test/reading-sessions").

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ReadingSessions.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <limits>

namespace storeserver {

namespace readingsessionsapi {

constexpr qint64 kMaxId = std::numeric_limits<qint32>::max();
// 2^40, the limit for times and lengths alike. Even a full batch of 500 such lengths adds up to
// less than 2^49, well inside qint64.
constexpr qint64 kMaxTime = qint64(1) << 40;
constexpr int kMaxData = 240 * 1024;
constexpr int kMaxSessionsPerBatch = 500;
constexpr int kMaxChapter = 1024;
constexpr int kMaxNameLength = 255;
constexpr int kMaxFaultKind = 16;
constexpr int kMaxBatchesAhead = 100000;

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A decimal text (or a JSON number) of min..max.
std::optional<qint64> decimal(const QVariant& value, qint64 min, qint64 max) {
    bool ok = false;
    // Text and numbers take separate paths since only the text conversion reports success itself;
    // for a number the comma expression sets ok by hand. "12" and 12 both give 12, while "12x", an
    // empty text, null and an absent field leave ok false and are refused.
    const qint64 number =
        value.typeId() == QMetaType::QString
            ? value.toString().toLongLong(&ok)
            : (value.canConvert<qint64>() && !value.isNull() ? (ok = true, value.toLongLong()) : 0);
    if (!ok || number < min || number > max) {
        return std::nullopt;
    }
    return number;
}

std::optional<ReadingSessions::Source> sourceOf(const QVariantMap& entry) {
    const bool book = entry.contains(key("book_id"));
    // Equal results mean both ids or neither, and the entry then names no single source.
    if (book == entry.contains(key("document_id"))) {
        return std::nullopt;
    }
    // Ids start at 1, so 0 is refused like a missing id.
    const auto id = decimal(entry.value(key(book ? "book_id" : "document_id")), 1, kMaxId);
    if (!id) {
        return std::nullopt;
    }
    return ReadingSessions::Source{key(book ? "book" : "document"), *id};
}

// An optional field: absent is fine, present must read.
bool readOptional(const QVariantMap& entry, const char* name, qint64 max,
                  std::optional<qint64>& into) {
    // Absent leaves `into` empty and is stored as NULL. A present but unreadable value returns
    // false, which makes the whole session malformed instead of dropping the field silently.
    if (!entry.contains(key(name))) {
        return true;
    }
    into = decimal(entry.value(key(name)), 0, max);
    return into.has_value();
}

std::optional<ReadingSessions::Session> sessionOf(const QVariant& item) {
    // Only a JSON object can be a session; a number or a nested array in the batch refuses it.
    if (item.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap entry = item.toMap();
    const auto source = sourceOf(entry);
    // Starts at 1 and not 0 because ReadingSessions keeps the time from before the uploads under
    // start 0; a session uploaded with 0 would hit that row.
    const auto start = decimal(entry.value(key("start_time")), 1, kMaxTime);
    const auto end = decimal(entry.value(key("end_time")), 1, kMaxTime);
    const auto length = decimal(entry.value(key("length")), 0, kMaxTime);
    // End may equal start. The length is a field of its own, not computed from the two times, and
    // it is what the totals add up.
    if (!source || !start || !end || !length || *end < *start) {
        return std::nullopt;
    }
    ReadingSessions::Session session;
    session.source = *source;
    session.startTime = *start;
    session.endTime = *end;
    session.length = *length;
    session.startChapter = entry.value(key("start_chapter")).toString();
    session.endChapter = entry.value(key("end_chapter")).toString();
    if (session.startChapter.size() > kMaxChapter || session.endChapter.size() > kMaxChapter ||
        !readOptional(entry, "start_para_idx", kMaxId, session.startParaIdx) ||
        !readOptional(entry, "end_para_idx", kMaxId, session.endParaIdx) ||
        !readOptional(entry, "start_pdf_page", kMaxId, session.startPdfPage) ||
        !readOptional(entry, "end_pdf_page", kMaxId, session.endPdfPage)) {
        return std::nullopt;
    }
    return session;
}

// Despite the name a share from 0 to 1: half a book is 0.5, not 50.
struct Percent {
    ReadingSessions::Source source;
    double percent = 0;
};

std::optional<std::vector<Percent>> percentsOf(const QVariantMap& fields) {
    std::vector<Percent> percents;
    // No field is a valid upload without percentages and gives an empty list; nullopt is kept for
    // a malformed one, so that uploadSessions can tell the two apart.
    if (!fields.contains(key("book_percent"))) {
        return percents;
    }
    const auto list = platform::Json::parseArray(fields.value(key("book_percent")).toByteArray());
    if (!list.ok() || list.value.size() > kMaxSessionsPerBatch) {
        return std::nullopt;
    }
    for (const QVariant& item : list.value) {
        // An item that is not an object turns into an empty map, which sourceOf then refuses
        // because it names neither id.
        const QVariantMap entry = item.toMap();
        const auto source = sourceOf(entry);
        const QVariant percent = entry.value(key("percent"));
        if (!source || !percent.canConvert<double>() || percent.toDouble() < 0 ||
            percent.toDouble() > 1) {
            return std::nullopt;
        }
        percents.push_back({*source, percent.toDouble()});
    }
    return percents;
}

// The fault set for this upload, by its number since the server started.
struct UploadFault {
    QString kind;
    QString code;
};

std::optional<UploadFault> takeFault(Store& store) {
    // Counted before anything else is looked at, so an upload that is later refused still uses up
    // a number. The faults are matched against this count.
    store.run(QStringLiteral("UPDATE reading_upload_count SET count = count + 1"));
    const qint64 number = store.integer(QStringLiteral("SELECT count FROM reading_upload_count"));
    const auto rows = store.query(
        QStringLiteral("SELECT kind, code FROM reading_upload_faults WHERE upload = ?"), {number});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    // A fault works once: the client's retry gets the next number and goes through unless that one
    // has a fault too.
    store.run(QStringLiteral("DELETE FROM reading_upload_faults WHERE upload = ?"), {number});
    return UploadFault{rows->front().value(key("kind")).toString(),
                       rows->front().value(key("code")).toString()};
}

// An ordinary success marked to be cut off. It serves two cases that look the same to the client:
// an upload that was not kept ("drop") and one that was ("lost").
ApiReply dropped() {
    ApiReply reply = ApiReply::ok();
    reply.dropConnection = true;
    return reply;
}

// POST /reading_data.json with "data" (a JSON array of sessions), optional "book_percent",
// "company_id" and "dept_id": every session kept (a copy at least as long replaces the
// earlier one); a malformed batch keeps nothing.
ApiReply uploadSessions(const ApiRequest& request, ServerContext& context) {
    // Taken before the login check, so a fault also hits uploads without a user. Outside test mode
    // nothing is counted and no fault applies.
    const std::optional<UploadFault> fault = context.test ? takeFault(context.store) : std::nullopt;
    if (fault && fault->kind == u"drop") {
        return dropped();
    }
    if (fault && fault->kind == u"code") {
        return ApiReply::failure(fault->code);
    }
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto data = fields.text(key("data"), kMaxData);
    // Read only to check their range: the values are not used, and a bad one shows in fields.ok()
    // below.
    fields.integer(key("company_id"), 0, kMaxId, false);
    fields.integer(key("dept_id"), 0, kMaxId, false);
    const auto list =
        data ? platform::Json::parseArray(data->toUtf8()) : platform::JsonResult<QVariantList>{};
    if (!fields.ok() || !list.ok() || list.value.size() > kMaxSessionsPerBatch) {
        return ApiReply::parameterError();
    }
    // The sessions and the percentages are parsed completely before the transaction begins, so a
    // single malformed entry refuses the upload with nothing written.
    std::vector<ReadingSessions::Session> sessions;
    for (const QVariant& item : list.value) {
        const auto session = sessionOf(item);
        if (!session) {
            return ApiReply::parameterError();
        }
        sessions.push_back(*session);
    }
    const auto percents = percentsOf(request.fields);
    if (!percents) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    // One transaction covers history, sessions, totals and percentages, since
    // ReadingSessions::record opens none. After a failure the && chain skips the remaining writes
    // and the rollback takes back the earlier ones.
    bool kept = store.exec(QStringLiteral("BEGIN"));
    kept = kept && ReadingSessions::record(store, request.user->id, sessions);
    // The highest share ever sent stays: after 0.8, a late upload with 0.3 leaves 0.8. This makes
    // the order in which uploads arrive irrelevant.
    for (const Percent& percent : *percents) {
        kept = kept &&
               store
                   .run(QStringLiteral("INSERT INTO reading_percents (user_id, source_type,"
                                       " source_id, percent) VALUES (?, ?, ?, ?) ON CONFLICT DO"
                                       " UPDATE SET percent = MAX(percent, excluded.percent)"),
                        {request.user->id, percent.source.type, percent.source.id, percent.percent})
                   .has_value();
    }
    // A successful rollback is still a failed upload, hence the second test of kept; a failed
    // COMMIT is answered the same way.
    if (!store.exec(kept ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) || !kept) {
        return ApiReply::failure(key("-1"));
    }
    // Kept, but the reply never arrives.
    return fault && fault->kind == u"lost" ? dropped() : ApiReply::ok();
}

// POST /__test/reading-sessions/faults with "batch" (1: the next upload) and "kind": "drop"
// (the connection closes, nothing kept), "code" (answers "code", nothing kept) or "lost"
// (kept, then the connection closes).
ApiReply setUploadFault(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto batch = fields.integer(key("batch"), 1, kMaxBatchesAhead);
    const auto kind = fields.text(key("kind"), kMaxFaultKind);
    // "code" is required only for the kind that answers it. An absent kind compares unequal here
    // and is caught by fields.ok() below.
    const auto code = fields.text(key("code"), kMaxFaultKind, kind == u"code");
    if (!fields.ok() || (*kind != u"drop" && *kind != u"code" && *kind != u"lost")) {
        return ApiReply::parameterError();
    }
    // Turns "the k-th from now" into an upload number: with 4 uploads counted, batch 2 becomes 6,
    // so upload 5 passes and 6 meets the fault. A second fault for the same number replaces the
    // first.
    const qint64 now =
        context.store.integer(QStringLiteral("SELECT count FROM reading_upload_count"));
    return context.store
                   .run(QStringLiteral("INSERT OR REPLACE INTO reading_upload_faults (upload, kind,"
                                       " code) VALUES (?, ?, ?)"),
                        {now + *batch, *kind, code.value_or(QString())})
                   .has_value()
               ? ApiReply::ok()
               : ApiReply::failure(key("-1"));
}

// GET /__test/reading-sessions with "user_name": the reader's sessions ("sessions", by source
// and start; the record from before any upload has start 0), the books read to the end
// ("percents"), the reading time each source's figures show ("totals": "total_seconds") and
// the uploads answered so far ("uploads"); DELETE forgets every session.
ApiReply readSessions(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(key("user_name"), kMaxNameLength);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    // Without a user the three queries are skipped and yield nullopt, so a failed lookup and a
    // failed query end in the same "-1" below. A reader who has uploaded nothing gets empty lists
    // instead.
    const auto sessions =
        user ? context.store.query(QStringLiteral("SELECT * FROM reading_sessions WHERE"
                                                  " user_id = ? ORDER BY source_type,"
                                                  " source_id, start_time"),
                                   {user->id})
             : std::nullopt;
    const auto percents =
        user ? context.store.query(QStringLiteral("SELECT source_type, source_id, percent FROM"
                                                  " reading_percents WHERE user_id = ?"),
                                   {user->id})
             : std::nullopt;
    const auto totals =
        user ? context.store.query(QStringLiteral("SELECT source_type, source_id, total_seconds"
                                                  " FROM reading_data WHERE user_id = ?"),
                                   {user->id})
             : std::nullopt;
    if (!sessions || !percents || !totals) {
        return ApiReply::failure(key("-1"));
    }
    QVariantList sessionList;
    for (const QVariantMap& row : *sessions) {
        sessionList.append(row);
    }
    QVariantList percentList;
    for (const QVariantMap& row : *percents) {
        percentList.append(row);
    }
    QVariantList totalList;
    for (const QVariantMap& row : *totals) {
        totalList.append(row);
    }
    return ApiReply::ok({{key("sessions"), sessionList},
                         {key("totals"), totalList},
                         {key("percents"), percentList},
                         {key("uploads"), context.store.integer(QStringLiteral(
                                              "SELECT count FROM reading_upload_count"))}});
}

// Clears the sessions of all readers and the pending faults, but not the upload count, the
// percentages or "reading_data". The next upload for a source therefore finds no sessions and
// takes the total_seconds still standing there as its history.
ApiReply clearSessions(const ApiRequest&, ServerContext& context) {
    return context.store.exec(QStringLiteral("DELETE FROM reading_sessions;"
                                             " DELETE FROM reading_upload_faults"))
               ? ApiReply::ok()
               : ApiReply::failure(key("-1"));
}

} // namespace readingsessionsapi

void registerReadingSessionsApi(ApiRegistry& registry) {
    using namespace readingsessionsapi;
    registry.addTable(ReadingSessions::createStatement());
    // One row per reader and source; this key is the conflict that makes the upload raise an
    // existing share instead of adding a row.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_percents ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " source_type TEXT NOT NULL, source_id INTEGER NOT NULL,"
                                     " percent REAL NOT NULL,"
                                     " PRIMARY KEY (user_id, source_type, source_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_upload_faults ("
                                     " upload INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
                                     " code TEXT NOT NULL)"));
    // Holds a single number and has no key; the start task below makes sure of its one row.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_upload_count ("
                                     " count INTEGER NOT NULL)"));
    // takeFault only updates the row, so in an empty table the count would not move and no fault
    // would find its number. The condition keeps a second start from adding another row or
    // resetting a count already there.
    registry.addStartTask([](ServerContext& context) {
        return context.store
            .run(QStringLiteral("INSERT INTO reading_upload_count SELECT 0 WHERE NOT EXISTS"
                                " (SELECT 1 FROM reading_upload_count)"))
            .has_value();
    });
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/reading_data.json"), uploadSessions);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/reading-sessions/faults"),
                         setUploadFault);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/reading-sessions"), readSessions);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/reading-sessions"),
                         clearSessions);
}

} // namespace storeserver
