// What the community's readers are reading now ("/books/recent_books"): the latest readings,
// one per reader and book, newest first, each with the reader's user object and the book as
// community posts carry it. A fresh server starts with three readers of the catalogue's books;
// test hooks record readings and empty the list.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityBooks.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <initializer_list>

namespace storeserver {

namespace {

constexpr int kMaxText = 200;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxCount = 100;
constexpr qint64 kDefaultCount = 21;

// The seeded readers (pin, nick name) and, by catalogue position, the books each reads.
struct SeedReader {
    const char* pin;
    const char* nickName;
    std::initializer_list<int> books;
};
const SeedReader kSeedReaders[] = {
    {"reader_lin", "书友小林", {0, 2}},
    {"reader_qing", "书友阿青", {0, 1}},
    {"reader_zhou", "书友老周", {3}},
};

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

bool addReading(Store& store, qint64 userId, qint64 bookId) {
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO recent_readings (user_id, book_id)"
                            " VALUES (?, ?)"),
             {userId, bookId})
        .has_value();
}

// GET /books/recent_books with "count" (1..100, default 21): a JSON array (no envelope) of
// {"user", "book"}, the latest readings first.
ApiReply recentBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT recent_readings.user_id, recent_readings.book_id, books.title,"
                       " books.author, books.price, books.epub_file FROM recent_readings"
                       " JOIN books ON books.id = recent_readings.book_id"
                       " ORDER BY recent_readings.id DESC LIMIT ?"),
        {count.value_or(kDefaultCount)});
    if (!rows) {
        return serverError();
    }
    QVariantList readings;
    for (const QVariantMap& row : *rows) {
        const auto profile =
            AccountProfiles::byUserId(context.store, row.value(key("user_id")).toLongLong());
        if (!profile) {
            continue;
        }
        readings.append(QVariantMap{
            {key("user"), AccountProfiles::userObject(context.store, *profile, request.origin())},
            {key("book"), CommunityBooks::bookObject(request, context, row)}});
    }
    return ApiReply::jsonArray(readings);
}

// POST /__test/recent-books with "user_name" (made when new), "book_id" (a catalogue book)
// and optional "nick_name": the reader reads the book now, ahead of every other reading.
// Answers "user_id".
ApiReply recordReading(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto pin = fields.text(key("user_name"), kMaxText);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId);
    const auto nickName = fields.text(key("nick_name"), kMaxText, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (context.store.integer(QStringLiteral("SELECT COUNT(*) FROM books WHERE id = ?"),
                              {*bookId}) == 0) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *pin);
    if (!user) {
        return serverError();
    }
    if (nickName &&
        !context.store.run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                           {*nickName, user->id})) {
        return serverError();
    }
    if (!addReading(context.store, user->id, *bookId)) {
        return serverError();
    }
    return ApiReply::ok({{key("user_id"), user->id}});
}

// DELETE /__test/recent-books: forgets every reading.
ApiReply clearReadings(const ApiRequest&, ServerContext& context) {
    return context.store.run(QStringLiteral("DELETE FROM recent_readings")) ? ApiReply::ok()
                                                                            : serverError();
}

bool seedReadings(ServerContext& context) {
    Store& store = context.store;
    const auto books = store.query(QStringLiteral("SELECT id FROM books ORDER BY id"));
    if (!books) {
        return false;
    }
    for (const SeedReader& reader : kSeedReaders) {
        const auto user = Sessions::findOrAddUser(store, QString::fromLatin1(reader.pin));
        if (!user || !store.run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                                {QString::fromUtf8(reader.nickName), user->id})) {
            return false;
        }
        for (const int position : reader.books) {
            if (position < static_cast<int>(books->size()) &&
                !addReading(store, user->id, books->at(position).value(key("id")).toLongLong())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void registerCommunityRecentBooksApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS recent_readings ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " book_id INTEGER NOT NULL,"
                                     " UNIQUE (user_id, book_id))"));
    registry.addSeed(seedReadings);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/books/recent_books"), recentBooks);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/recent-books"), recordReading);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/recent-books"), clearReadings);
}

} // namespace storeserver
