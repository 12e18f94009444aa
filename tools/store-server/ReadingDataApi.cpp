// A reader's data for one book or imported document ("/books/reading_data.json": total reading
// time (the sum of the reader's uploaded sessions, ReadingSessions), number of notes, the reader's
// star rating and review; for a document the store book it is bound to) and the shares readers
// report ("/shares": a book or a note posted elsewhere). Tests set the data through
// "/__test/reading-data" and read the shares back from
// "/__test/shares".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ReadingSessions.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <limits>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = std::numeric_limits<qint32>::max();
constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 2;
constexpr int kMaxReviewLength = 10000;
constexpr int kMaxNameLength = 255;
constexpr int kMaxSourceTypeLength = 16;

QString field(const char* name) {
    return QString::fromLatin1(name);
}

// Whose data a call names: a store book ("book") or an imported document ("document").
struct Source {
    QString type;
    qint64 id = 0;
};

std::optional<Source> readSource(BodyFields& fields) {
    const auto bookId = fields.integer(field("book_id"), 1, kMaxId, false);
    const auto documentId = fields.integer(field("document_id"), 1, kMaxId, false);
    if (!fields.ok() || bookId.has_value() == documentId.has_value()) {
        return std::nullopt;
    }
    return bookId ? Source{field("book"), *bookId} : Source{field("document"), *documentId};
}

// GET /books/reading_data.json with "book_id" or "document_id": the signed-in reader's data,
// zeros when nothing was recorded; "book_comment" only when the reader wrote a review.
ApiReply readingData(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const std::optional<Source> source = readSource(fields);
    if (!source) {
        return ApiReply::parameterError();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT total_seconds, notes_count, rating, review FROM reading_data"
                       " WHERE user_id = ? AND source_type = ? AND source_id = ?"),
        {request.user->id, source->type, source->id});
    if (!rows) {
        return ApiReply::failure(field("-1"));
    }
    QVariantMap reply{
        {field("total_time_in_seconds"), 0}, {field("notes_count"), 0}, {field("rating"), 0.0}};
    if (!rows->empty()) {
        const QVariantMap& row = rows->front();
        reply[field("total_time_in_seconds")] = row.value(field("total_seconds")).toLongLong();
        reply[field("notes_count")] = row.value(field("notes_count")).toLongLong();
        reply[field("rating")] = row.value(field("rating")).toDouble();
        const QString review = row.value(field("review")).toString();
        if (!review.isEmpty()) {
            reply[field("book_comment")] = QVariantMap{{field("content"), review}};
        }
    }
    if (source->type == u"document") {
        const qint64 bookId = context.store.integer(
            QStringLiteral("SELECT book_id FROM document_books WHERE document_id = ?"),
            {source->id});
        reply[field("document")] =
            QVariantMap{{field("id"), source->id}, {field("book_id"), bookId}};
    }
    return ApiReply::ok(reply);
}

// POST /shares with "share[source_id]" (decimal) and "share[source_type]" ("Book" or
// "Note"): records that the signed-in reader (or the device, for a visitor) shared it.
ApiReply share(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto sourceId = fields.text(field("share[source_id]"), kMaxNameLength);
    const auto sourceType = fields.text(field("share[source_type]"), kMaxSourceTypeLength);
    if (!fields.ok() || !sourceId || !sourceType ||
        (*sourceType != u"Book" && *sourceType != u"Note")) {
        return ApiReply::parameterError();
    }
    bool numeric = false;
    if (*sourceType == u"Book" && (sourceId->toLongLong(&numeric) <= 0 || !numeric)) {
        return ApiReply::parameterError();
    }
    const QVariant userId = request.user ? QVariant(request.user->id) : QVariant();
    const auto id = context.store.run(
        QStringLiteral("INSERT INTO shares (user_id, device_id, source_type, source_id)"
                       " VALUES (?, ?, ?, ?)"),
        {userId, request.device.value(field("uuid")).toString(), *sourceType, *sourceId});
    if (!id) {
        return ApiReply::failure(field("-1"));
    }
    return ApiReply::ok({{field("share"), QVariantMap{{field("id"), *id},
                                                      {field("source_id"), *sourceId},
                                                      {field("source_type"), *sourceType}}}});
}

// POST /__test/reading-data with "user_name", "book_id" or "document_id", and any of
// "total_time_in_seconds", "notes_count", "rating" (0 to 5), "content" (the review; empty
// removes it), "bound_book_id" (a document's store book).
ApiReply setReadingData(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(field("user_name"), kMaxNameLength);
    const std::optional<Source> source = readSource(fields);
    const auto seconds = fields.integer(field("total_time_in_seconds"), 0, kMaxSeconds, false);
    const auto notes = fields.integer(field("notes_count"), 0, kMaxId, false);
    const auto boundBook = fields.integer(field("bound_book_id"), 0, kMaxId, false);
    bool ratingOk = true;
    const double rating = request.fields.value(field("rating"), 0).toString().toDouble(&ratingOk);
    const QString review = request.fields.value(field("content")).toString();
    if (!fields.ok() || !name || !source || !ratingOk || rating < 0 || rating > 5 ||
        review.size() > kMaxReviewLength) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return ApiReply::failure(field("-1"));
    }
    const bool stored =
        context.store
            .run(QStringLiteral("INSERT OR REPLACE INTO reading_data (user_id, source_type,"
                                " source_id, total_seconds, notes_count, rating, review)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {user->id, source->type, source->id, seconds.value_or(0), notes.value_or(0),
                  rating, review})
            .has_value() &&
        // The seconds are what was read before any upload; the total sums the sessions.
        ReadingSessions::setHistory(context.store, user->id, {source->type, source->id},
                                    seconds.value_or(0)) &&
        ReadingSessions::refreshTotal(context.store, user->id, {source->type, source->id}) &&
        (!boundBook || source->type != u"document" ||
         context.store
             .run(QStringLiteral("INSERT OR REPLACE INTO document_books (document_id, book_id)"
                                 " VALUES (?, ?)"),
                  {source->id, *boundBook})
             .has_value());
    return stored ? ApiReply::ok({{field("user_id"), user->id}}) : ApiReply::failure(field("-1"));
}

// GET /__test/shares: every share recorded, oldest first.
ApiReply listShares(const ApiRequest&, ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT id, user_id, device_id, source_type, source_id FROM shares"
                       " ORDER BY id"));
    if (!rows) {
        return ApiReply::failure(field("-1"));
    }
    QVariantList shares;
    for (const QVariantMap& row : *rows) {
        shares.append(row);
    }
    return ApiReply::ok({{field("shares"), shares}});
}

} // namespace

void registerReadingDataApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_data ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " source_type TEXT NOT NULL,"
                                     " source_id INTEGER NOT NULL,"
                                     " total_seconds INTEGER NOT NULL DEFAULT 0,"
                                     " notes_count INTEGER NOT NULL DEFAULT 0,"
                                     " rating REAL NOT NULL DEFAULT 0,"
                                     " review TEXT NOT NULL DEFAULT '',"
                                     " PRIMARY KEY (user_id, source_type, source_id))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS document_books ("
                                     " document_id INTEGER PRIMARY KEY,"
                                     " book_id INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS shares ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER REFERENCES users(id),"
                                     " device_id TEXT NOT NULL DEFAULT '',"
                                     " source_type TEXT NOT NULL,"
                                     " source_id TEXT NOT NULL)"));
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/books/reading_data.json"),
                      readingData);
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/shares"), share);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/reading-data"), setReadingData);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/shares"), listShares);
}

} // namespace storeserver
