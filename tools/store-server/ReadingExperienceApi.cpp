// A reader's reading experience: the books read over time with their category, reading seconds
// and whether they were read to the end, kept relative to the moment of the reply (so many days
// ago) so that the seeded year reads the same on every start.
//
// - gateway "userReadEBookScale": the first visit, the server's time, the number of books read
//   and the books read per category;
// - gateway "userReadEBook": the books read in a period ("week", "month", "earlier"), paged;
// - gateway "userReadScale": the share of readers who read fewer books;
// - GET "/mark_books/stat": the caller's totals (finished books, notes, shared notes, shared
//   books, reading seconds, book reviews);
// - GET "/books/reading_data" with "user_id": one reader's data for one book, another reader's
//   limited to what is public.
//
// A test hook replaces a reader's records.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <limits>

namespace storeserver {

// File-local helpers under a name of their own: the server's sources are compiled in batches.
namespace readingexperienceapi {

// Request ids and page numbers stop at the 32-bit maximum, so the offset in readBooks, at most
// about 2^31 * 100, stays far inside qint64.
constexpr qint64 kMaxId = std::numeric_limits<qint32>::max();
constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMaxDaysAgo = 100LL * 365;
// Ten years of seconds, 315360000, for one record. With kMaxBooks records the sum in stat stays
// near 6.3e11, which a qint64 holds easily.
constexpr qint64 kMaxSeconds = 10LL * 365 * 86400;
constexpr qint64 kMaxBooks = 2000;
constexpr int kMaxName = 255;
constexpr int kMaxBooksText = 400000;
constexpr qint64 kSecondsPerDay = 86400;
// Both limits are exclusive: a week covers days_ago 0..6 and a month 0..29. "earlier" starts at
// 30, so month and earlier together cover the records without overlap, while week lies inside
// month.
constexpr qint64 kWeekDays = 7;
constexpr qint64 kMonthDays = 30;
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char kCoverPath[] = "/catalogue/cover";
// Not ASCII, so the messages have to be read with QString::fromUtf8; key() would turn their bytes
// into Latin-1 characters.
constexpr char kPageOutOfRange[] = "页码超出范围";
constexpr char kUnknownUser[] = "不存在此用户";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString dateText(const QDateTime& time) {
    return time.toString(key(kDateFormat));
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// ---- The records ----

struct ReadRecord {
    // The title is stored with the record rather than looked up in "books", so a record may name a
    // book the catalogue does not have. Id 0 stands for a record made while no catalogue book was
    // available.
    qint64 bookId = 0;
    QString title;
    QString category;
    // Whole days before the reply, 0 being today. No absolute date is stored, so a record moves
    // along with the clock and stays in the same period.
    qint64 daysAgo = 0;
    bool finished = false;
    qint64 seconds = 0;
};

// Swaps a reader's whole set of records and the first visit in one step: afterwards either the new
// set is there or, on a failed statement, the old one. List order becomes "position", which
// readBooks uses to order records of the same day. A negative firstAccessDaysAgo is written like
// any other number; setRecords removes that row itself.
bool replaceRecords(Store& store, qint64 userId, qint64 firstAccessDaysAgo,
                    const QList<ReadRecord>& records) {
    // A savepoint, since the seed runs inside the seeding's own transaction.
    if (!store.exec(QStringLiteral("SAVEPOINT reading_records"))) {
        return false;
    }
    // The old rows have to go first, because the new ones reuse positions from 0 and would collide
    // with them on the key (user_id, position).
    bool ok =
        store.run(QStringLiteral("DELETE FROM reading_records WHERE user_id = ?"), {userId})
            .has_value() &&
        store
            .run(QStringLiteral("INSERT OR REPLACE INTO reading_visits (user_id, first_days_ago)"
                                " VALUES (?, ?)"),
                 {userId, firstAccessDaysAgo})
            .has_value();
    qint64 position = 0;
    // After the first failure the && skips the remaining inserts, so the loop just runs out and
    // the rollback below undoes what was written.
    for (const ReadRecord& record : records) {
        ok = ok && store
                       .run(QStringLiteral("INSERT INTO reading_records (user_id, position,"
                                           " book_id, title, category, days_ago, finished,"
                                           " seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {userId, position++, record.bookId, record.title, record.category,
                             record.daysAgo, record.finished ? 1 : 0, record.seconds})
                       .has_value();
    }
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow on
    // both paths. Without it the savepoint would stay on the connection's transaction stack.
    if (!ok) {
        store.exec(QStringLiteral("ROLLBACK TO reading_records"));
    }
    store.exec(QStringLiteral("RELEASE reading_records"));
    return ok;
}

// The condition on "days_ago" of a period; nothing for all records.
std::optional<QString> periodCondition(const QString& supportDate) {
    // The result is a piece of SQL to append after "user_id = ?". It is built from the constants
    // alone and adds no placeholder, so the callers' argument lists stay the same for any period.
    if (supportDate == u"week") {
        return QStringLiteral(" AND days_ago < %1").arg(kWeekDays);
    }
    if (supportDate == u"month") {
        return QStringLiteral(" AND days_ago < %1").arg(kMonthDays);
    }
    if (supportDate == u"earlier") {
        return QStringLiteral(" AND days_ago >= %1").arg(kMonthDays);
    }
    // An unknown word gives nullopt, which readBooks answers with a parameter error. The wish for
    // all records does not come through here: readBooks uses an empty condition when the field is
    // absent.
    return std::nullopt;
}

// Counts rows, not distinct books: a book that occurs in three records counts three times. The
// figure in readScale and the comparison in readMoreThan both rest on this count.
qint64 booksRead(Store& store, qint64 userId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM reading_records WHERE user_id = ?"),
                         {userId});
}

// ---- Gateway ----

// "userReadEBookScale" (needs a user): "totalCount", "firstAccessTime", "currentTime" and
// "resultList" [{"name", "bookCount"}], the largest category first. A reader without a first
// visit on record gets no "firstAccessTime".
ApiReply readScale(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    const qint64 id = request.user->id;
    // Taken once, so "currentTime" and "firstAccessTime" in one reply are exactly the recorded
    // number of days apart.
    const QDateTime now = QDateTime::currentDateTime();
    // The second sort key gives categories with equal counts a fixed order, so that repeated calls
    // list them alike.
    const auto categories = context.store.query(
        QStringLiteral("SELECT category, COUNT(*) AS n FROM reading_records WHERE user_id = ?"
                       " GROUP BY category ORDER BY n DESC, category"),
        {id});
    const auto visit = context.store.query(
        QStringLiteral("SELECT first_days_ago FROM reading_visits WHERE user_id = ?"), {id});
    if (!categories || !visit) {
        return serverError();
    }
    QVariantList list;
    for (const QVariantMap& row : *categories) {
        list.append(QVariantMap{{key("name"), row.value(QStringLiteral("category"))},
                                {key("bookCount"), row.value(QStringLiteral("n")).toLongLong()}});
    }
    QVariantMap reply{{key("totalCount"), booksRead(context.store, id)},
                      {key("currentTime"), dateText(now)},
                      {key("resultList"), list}};
    // No row means no first visit on record, and the field is left out instead of sent empty. With
    // first_days_ago 200 the time goes back 200 * 86400 = 17280000 seconds from now.
    if (!visit->empty()) {
        const qint64 days = visit->front().value(QStringLiteral("first_days_ago")).toLongLong();
        reply.insert(key("firstAccessTime"), dateText(now.addSecs(-days * kSecondsPerDay)));
    }
    return ApiReply::ok(reply);
}

// "userReadEBook" (needs a user; "currentPage" from 1, "pageSize" 1..100, optional
// "supportDate"): "totalCount" of the period and its page of "resultList" [{"ebookId",
// "ebookName", "picUrl"}], latest first. A page past the last one (page 1 excepted) is refused.
ApiReply readBooks(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto page = fields.integer(key("currentPage"), 1, kMaxId);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    const auto supportDate = fields.text(key("supportDate"), kMaxName, false);
    // Three cases: an absent field gives an empty condition (all records), a known word its
    // condition, and an unknown word nullopt. Only the last makes !period true below.
    const std::optional<QString> period = supportDate ? periodCondition(*supportDate) : QString();
    // Has to come before the first use of *page, *pageSize and *period, which hold a value only
    // once this test has passed.
    if (!fields.ok() || !period) {
        return ApiReply::parameterError();
    }
    const qint64 id = request.user->id;
    const qint64 total = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM reading_records WHERE user_id = ?") + *period, {id});
    // Compares the page's first offset with the total. With 25 records and 10 a page, page 3
    // starts at 20 and is served with 5 rows, while page 4 starts at 30 and is refused. Page 1 is
    // exempt so that a reader without records gets an empty list and not an error.
    if (*page > 1 && (*page - 1) * *pageSize >= total) {
        return ApiReply::failure(key(replycode::kParameterError),
                                 QString::fromUtf8(kPageOutOfRange));
    }
    // Uses the same condition as the count above, so "totalCount" and the pages agree. Position
    // breaks ties between records of one day; without it their order could change between calls,
    // and paging could repeat or miss a book.
    const auto rows = context.store.query(
        QStringLiteral("SELECT book_id, title FROM reading_records WHERE user_id = ?") + *period +
            QStringLiteral(" ORDER BY days_ago, position LIMIT ? OFFSET ?"),
        {id, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return serverError();
    }
    QVariantList list;
    for (const QVariantMap& row : *rows) {
        const qint64 bookId = row.value(QStringLiteral("book_id")).toLongLong();
        list.append(QVariantMap{{key("ebookId"), bookId},
                                {key("ebookName"), row.value(QStringLiteral("title"))},
                                {key("picUrl"), QString(request.origin() + key(kCoverPath) +
                                                        QStringLiteral("?id=%1").arg(bookId))}});
    }
    return ApiReply::ok({{key("totalCount"), total}, {key("resultList"), list}});
}

// "userReadScale" (needs a user): "scale", the whole percentage of readers with records who
// read fewer books than the caller.
ApiReply readMoreThan(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    // The caller is compared with strict "fewer", so readers with equal counts add nothing. For
    // counts 60, 24, 8, 30 and 12 and a caller with 30, three readers have fewer, which gives 3 *
    // 100 / 5 = 60.
    const qint64 mine = booksRead(context.store, request.user->id);
    // Grouping yields a row only for readers who have records; the others count neither as fewer
    // nor as readers. The caller's own group is included, so even the top reader of five gets 80,
    // not 100.
    const auto counts = context.store.query(
        QStringLiteral("SELECT COUNT(*) AS n FROM reading_records GROUP BY user_id"));
    if (!counts) {
        return serverError();
    }
    qint64 fewer = 0;
    for (const QVariantMap& row : *counts) {
        fewer += row.value(QStringLiteral("n")).toLongLong() < mine ? 1 : 0;
    }
    const qint64 readers = static_cast<qint64>(counts->size());
    // The zero case avoids a division by zero when nobody has records. Multiplying before dividing
    // matters too: in whole numbers fewer / readers would be 0 whenever anyone has not read fewer.
    // The result is rounded down.
    return ApiReply::ok({{key("scale"), readers == 0 ? qint64(0) : fewer * 100 / readers}});
}

// ---- Community ----

// GET /mark_books/stat (needs a user): the caller's totals.
ApiReply stat(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    Store& store = context.store;
    const qint64 id = request.user->id;
    // Reading time lives in two tables, the records of this file and the per-source totals in
    // "reading_data", and the reply gives their sum. SUM over no rows is NULL, which COALESCE
    // turns into 0.
    const qint64 recordSeconds = store.integer(
        QStringLiteral("SELECT COALESCE(SUM(seconds), 0) FROM reading_records WHERE user_id = ?"),
        {id});
    const qint64 bookSeconds =
        store.integer(QStringLiteral("SELECT COALESCE(SUM(total_seconds), 0) FROM reading_data"
                                     " WHERE user_id = ?"),
                      {id});
    // The tables are keyed differently: reviews belong to a pin, the rest to the user id. Shares
    // write their type as 'Book', while "reading_data" uses lower-case "book". Shared notes are a
    // subset of the notes, those not marked private, so the two counts must not be added up.
    return ApiReply::ok({
        {key("read_books_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM reading_records"
                                      " WHERE user_id = ? AND finished = 1"),
                       {id})},
        {key("notes_count"), store.integer(QStringLiteral("SELECT COUNT(*) FROM community_notes"
                                                          " WHERE user_id = ? AND deleted = 0"),
                                           {id})},
        {key("share_notes_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM community_notes"
                                      " WHERE user_id = ? AND deleted = 0 AND is_private = 0"),
                       {id})},
        {key("share_books_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM shares"
                                      " WHERE user_id = ? AND source_type = 'Book'"),
                       {id})},
        {key("reading_length"), recordSeconds + bookSeconds},
        {key("book_comments_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM book_reviews WHERE pin = ?"),
                       {request.user->pin})},
    });
}

