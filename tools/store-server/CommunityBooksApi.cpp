// A community user's books: the books the user marked as wished for or as read ("/mark_books"
// with "mark" 1 or 2), and the store books and imported documents the user wrote notes in
// ("/users/books_notes", with the number of notes). Marks are public; notes count for another
// reader only while public. Lists are paged by "page" (from 1) and "count"; a page past the
// end is empty. Test hooks mark books; the seeded community people read, wish and note books.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityBooks.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

namespace storeserver {

namespace markedbooks {

constexpr qint64 kWishMark = 1;
constexpr qint64 kReadMark = 2;
constexpr qint64 kMaxRating = 5;
constexpr int kMaxUserName = 64;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// The notes of `owner` in a book or document that `own` decides are visible.
QString visibleNotes(bool own) {
    return own ? QStringLiteral(" AND deleted = 0")
               : QStringLiteral(" AND deleted = 0 AND is_private = 0");
}

// GET /mark_books with "mark" (1 wished, 2 read), the user ("user_id" or "name", else the
// caller), "page", "count": {"books": [book objects with "star" (the user's rating), "info"
// (the book's summary) and, for read books, "note_count"]}, latest mark first.
ApiReply markedBooks(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto mark = fields.integer(key("mark"), kWishMark, kReadMark);
    const std::optional<CommunityBooks::Page> page = CommunityBooks::readPage(fields);
    if (!fields.ok() || !page) {
        return ApiReply::parameterError();
    }
    const auto owner = CommunityBooks::listOwner(request, context.store, fields);
    if (const auto* refusal = std::get_if<ApiReply>(&owner)) {
        return *refusal;
    }
    const auto& user = std::get<CommunityBooks::ListOwner>(owner);
    const QString column = *mark == kWishMark ? key("wish") : key("has_read");
    const auto rows = context.store.query(
        QStringLiteral("SELECT %1, books.summary, book_marks.rating FROM book_marks"
                       " JOIN books ON books.id = book_marks.book_id"
                       " WHERE book_marks.user_pin = ? AND book_marks.%2 = 1"
                       " ORDER BY book_marks.rowid DESC LIMIT ? OFFSET ?")
            .arg(key(CommunityBooks::kBookColumns), column),
        {user.pin, page->limit, page->offset});
    if (!rows) {
        return serverError();
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        QVariantMap book = CommunityBooks::bookObject(request, context, row);
        book.insert(key("star"), row.value(key("rating")).toLongLong());
        book.insert(key("info"), row.value(key("summary")).toString());
        if (*mark == kReadMark) {
            book.insert(key("note_count"),
                        context.store.integer(QStringLiteral("SELECT COUNT(*) FROM"
                                                             " community_notes WHERE user_id = ?"
                                                             " AND book_id = ?") +
                                                  visibleNotes(user.own),
                                              {user.id, row.value(key("book_id"))}));
        }
        books.append(book);
    }
    return ApiReply::ok({{key("books"), books}});
}

// The "document" object of an imported document the user noted: its server id, name, owner,
// sign and the store book it is bound to (with that book's object).
QVariantMap documentObject(const ApiRequest& request, ServerContext& context, qint64 documentId,
                           const QString& sign, const CommunityBooks::ListOwner& owner) {
    QVariantMap document{{key("id"), documentId},    {key("name"), QString()},
                         {key("user_id"), owner.id}, {key("user_pin"), owner.pin},
                         {key("sign"), sign},        {key("book_id"), 0}};
    const auto rows = context.store.query(
        QStringLiteral("SELECT name, sign FROM documents WHERE id = ?"), {documentId});
    if (rows && !rows->empty()) {
        document.insert(key("name"), rows->front().value(key("name")).toString());
        document.insert(key("sign"), rows->front().value(key("sign")).toString());
    }
    const qint64 bookId = context.store.integer(
        QStringLiteral("SELECT book_id FROM document_books WHERE document_id = ?"), {documentId});
    if (bookId > 0) {
        document.insert(key("book_id"), bookId);
        if (auto book = CommunityBooks::bookObject(request, context, bookId)) {
            document.insert(key("book"), *book);
        }
    }
    return document;
}

// GET /users/books_notes with the user ("user_id" or "name", else the caller), "page",
// "count": {"book_notes": [{"book": book object} or {"document": document object}, with
// "note_count"]}, the book noted last first.
ApiReply booksNotes(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const std::optional<CommunityBooks::Page> page = CommunityBooks::readPage(fields);
    if (!page) {
        return ApiReply::parameterError();
    }
    const auto owner = CommunityBooks::listOwner(request, context.store, fields);
    if (const auto* refusal = std::get_if<ApiReply>(&owner)) {
        return *refusal;
    }
    const auto& user = std::get<CommunityBooks::ListOwner>(owner);
    const auto rows = context.store.query(
        QStringLiteral("SELECT book_id, document_id, MAX(document_sign) AS sign,"
                       " COUNT(*) AS note_count, MAX(updated_at) AS latest"
                       " FROM community_notes WHERE user_id = ?") +
            visibleNotes(user.own) +
            QStringLiteral(" GROUP BY book_id, document_id ORDER BY latest DESC, book_id,"
                           " document_id LIMIT ? OFFSET ?"),
        {user.id, page->limit, page->offset});
    if (!rows) {
        return serverError();
    }
    QVariantList items;
    for (const QVariantMap& row : *rows) {
        const qint64 bookId = row.value(key("book_id")).toLongLong();
        QVariantMap item{{key("note_count"), row.value(key("note_count")).toLongLong()}};
        if (bookId > 0) {
            item.insert(key("book"), CommunityBooks::bookObject(request, context, bookId)
                                         .value_or(QVariantMap{{key("bookId"), bookId}}));
        } else {
            item.insert(key("document"),
                        documentObject(request, context, row.value(key("document_id")).toLongLong(),
                                       row.value(key("sign")).toString(), user));
        }
        items.append(item);
    }
    return ApiReply::ok({{key("book_notes"), items}});
}

// POST /__test/mark-books with "user_name", "book_id", "mark" (1 wished, 2 read), optional
// "rating" (0–5) and "unmark" (1 takes the mark away); the user is made when new. Answers
// "user_id".
ApiReply setMark(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(key("user_name"), kMaxUserName);
    const auto bookId = fields.integer(key("book_id"), 1, StoreBooks::kMaxId);
    const auto mark = fields.integer(key("mark"), kWishMark, kReadMark);
    const auto rating = fields.integer(key("rating"), 0, kMaxRating, false);
    const auto unmark = fields.integer(key("unmark"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto user = Sessions::findOrAddUser(context.store, *name);
    if (!user) {
        return serverError();
    }
    const qint64 value = unmark.value_or(0) == 1 ? 0 : 1;
    const bool wish = *mark == kWishMark;
    const bool stored =
        context.store
            .run(QStringLiteral("INSERT INTO book_marks (user_pin, book_id, wish, rating,"
                                " has_read) VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_pin,"
                                " book_id) DO UPDATE SET %1 = excluded.%1,"
                                " rating = COALESCE(?, rating)")
                     .arg(wish ? key("wish") : key("has_read")),
                 {*name, *bookId, wish ? value : 0, rating.value_or(0), wish ? 0 : value,
                  rating ? QVariant(*rating) : QVariant()})
            .has_value();
    return stored ? ApiReply::ok({{key("user_id"), user->id}}) : serverError();
}

// ---- Seed ----

// Book marks of the seeded people and of the README's reader "zozuru" (catalogue ids; 0 as
// the rating leaves none).
struct SeedMark {
    qint64 userId; // a seeded person's id; 0 for "zozuru"
    qint64 bookId;
    qint64 mark;
    qint64 rating;
};
constexpr SeedMark kSeedMarks[] = {
    {CommunityPeople::kLinks, 1, kReadMark, 5},
    {CommunityPeople::kLinks, 2, kReadMark, 4},
    {CommunityPeople::kLinks, 3, kReadMark, 0},
    {CommunityPeople::kLinks, 5, kWishMark, 0},
    {CommunityPeople::kLinks, 6, kWishMark, 0},
    {CommunityPeople::kOrangeV, 1, kReadMark, 3},
    {CommunityPeople::kOrangeV, 4, kWishMark, 0},
    {CommunityPeople::kVMember, 2, kReadMark, 5},
    {0, 1, kReadMark, 4},
    {0, 2, kReadMark, 0},
};

// The seeded people's notes are seeded with the other readers' (NotesSeed.cpp), at their places
// in the books' text.
bool seedPeopleBooks(ServerContext& context) {
    Store& store = context.store;
    for (const SeedMark& seed : kSeedMarks) {
        const CommunityPerson* person = seed.userId ? CommunityPeople::byId(seed.userId) : nullptr;
        const QString pin = person ? QString::fromLatin1(person->pin) : key("zozuru");
        const bool wish = seed.mark == kWishMark;
        if (!store
                 .run(QStringLiteral("INSERT INTO book_marks (user_pin, book_id, wish, rating,"
                                     " has_read) VALUES (?, ?, ?, ?, ?) ON CONFLICT (user_pin,"
                                     " book_id) DO UPDATE SET %1 = 1")
                          .arg(wish ? key("wish") : key("has_read")),
                      {pin, seed.bookId, wish ? 1 : 0, seed.rating, wish ? 0 : 1})
                 .has_value()) {
            return false;
        }
    }
    return true;
}

} // namespace markedbooks

void registerCommunityBooksApi(ApiRegistry& registry) {
    registry.addSeed(markedbooks::seedPeopleBooks);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/mark_books"),
                      markedbooks::markedBooks);
    registry.addRoute(QStringLiteral("GET"), QStringLiteral("/users/books_notes"),
                      markedbooks::booksNotes);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/mark-books"),
                         markedbooks::setMark);
}

} // namespace storeserver
