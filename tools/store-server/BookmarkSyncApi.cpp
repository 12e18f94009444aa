// Bookmarks and reading positions that travel between a reader's devices ("sendZoZurumark" on
// the notes service). One call carries, per book, the device's changes since its last sync of
// that book ("version", seconds) and answers the changes since then with a new sync time:
// every bookmark changed after "version" (the caller's own new ones too, so they learn their
// ids) and the reading position when another device set it after "version". A change older
// (by device time) than the stored one loses; a position pushed with "force" 2 always wins.
// Tests stand in for another device through "/__test/bookmark-sync/mark" and "…/position".

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantList>

#include <limits>

namespace storeserver {

namespace {

constexpr char kService[] = "notes";
constexpr char kFunction[] = "sendZoZurumark";
constexpr char kOtherDevice[] = "other-device";
// Upper bound for the book ids named by the test hooks; the sync call itself allows ids up to
// kMaxNumber.
constexpr qint64 kMaxId = std::numeric_limits<qint32>::max();
constexpr qint64 kMaxNumber = std::numeric_limits<qint64>::max() / 2;
// 100 years of 365 days are 3,153,600,000 seconds, more than a 32-bit int holds, hence the LL. A
// time in milliseconds, such as 1,700,000,000,000, falls outside the range.
constexpr qint64 kMaxSeconds = 100LL * 365 * 24 * 3600;
constexpr int kMaxDeviceId = 128;
constexpr int kMaxText = 4000;
constexpr int kMaxBooks = 1000;
constexpr int kMaxItems = 5000;
// How the gateway names a book kind: a store book or a reader's imported document.
constexpr char kStoreBook[] = "ebook";
constexpr char kImportedBook[] = "import";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

double nowSeconds() {
    // Keeps the milliseconds as a fraction. "version" is read as a whole number, so a change
    // stored at 1700000000.25 still counts as later than version 1700000000 and is sent again
    // instead of being missed.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// A number of the body (JSON number or decimal text); nothing when absent or not a number.
std::optional<double> number(const QVariantMap& values, const char* name) {
    const QVariant value = values.value(key(name));
    bool ok = false;
    double result = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::QString:
        result = value.toDouble(&ok);
        break;
    default:
        break;
    }
    return ok ? std::optional<double>(result) : std::nullopt;
}

// Kind and id name a book only together, since a store book and an imported document may have the
// same number; the queries below therefore compare both.
struct Book {
    QString kind;
    qint64 id = 0;
};

// Where a bookmark or position lies: an EPUB place or a PDF page.
struct Place {
    // 1 for an EPUB place, 0 for a page. When readPlace fills this, the members of the other kind
    // stay at their defaults, so that markAt can compare all of them.
    qint64 ebookType = 1;
    QString epubItem;
    qint64 x1 = 0;
    qint64 y1 = 0;
    qint64 page = 0;
};

// An item's place: an EPUB place when it names a chapter ("epubItem"), else a page.
std::optional<Place> readPlace(BodyFields& fields, const QVariantMap& values) {
    Place place;
    // The presence of "epubItem" alone decides the kind; an "ebookType" in the item is not read.
    // An item with "epubItem" "c1" and "x1" 7 gives type 1, x1 7 and y1 0; one with just "offset"
    // 12 gives type 0 and page 12.
    if (values.contains(key("epubItem"))) {
        place.epubItem = fields.text(key("epubItem"), kMaxText).value_or(QString());
        place.x1 = fields.integer(key("x1"), 0, kMaxNumber, false).value_or(0);
        place.y1 = fields.integer(key("y1"), 0, kMaxNumber, false).value_or(0);
    } else {
        place.ebookType = 0;
        place.page = fields.integer(key("offset"), 0, kMaxNumber, false).value_or(0);
    }
    return fields.ok() ? std::optional<Place>(place) : std::nullopt;
}

// Writes the place of a stored row under the names readPlace takes, and only those of its own
// kind, so an item sent out reads back as the same place.
void writePlace(QVariantMap& item, const QVariantMap& row) {
    const qint64 ebookType = row.value(key("ebook_type")).toLongLong();
    item.insert(key("ebookType"), ebookType);
    if (ebookType == 1) {
        item.insert(key("epubItem"), row.value(key("epub_item")).toString());
        item.insert(key("x1"), row.value(key("x1")).toLongLong());
        item.insert(key("y1"), row.value(key("y1")).toLongLong());
    } else {
        item.insert(key("offset"), row.value(key("page")).toLongLong());
    }
}

// The mark at the same place of the user's book, when there is one.
std::optional<QVariantMap> markAt(Store& store, qint64 userId, const Book& book,
                                  const Place& place) {
    // The place columns of the other kind are compared too, at their defaults. Deleted marks
    // (valid 0) match as well, which lets applyMark revive one instead of adding a second row; of
    // several matches the lowest id counts. A store error reads as no match.
    const auto rows = store.query(
        QStringLiteral("SELECT * FROM synced_bookmarks WHERE user_id = ? AND book_kind = ? AND"
                       " book_id = ? AND ebook_type = ? AND epub_item = ? AND x1 = ? AND y1 = ?"
                       " AND page = ? ORDER BY id LIMIT 1"),
        {userId, book.kind, book.id, place.ebookType, place.epubItem, place.x1, place.y1,
         place.page});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// Asks for the user and the book beside the id, so an id of another reader or another book finds
// nothing and applyMark goes on as if the id were unknown.
std::optional<QVariantMap> markWithId(Store& store, qint64 userId, const Book& book, qint64 id) {
    const auto rows =
        store.query(QStringLiteral("SELECT * FROM synced_bookmarks WHERE id = ? AND user_id = ? AND"
                                   " book_kind = ? AND book_id = ?"),
                    {id, userId, book.kind, book.id});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// A bookmark change as it will be stored. deviceTime comes from the device and decides which
// change wins; the server's own time goes to writeMark separately as changedAt and decides which
// syncs report the row.
struct MarkChange {
    Place place;
    QString title;
    QString note;
    qint64 deviceTime = 0;
    // False for a deletion. The row then stays with valid 0, so that changesSince can tell the
    // other devices about it.
    bool valid = true;
    QString deviceId;
};

bool writeMark(Store& store, qint64 userId, const Book& book, std::optional<qint64> id,
               const MarkChange& change, double changedAt) {
    const Place& p = change.place;
    // The update goes by id alone and keeps the row's user and book; applyMark passes only ids it
    // has looked up under both.
    if (id) {
        return store
            .run(QStringLiteral("UPDATE synced_bookmarks SET ebook_type = ?, epub_item = ?,"
                                " x1 = ?, y1 = ?, page = ?, chapter_title = ?, note = ?,"
                                " device_time = ?, valid = ?, device_id = ?, changed_at = ?"
                                " WHERE id = ?"),
                 {p.ebookType, p.epubItem, p.x1, p.y1, p.page, change.title, change.note,
                  change.deviceTime, int(change.valid), change.deviceId, changedAt, *id})
            .has_value();
    }
    return store
        .run(QStringLiteral("INSERT INTO synced_bookmarks (user_id, book_kind, book_id,"
                            " ebook_type, epub_item, x1, y1, page, chapter_title, note,"
                            " device_time, valid, device_id, changed_at)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {userId, book.kind, book.id, p.ebookType, p.epubItem, p.x1, p.y1, p.page, change.title,
              change.note, change.deviceTime, int(change.valid), change.deviceId, changedAt})
        .has_value();
}

// A bookmark change of a device: by its id when it names one of the user's marks, else by
// its place. An older change (by device time) than the stored one loses; a deletion of a mark
// the server does not know is dropped.
bool applyMark(Store& store, qint64 userId, const Book& book, std::optional<qint64> id,
               const MarkChange& change, double changedAt) {
    std::optional<QVariantMap> stored = id ? markWithId(store, userId, book, *id) : std::nullopt;
    // The place is tried only for a live mark, so sending the same new bookmark twice updates one
    // row. A deletion needs a known id: without one it is dropped even when a mark lies at its
    // place.
    if (!stored && change.valid) {
        stored = markAt(store, userId, book, change.place);
    }
    if (!stored) {
        return !change.valid || writeMark(store, userId, book, std::nullopt, change, changedAt);
    }
    // Adding a bookmark without an id where a deleted one lies brings that one back whatever the
    // device times. If the deletion has device time 200, a new mark at 150 is stored, but a change
    // at 150 that names the id loses. A change with an equal time wins.
    const bool revives = change.valid && !stored->value(key("valid")).toBool() && !id;
    if (!revives && change.deviceTime < stored->value(key("device_time")).toLongLong()) {
        // Losing is no error: the sync goes on, and changesSince returns the stored mark if it
        // changed after the device's version.
        return true;
    }
    return writeMark(store, userId, book, stored->value(key("id")).toLongLong(), change, changedAt);
}

struct PositionChange {
    Place place;
    // The three pdf values are stored for either kind of place, but changesSince sends them only
    // with a page.
    double pdfScaling = 0;
    QString pdfLeft;
    QString pdfTop;
    double percent = 0;
    qint64 deviceTime = 0;
    bool force = false;
    QString deviceId;
};

bool applyPosition(Store& store, qint64 userId, const Book& book, const PositionChange& change,
                   double changedAt) {
    // -1 stands for no stored position. Device times start at 0, so a first position counts as
    // newer.
    const qint64 storedTime = store.integer(
        QStringLiteral("SELECT device_time FROM synced_positions WHERE user_id = ? AND"
                       " book_kind = ? AND book_id = ?"),
        {userId, book.kind, book.id}, -1);
    // Unlike with bookmarks, an equal time loses: with 100 stored, 100 changes nothing and 101
    // replaces. A repeated push therefore does not renew changed_at and is not announced to the
    // other devices again.
    if (!change.force && change.deviceTime <= storedTime) {
        return true;
    }
    const Place& p = change.place;
    // The key of user, kind and book makes this replace the whole row, so pdf values missing from
    // the new position are not carried over from the old one.
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO synced_positions (user_id, book_kind,"
                            " book_id, ebook_type, epub_item, x1, y1, page, pdf_scaling,"
                            " pdf_left, pdf_top, percent, device_time, device_id, changed_at)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {userId, book.kind, book.id, p.ebookType, p.epubItem, p.x1, p.y1, p.page,
              change.pdfScaling, change.pdfLeft, change.pdfTop, change.percent, change.deviceTime,
              change.deviceId, changedAt})
        .has_value();
}

// One item of a book's "list"; false for an item that does not read.
bool applyItem(Store& store, qint64 userId, const Book& book, const QVariant& entry,
               const QString& deviceId, double changedAt) {
    if (entry.typeId() != QMetaType::QVariantMap) {
        return false;
    }
    const QVariantMap values = entry.toMap();
    BodyFields fields(values);
    // An item without "dataType" is a reading position; 1 marks a bookmark.
    const qint64 dataType = fields.integer(key("dataType"), 0, 1, false).value_or(0);
    const auto place = readPlace(fields, values);
    const auto deviceTime = fields.integer(key("deviceTime"), 0, kMaxSeconds);
    if (!place || !deviceTime) {
        return false;
    }
    if (dataType == 1) {
        const auto id = fields.integer(key("id"), 1, kMaxNumber, false);
        const auto valid = fields.integer(key("valid"), 0, 1);
        const auto title = fields.text(key("epubChapterTitle"), kMaxText, false);
        const auto note = fields.text(key("note"), kMaxText, false);
        // Checked before anything is written, and before *valid is read, which has no value when
        // that field failed.
        if (!fields.ok()) {
            return false;
        }
        return applyMark(store, userId, book, id,
                         {*place, title.value_or(QString()), note.value_or(QString()), *deviceTime,
                          *valid == 1, deviceId},
                         changedAt);
    }
    // Only 2 forces; 1 or a missing value leaves the decision to the device times.
    const auto force = fields.integer(key("force"), 1, 2, false);
    const auto left = fields.text(key("pdfScalingLeft"), 64, false);
    const auto top = fields.text(key("pdfScalingTop"), 64, false);
    if (!fields.ok()) {
        return false;
    }
    // Scaling and percent go through number(), so a value that is no number counts as 0 instead of
    // failing the item.
    return applyPosition(store, userId, book,
                         {*place, number(values, "pdfScaling").value_or(0),
                          left.value_or(QString()), top.value_or(QString()),
                          number(values, "percent").value_or(0), *deviceTime, force == 2, deviceId},
                         changedAt);
}

// What the device has not seen of a book: the marks changed after `since`, and the position
// when another device set it after `since`.
QVariantList changesSince(Store& store, qint64 userId, const Book& book, double since,
                          const QString& deviceId) {
    QVariantList list;
    // An imported document has no store id, so its items carry ebookId 0; the reply entry names it
    // by "importBookId".
    const qint64 ebookId = book.kind == key(kStoreBook) ? book.id : 0;
    // Deleted marks are not filtered out: they go out with valid 0, so a device can remove its
    // copy.
    const auto marks = store.query(
        QStringLiteral("SELECT * FROM synced_bookmarks WHERE user_id = ? AND book_kind = ? AND"
                       " book_id = ? AND changed_at > ? ORDER BY id"),
        {userId, book.kind, book.id, since});
    for (const QVariantMap& row : marks.value_or(std::vector<QVariantMap>())) {
        QVariantMap item{{key("id"), row.value(key("id")).toLongLong()},
                         {key("dataType"), 1},
                         {key("ebookId"), ebookId},
                         {key("epubChapterTitle"), row.value(key("chapter_title")).toString()},
                         {key("note"), row.value(key("note")).toString()},
                         {key("deviceTime"), row.value(key("device_time")).toLongLong()},
                         {key("valid"), row.value(key("valid")).toLongLong()}};
        writePlace(item, row);
        list.append(item);
    }
    // The caller's own device is left out, so it is not sent a position it has just pushed. The
    // table's key allows at most one row here.
    const auto positions = store.query(
        QStringLiteral("SELECT * FROM synced_positions WHERE user_id = ? AND book_kind = ? AND"
                       " book_id = ? AND changed_at > ? AND device_id <> ?"),
        {userId, book.kind, book.id, since, deviceId});
    for (const QVariantMap& row : positions.value_or(std::vector<QVariantMap>())) {
        QVariantMap item{{key("dataType"), 0},
                         {key("ebookId"), ebookId},
                         {key("percent"), row.value(key("percent")).toDouble()},
                         {key("deviceTime"), row.value(key("device_time")).toLongLong()}};
        writePlace(item, row);
        if (row.value(key("ebook_type")).toLongLong() != 1) {
            item.insert(key("pdfScaling"), row.value(key("pdf_scaling")).toDouble());
            item.insert(key("pdfScalingLeft"), row.value(key("pdf_left")).toString());
            item.insert(key("pdfScalingTop"), row.value(key("pdf_top")).toString());
        }
        list.append(item);
    }
    return list;
}

// A book entry's book: "importBookId" (a document's server id) before "ebookId".
std::optional<Book> readBook(BodyFields& fields) {
    const auto imported = fields.integer(key("importBookId"), 1, kMaxNumber, false);
    const auto ebook = fields.integer(key("ebookId"), 1, kMaxNumber, false);
    if (!fields.ok() || (!imported && !ebook)) {
        return std::nullopt;
    }
    return imported ? Book{key(kImportedBook), *imported} : Book{key(kStoreBook), *ebook};
}

// The reply entry of one book, after its changes were applied.
std::optional<QVariantMap> syncBook(Store& store, qint64 userId, const QVariant& entry,
                                    const QString& deviceId, double now) {
    if (entry.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap values = entry.toMap();
    BodyFields fields(values);
    const auto book = readBook(fields);
    const auto version = fields.integer(key("version"), 0, kMaxSeconds);
    fields.integer(key("ebookType"), 0, 1, false);
    const QVariant items = values.value(key("list"));
    // A missing or null "list" means there is nothing to store and the device only asks for news.
    // Any other value that is not a list fails the entry.
    const bool hasList = values.contains(key("list")) && !platform::Json::isNull(items);
    if (!book || !version || (hasList && items.typeId() != QMetaType::QVariantList) ||
        items.toList().size() > kMaxItems) {
        return std::nullopt;
    }
    // Changes are applied before changesSince reads, so the reply already reflects what the device
    // has just sent. A failing item ends the book, and sendZoZurumark then rolls back the whole
    // call.
    for (const QVariant& item : items.toList()) {
        if (!applyItem(store, userId, *book, item, deviceId, now)) {
            return std::nullopt;
        }
    }
    // The new version is the same time that the rows written above carry as changed_at, and
    // changesSince asks for strictly later ones.
    QVariantMap reply{
        {key("version"), now},
        {key("list"), changesSince(store, userId, *book, double(*version), deviceId)}};
    // The id goes out as text for a document but as a number for a store book.
    if (book->kind == key(kImportedBook)) {
        reply.insert(key("importBookId"), QString::number(book->id));
    } else {
        reply.insert(key("ebookId"), book->id);
    }
    return reply;
}

// "sendZoZurumark" (notes service; needs a user whose pin is "userId"): applies each book's
// changes and answers "bookList" with each book's changes since its "version" and a new one.
// A request that does not read changes nothing.
ApiReply sendZoZurumark(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto deviceId = fields.text(key("uuid"), kMaxDeviceId);
    const auto userId = fields.text(key("userId"), kMaxDeviceId);
    const QVariant books = request.body.value(key("bookList"));
    if (!fields.ok() || books.typeId() != QMetaType::QVariantList ||
        books.toList().size() > kMaxBooks) {
        return ApiReply::parameterError();
    }
    // "userId" carries the pin, not the numeric id; the sync tables are keyed by request.user->id.
    if (*userId != request.user->pin) {
        return ApiReply::failure(key(replycode::kIllegalLogin));
    }
    Store& store = context.store;
    // One time for the whole call, so the rows it writes and the versions it returns agree across
    // the books.
    const double now = nowSeconds();
    // All books share one transaction: if the third of three entries fails, the changes of the
    // first two are undone too.
    store.exec(QStringLiteral("BEGIN"));
    QVariantList replies;
    for (const QVariant& entry : books.toList()) {
        const auto reply = syncBook(store, request.user->id, entry, *deviceId, now);
        if (!reply) {
            store.exec(QStringLiteral("ROLLBACK"));
            return ApiReply::parameterError();
        }
        replies.append(*reply);
    }
    if (!store.exec(QStringLiteral("COMMIT"))) {
        // A failed COMMIT can leave the transaction open; the rollback ends it, so that a later
        // BEGIN does not run into it.
        store.exec(QStringLiteral("ROLLBACK"));
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok({{key("bookList"), replies}});
}

// The user and book a hook names: "user_name" and "ebook_id" or "import_book_id".
struct HookTarget {
    qint64 userId = 0;
    Book book;
    Place place;
    qint64 deviceTime = 0;
    QString deviceId;
};

std::optional<HookTarget> readHookTarget(BodyFields& fields, ServerContext& context) {
    const auto name = fields.text(key("user_name"), kMaxDeviceId);
    const auto ebook = fields.integer(key("ebook_id"), 1, kMaxId, false);
    const auto imported = fields.integer(key("import_book_id"), 1, kMaxId, false);
    const auto ebookType = fields.integer(key("ebook_type"), 0, 1, false);
    const auto epubItem = fields.text(key("epub_item"), kMaxText, false);
    const auto x1 = fields.integer(key("x1"), 0, kMaxNumber, false);
    const auto y1 = fields.integer(key("y1"), 0, kMaxNumber, false);
    const auto page = fields.integer(key("offset"), 0, kMaxNumber, false);
    const auto deviceTime = fields.integer(key("device_time"), 0, kMaxSeconds);
    const auto deviceId = fields.text(key("device_id"), kMaxDeviceId, false);
    // Exactly one of the two ids must be given: has_value() is equal on both sides when both or
    // neither are there.
    if (!fields.ok() || !name || ebook.has_value() == imported.has_value()) {
        return std::nullopt;
    }
    // Looked up after the fields above have been checked, because it may add a user.
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return std::nullopt;
    }
    // Here the kind comes from "ebook_type" (EPUB when missing), not from the presence of
    // "epub_item" as in readPlace.
    return HookTarget{user->id,
                      ebook ? Book{key(kStoreBook), *ebook} : Book{key(kImportedBook), *imported},
                      {ebookType.value_or(1), epubItem.value_or(QString()), x1.value_or(0),
                       y1.value_or(0), page.value_or(0)},
                      *deviceTime,
                      deviceId.value_or(key(kOtherDevice))};
}

// POST /__test/bookmark-sync/mark: another device's bookmark change ("id" to change a known
// mark; "valid" 0 deletes), as "sendZoZurumark" would store it; answers "id".
ApiReply setMark(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto target = readHookTarget(fields, context);
    const auto id = fields.integer(key("id"), 1, kMaxNumber, false);
    // Optional here and 1 by default, while a synced bookmark must state it.
    const auto valid = fields.integer(key("valid"), 0, 1, false);
    const auto title = fields.text(key("chapter_title"), kMaxText, false);
    const auto note = fields.text(key("note"), kMaxText, false);
    if (!fields.ok() || !target) {
        return ApiReply::parameterError();
    }
    const MarkChange change{target->place,      title.value_or(QString()), note.value_or(QString()),
                            target->deviceTime, valid.value_or(1) == 1,    target->deviceId};
    // Goes to writeMark directly, so device times are not compared and an older device_time is
    // stored too. changed_at is the server's present time, so a device with an earlier version
    // gets the change at its next sync.
    if (!writeMark(context.store, target->userId, target->book, id, change, nowSeconds())) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    // writeMark does not return the id of a new row, so the mark is looked up again by its place;
    // a given id is answered as it came.
    const auto stored = id ? std::optional<QVariantMap>(QVariantMap{{key("id"), *id}})
                           : markAt(context.store, target->userId, target->book, target->place);
    return ApiReply::ok({{key("id"), stored ? stored->value(key("id")).toLongLong() : 0}});
}

// POST /__test/bookmark-sync/position: another device's reading position, stored whatever
// was there ("percent", "pdf_scaling").
ApiReply setPosition(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto target = readHookTarget(fields, context);
    if (!fields.ok() || !target) {
        return ApiReply::parameterError();
    }
    PositionChange change;
    change.place = target->place;
    change.percent = number(request.fields, "percent").value_or(0);
    change.pdfScaling = number(request.fields, "pdf_scaling").value_or(0);
    change.deviceTime = target->deviceTime;
    change.force = true;
    // changesSince hides a position from the device that set it, so a syncing device sees this one
    // only when its own id differs from the one stored here.
    change.deviceId = target->deviceId;
    if (!applyPosition(context.store, target->userId, target->book, change, nowSeconds())) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    return ApiReply::ok();
}

} // namespace

void registerBookmarkSyncApi(ApiRegistry& registry) {
    // Whose book a row belongs to and where in it, the same in both tables.
    const QString owner = QStringLiteral(" user_id INTEGER NOT NULL REFERENCES users(id),"
                                         " book_kind TEXT NOT NULL,"
                                         " book_id INTEGER NOT NULL,"
                                         " ebook_type INTEGER NOT NULL,"
                                         " epub_item TEXT NOT NULL DEFAULT '',"
                                         " x1 INTEGER NOT NULL DEFAULT 0,"
                                         " y1 INTEGER NOT NULL DEFAULT 0,"
                                         " page INTEGER NOT NULL DEFAULT 0,");
    // The shared columns end in a comma, so each table's own columns follow directly.
    // AUTOINCREMENT does not give an id out twice, so an id that a device still holds cannot come
    // to mean another mark.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS synced_bookmarks ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,") +
                      owner +
                      QStringLiteral(" chapter_title TEXT NOT NULL DEFAULT '',"
                                     " note TEXT NOT NULL DEFAULT '',"
                                     " device_time INTEGER NOT NULL,"
                                     " valid INTEGER NOT NULL,"
                                     " device_id TEXT NOT NULL,"
                                     " changed_at REAL NOT NULL)"));
    // The key holds one position per user and book, which the INSERT OR REPLACE in applyPosition
    // relies on. synced_bookmarks has no such key for places; there applyMark looks for an
    // existing mark with markAt before it adds a row.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS synced_positions (") + owner +
                      QStringLiteral(" pdf_scaling REAL NOT NULL DEFAULT 0,"
                                     " pdf_left TEXT NOT NULL DEFAULT '',"
                                     " pdf_top TEXT NOT NULL DEFAULT '',"
                                     " percent REAL NOT NULL DEFAULT 0,"
                                     " device_time INTEGER NOT NULL,"
                                     " device_id TEXT NOT NULL,"
                                     " changed_at REAL NOT NULL,"
                                     " PRIMARY KEY (user_id, book_kind, book_id))"));
    registry.addFunction(key(kService), key(kFunction), sendZoZurumark);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/bookmark-sync/mark"), setMark);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/bookmark-sync/position"),
                         setPosition);
}

} // namespace storeserver