// GET /books/reading_data with "user_id" and "book_id" or "document_id" (a user or a visitor):
// "user", "book" (a catalogue book) or "document", "total_time_in_seconds", "notes_count" and
// "book_comment" when the reader rated or reviewed it. For another reader only the public
// notes count. Code 1 for an unknown reader.
ApiReply readerBookData(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto userId = fields.integer(key("user_id"), 1, kMaxId);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId, false);
    const auto documentId = fields.integer(key("document_id"), 1, kMaxId, false);
    // Equal has_value() results mean both ids or neither; exactly one is wanted. From here on an
    // empty bookId therefore implies that documentId holds a value.
    if (!fields.ok() || bookId.has_value() == documentId.has_value()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const std::optional<AccountProfile> profile = AccountProfiles::byUserId(store, *userId);
    if (!profile) {
        return ApiReply::failure(key(replycode::kParameterError), QString::fromUtf8(kUnknownUser));
    }
    // False for a visitor as well, since there is no request.user to compare; a visitor sees what
    // another reader sees.
    const bool own = request.user && request.user->id == *userId;
    const QString sourceType = bookId ? key("book") : key("document");
    const qint64 sourceId = bookId ? *bookId : *documentId;
    const auto data = store.query(QStringLiteral("SELECT total_seconds, rating, review FROM"
                                                 " reading_data WHERE user_id = ? AND"
                                                 " source_type = ? AND source_id = ?"),
                                  {*userId, sourceType, sourceId});
    if (!data) {
        return serverError();
    }
    // A column name cannot be bound as a placeholder, so it is put into the text. It is one of
    // these two constants and not taken from the request.
    const QString noteColumn = bookId ? key("book_id") : key("document_id");
    const qint64 notes = store.integer(
        QStringLiteral("SELECT COUNT(*) FROM community_notes WHERE user_id = ? AND %1 = ?"
                       " AND deleted = 0")
                .arg(noteColumn) +
            (own ? QString() : QStringLiteral(" AND is_private = 0")),
        {*userId, sourceId});
    // "reading_records" knows only books, so a document starts at 0 and gets its time from
    // "reading_data" alone.
    qint64 seconds = bookId ? store.integer(QStringLiteral("SELECT COALESCE(SUM(seconds), 0) FROM"
                                                           " reading_records WHERE user_id = ?"
                                                           " AND book_id = ?"),
                                            {*userId, *bookId})
                            : 0;
    QVariantMap reply{{key("user"), AccountProfiles::userObject(store, *profile, request.origin())},
                      {key("notes_count"), notes}};
    // A book's time is the sum of both tables: 1800 seconds in the records and 600 in this row
    // make 2400. Without a row the time from the records stands alone.
    if (!data->empty()) {
        const QVariantMap& row = data->front();
        seconds += row.value(QStringLiteral("total_seconds")).toLongLong();
        const double rating = row.value(QStringLiteral("rating")).toDouble();
        const QString review = row.value(QStringLiteral("review")).toString();
        // A row alone does not mean the reader said something about the book:
        // ReadingSessions::refreshTotal also creates one just to hold reading time. Only a rating
        // above 0 or a non-empty review counts as a comment.
        if (rating > 0 || !review.isEmpty()) {
            reply.insert(key("book_comment"),
                         QVariantMap{{key("rating"), rating}, {key("content"), review}});
        }
    }
    // Inserted only now because the seconds may have grown in the block above.
    reply.insert(key("total_time_in_seconds"), seconds);
    if (bookId) {
        const auto book = store.query(
            QStringLiteral("SELECT id, title, author FROM books WHERE id = ?"), {*bookId});
        // A book not in the catalogue, or a failed lookup, only leaves "book" out; the reader's
        // figures are still answered.
        if (book && !book->empty()) {
            const QString cover =
                request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(*bookId);
            reply.insert(key("book"),
                         QVariantMap{{key("bookId"), *bookId},
                                     {key("title"), book->front().value(key("title"))},
                                     {key("author"), book->front().value(key("author"))},
                                     {key("imgUrl"), cover},
                                     {key("largeSizeImgUrl"), cover}});
        }
    } else {
        const auto document =
            store.query(QStringLiteral("SELECT name FROM documents WHERE id = ?"), {*documentId});
        QVariantMap object{{key("id"), *documentId},
                           {key("book_id"), store.integer(QStringLiteral("SELECT book_id FROM"
                                                                         " document_books WHERE"
                                                                         " document_id = ?"),
                                                          {*documentId})}};
        // The id asked for is answered in any case, and only the name depends on the document
        // being found.
        if (document && !document->empty()) {
            object.insert(key("name"), document->front().value(key("name")));
        }
        reply.insert(key("document"), object);
    }
    return ApiReply::ok(reply);
}

// ---- Seed and hook ----

// The categories of the seeded records, the first the most read.
constexpr const char* kCategories[] = {"小说", "文学", "历史", "哲学", "诗歌", "传记",
                                       "经济", "科技", "艺术", "心理", "旅行", "童书"};
// Also the upper limit for the "categories" arguments: seededYear indexes kCategories with a value
// below that argument, so a larger one would read past the array.
constexpr qint64 kCategoryCount = sizeof(kCategories) / sizeof(kCategories[0]);

// `count` books spread over the last year, the latest first; the catalogue's books in turn.
QList<ReadRecord> seededYear(Store& store, qint64 count, qint64 categories) {
    // A failed query is treated like an empty catalogue: the records are still made, but with book
    // id 0 and no title. The result depends only on the arguments and the catalogue, with no
    // randomness, so a repeated seed gives the same year.
    const auto books = store.query(QStringLiteral("SELECT id, title FROM books ORDER BY id"))
                           .value_or(std::vector<QVariantMap>{});
    QList<ReadRecord> records;
    for (qint64 i = 0; i < count; ++i) {
        ReadRecord record;
        if (!books.empty()) {
            // The index wraps round, so a count above the catalogue's size repeats books; with 10
            // books, record 12 is the third one again.
            const QVariantMap& book = books[static_cast<size_t>(i) % books.size()];
            record.bookId = book.value(QStringLiteral("id")).toLongLong();
            record.title = book.value(QStringLiteral("title")).toString();
        }
        // Earlier categories come up more often: category c is read about (categories - c)
        // times as often as the last one.
        const qint64 spread = (i * i + 3 * i) % (categories * (categories + 1) / 2);
        qint64 category = 0;
        // Walks over blocks of shrinking width: category 0 covers the first `categories` values of
        // spread, category 1 one fewer, and so on. With 3 categories the values 0..2 give 0, 3..4
        // give 1 and 5 gives 2. Record i = 2 has spread 10 % 6 = 4; taking off 3 leaves 1, less
        // than the next width 2, so it is category 1. Since spread is below the sum of the widths,
        // the walk ends inside the array.
        for (qint64 left = spread; left >= categories - category; ++category) {
            left -= categories - category;
        }
        record.category = QString::fromUtf8(kCategories[category]);
        // Rises with i, so the list is already latest first, and stays below 365. With 60 books,
        // record 1 is 6 days old and record 59 is 358. A count of 0 does not reach this division
        // because the loop does not run.
        record.daysAgo = i * 365 / count;
        // Two of three are finished; records 2, 5, 8 and so on are not.
        record.finished = i % 3 != 2;
        // Half an hour plus a varying part, 1800..8999 seconds in all. Record 8 gets 1800 + 7816 %
        // 7200 = 2416.
        record.seconds = 1800 + (i * 977) % 7200;
        records.append(record);
    }
    return records;
}

// The fields become seededYear's arguments. Categories has to be within 1..kCategoryCount: 0 would
// make the modulus there 0, and more would leave the category array.
struct SeedReader {
    const char* pin;
    qint64 books;
    qint64 categories;
    qint64 firstAccessDaysAgo;
};

constexpr SeedReader kSeedReaders[] = {
    {"zozuru", 60, 12, 400},     {"plainuser", 24, 9, 200},   {"phoneuser", 8, 5, 90},
    {"reader_lin", 30, 10, 300}, {"reader_qing", 12, 6, 150},
};

// Replaces instead of adding, so running it again leaves the same records and not twice as many.
// It stops at the first reader who cannot be stored and reports false.
bool seedReadingYear(ServerContext& context) {
    for (const SeedReader& seed : kSeedReaders) {
        const auto user = Sessions::findOrAddUser(context.store, QString::fromLatin1(seed.pin));
        if (!user || !replaceRecords(context.store, user->id, seed.firstAccessDaysAgo,
                                     seededYear(context.store, seed.books, seed.categories))) {
            return false;
        }
    }
    // The community's people: a year each, of their own size.
    qint64 index = 0;
    // Size, number of categories and first visit all follow from the place in this list, so a
    // person inserted in the middle changes the seeded year of those after it.
    for (const CommunityPerson& person : CommunityPeople::people()) {
        const auto user = Sessions::findOrAddUser(context.store, QString::fromLatin1(person.pin));
        // Gives 6..35 books: index 5 gets 6 + 35 % 30 = 11. The categories run through 1..12 and
        // start again at index 12, and the first visit lies 11 days further back per person, from
        // 30 on.
        const qint64 books = 6 + (index * 7) % 30;
        const qint64 categories = 1 + index % kCategoryCount;
        if (!user || !replaceRecords(context.store, user->id, 30 + index * 11,
                                     seededYear(context.store, books, categories))) {
            return false;
        }
        ++index;
    }
    return true;
}

// POST /__test/reading-experience with "user_name", "first_access_days_ago" (-1: no first
// visit on record) and "books": a JSON array of {"book_id", "title", "category", "days_ago",
// "finished", "seconds"}, or "count" and "categories" for that many books over a year.
ApiReply setRecords(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(key("user_name"), kMaxName);
    // -1 is both the lowest value allowed and the meaning of an absent field, no first visit.
    const auto firstDays = fields.integer(key("first_access_days_ago"), -1, kMaxDaysAgo, false);
    const auto booksText = fields.text(key("books"), kMaxBooksText, false);
    const auto count = fields.integer(key("count"), 0, kMaxBooks, false);
    const auto categories = fields.integer(key("categories"), 1, kCategoryCount, false);
    // Equal has_value() results mean that "books" and "count" were both sent or both left out;
    // exactly one has to say what the records are.
    if (!fields.ok() || !name || booksText.has_value() == count.has_value()) {
        return ApiReply::parameterError();
    }
    QList<ReadRecord> records;
    if (booksText) {
        const QJsonDocument json = QJsonDocument::fromJson(booksText->toUtf8());
        if (!json.isArray() || json.array().size() > kMaxBooks) {
            return ApiReply::parameterError();
        }
        for (const QJsonValue& value : json.array()) {
            // Qt's conversions give 0, false or an empty text for a missing or mistyped member, so
            // a sparse object makes a record with defaults. What is refused below is a value out
            // of range or a text too long.
            const QJsonObject object = value.toObject();
            // Filled by position, so the values have to stay in the order of ReadRecord's fields.
            ReadRecord record{
                object.value(key("book_id")).toInteger(), object.value(key("title")).toString(),
                object.value(key("category")).toString(), object.value(key("days_ago")).toInteger(),
                object.value(key("finished")).toBool(),   object.value(key("seconds")).toInteger()};
            // One bad record refuses the whole request. Nothing has been written by then, as the
            // user lookup and the replacement come after the loop.
            if (record.bookId < 0 || record.bookId > kMaxId || record.daysAgo < 0 ||
                record.daysAgo > kMaxDaysAgo || record.seconds < 0 ||
                record.seconds > kMaxSeconds || record.title.size() > kMaxName ||
                record.category.size() > kMaxName) {
                return ApiReply::parameterError();
            }
            records.append(record);
        }
    } else {
        // "categories" matters only in this form and defaults to all of them.
        records = seededYear(context.store, *count, categories.value_or(kCategoryCount));
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return serverError();
    }
    const qint64 first = firstDays.value_or(-1);
    // replaceRecords writes a visit row even for -1, so the row is deleted afterwards; the other
    // order would leave it behind. With -1 still stored, readScale would subtract a negative
    // number of days and report a first visit one day ahead.
    if (!replaceRecords(context.store, user->id, first, records) ||
        (first < 0 &&
         !context.store
              .run(QStringLiteral("DELETE FROM reading_visits WHERE user_id = ?"), {user->id})
              .has_value())) {
        return serverError();
    }
    return ApiReply::ok({{key("user_id"), user->id}});
}

} // namespace readingexperienceapi

void registerReadingExperienceApi(ApiRegistry& registry) {
    using namespace readingexperienceapi;
    // The key is the place in the reader's list and not the book, so one book can occur in several
    // records.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_records ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " position INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL,"
                                     " title TEXT NOT NULL,"
                                     " category TEXT NOT NULL,"
                                     " days_ago INTEGER NOT NULL,"
                                     " finished INTEGER NOT NULL,"
                                     " seconds INTEGER NOT NULL,"
                                     " PRIMARY KEY (user_id, position))"));
    // At most one row a reader. A missing row, not a special number, is how "no first visit" is
    // kept.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS reading_visits ("
                                     " user_id INTEGER PRIMARY KEY REFERENCES users(id),"
                                     " first_days_ago INTEGER NOT NULL)"));
    registry.addSeed(seedReadingYear);
    registry.addFunction({}, QStringLiteral("userReadEBookScale"), readScale);
    registry.addFunction({}, QStringLiteral("userReadEBook"), readBooks);
    registry.addFunction({}, QStringLiteral("userReadScale"), readMoreThan);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/mark_books/stat"), stat);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/books/reading_data"), readerBookData);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/reading-experience"), setRecords);
}

} // namespace storeserver
