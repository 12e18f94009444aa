// The reader's cloud disk as lists: "/user_document_files" (every document whose file is on the
// disk, newest registration first, a page at a time) and "/user_document_files/search_mine"
// (those whose name holds "q", in any case). A document is a registration of the `documents`
// table; its file on the disk is a row of `cloud_document_files`, where binding an uploaded
// file puts it (CloudDiskUploadApi.cpp). Its binding to a store book is the one set for its
// digest (`cloud_document_bindings`), else the one of the reading data (`document_books`).
// `cloud_document_details` keeps what tests and seeds give a document besides: hidden, and a
// binding of its own. Test hooks put documents on a reader's disk, and two seeded readers
// start with a few.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QFileInfo>

namespace storeserver {

namespace {

constexpr int kMaxText = 255;
constexpr int kMaxSign = 64;
constexpr int kMaxType = 16;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxCount = 100;
constexpr qint64 kMaxPage = 100'000;
constexpr qint64 kMaxSize = qint64(1) << 40;
constexpr qint64 kMaxDocuments = 1000;
constexpr qint64 kNoMatchingBook = -1;
constexpr char kCoverPath[] = "/catalogue/cover";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The bound store book and need_bind of a document, and what the list reads of its file.
const QString kFrom = QStringLiteral(
    " FROM cloud_document_files JOIN documents ON documents.id = cloud_document_files.document_id"
    " LEFT JOIN cloud_document_details ON cloud_document_details.document_id = documents.id"
    " LEFT JOIN cloud_document_bindings ON cloud_document_bindings.sign = documents.sign"
    " LEFT JOIN document_books ON document_books.document_id = documents.id"
    " LEFT JOIN books ON books.id = COALESCE(cloud_document_details.book_id,"
    " NULLIF(cloud_document_bindings.book_id, 0), document_books.book_id)"
    " WHERE documents.user_id = ? AND (? = '' OR instr(lower(documents.name), lower(?)) > 0)");

// One record of the "documents" array; "book" only for a document bound to a catalogue book.
QVariantMap documentRecord(const ApiRequest& request, const QString& pin, const QVariantMap& row) {
    const QVariant bookId = row.value(QStringLiteral("bound_book_id"));
    QVariantMap record{
        {key("id"), row.value(QStringLiteral("id"))},
        {key("book_id"), bookId.isNull() ? QVariant(0) : bookId},
        {key("user_pin"), pin},
        {key("sign"), row.value(QStringLiteral("sign"))},
        {key("size"), row.value(QStringLiteral("size"))},
        {key("hidden"), row.value(QStringLiteral("hidden"))},
        {key("name"), row.value(QStringLiteral("name"))},
        {key("type"), row.value(QStringLiteral("type"))},
        {key("need_bind"), row.value(QStringLiteral("need_bind"))},
    };
    if (!row.value(QStringLiteral("title")).isNull()) {
        const QString cover =
            request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(bookId.toLongLong());
        record.insert(key("book"), QVariantMap{{key("bookId"), bookId},
                                               {key("title"), row.value(QStringLiteral("title"))},
                                               {key("author"), row.value(QStringLiteral("author"))},
                                               {key("imgUrl"), cover}});
    }
    return record;
}

// "page" (from 1) and "count" documents of the signed-in reader whose name holds `query`:
// "total" (all that match) and "documents".
ApiReply listDocuments(const ApiRequest& request, ServerContext& context, const QString& query) {
    BodyFields fields(request.fields);
    const auto page = fields.integer(key("page"), 1, kMaxPage);
    const auto count = fields.integer(key("count"), 1, kMaxCount);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const qint64 userId = request.user->id;
    const qint64 total =
        context.store.integer(QStringLiteral("SELECT COUNT(*)") + kFrom, {userId, query, query});
    const auto rows = context.store.query(
        QStringLiteral("SELECT documents.id, documents.sign, documents.name,"
                       " COALESCE(cloud_document_details.need_bind,"
                       " cloud_document_bindings.need_bind, documents.need_bind) AS need_bind,"
                       " CAST(cloud_document_files.size AS INTEGER) AS size,"
                       " cloud_document_files.type,"
                       " COALESCE(cloud_document_details.hidden, 0) AS hidden,"
                       " books.id AS bound_book_id, books.title, books.author") +
            kFrom + QStringLiteral(" ORDER BY documents.id DESC LIMIT ? OFFSET ?"),
        {userId, query, query, *count, (*page - 1) * *count});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        records.append(documentRecord(request, request.user->pin, row));
    }
    return ApiReply::ok({{key("total"), total}, {key("documents"), records}});
}

ApiReply allDocuments(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    return listDocuments(request, context, QString());
}

ApiReply searchDocuments(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    // An empty "q" finds every document.
    const QString query = request.fields.value(key("q")).toString();
    if (query.size() > kMaxText) {
        return ApiReply::parameterError();
    }
    return listDocuments(request, context, query);
}

struct CloudDocument {
    QString pin;
    QString name;
    QString sign;
    QString type;
    qint64 size = 0;
    qint64 hidden = 0;
    qint64 needBind = 0;
    qint64 bookId = 0; // 0: not bound
};

// Registers the document (or finds the reader's registration of the same digest) and puts its
// file on the disk; its id, or nothing.
std::optional<qint64> putOnDisk(Store& store, const CloudDocument& document) {
    const auto user = Sessions::findOrAddUser(store, document.pin);
    if (!user) {
        return std::nullopt;
    }
    store.run(QStringLiteral("INSERT OR IGNORE INTO documents (user_id, sign, name, entity_type,"
                             " need_bind) VALUES (?, ?, ?, ?, ?)"),
              {user->id, document.sign, document.name, document.type, document.needBind});
    const qint64 id =
        store.integer(QStringLiteral("SELECT id FROM documents WHERE user_id = ? AND sign = ?"),
                      {user->id, document.sign});
    if (id <= 0 || !store.run(QStringLiteral("UPDATE documents SET name = ? WHERE id = ?"),
                              {document.name, id})) {
        return std::nullopt;
    }
    const QVariant bookId = document.bookId > 0 ? QVariant(document.bookId) : QVariant();
    const bool detailed =
        store
            .run(QStringLiteral("INSERT OR REPLACE INTO cloud_document_details (document_id,"
                                " hidden, need_bind, book_id) VALUES (?, ?, ?, ?)"),
                 {id, document.hidden, document.needBind, bookId})
            .has_value();
    const bool filed =
        store
            .run(QStringLiteral("INSERT OR REPLACE INTO cloud_document_files (document_id, url,"
                                " size, type) VALUES (?, '', ?, ?)"),
                 {id, QString::number(document.size), document.type})
            .has_value();
    return detailed && filed ? std::optional<qint64>(id) : std::nullopt;
}

// POST /__test/cloud/documents with "user_name", "name", "sign" (the content digest) and
// optional "type" (default the name's extension), "size" (bytes), "hidden", "need_bind" (-1
// when the store has no matching book), "book_id" (the bound catalogue book) and "count" (that
// many documents, the n-th (from 1) named "<n> <name>" with the digest "<sign>-<n>"): answers
// "document_id", the last one's id.
ApiReply addDocuments(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto name = fields.text(key("name"), kMaxText);
    const auto sign = fields.text(key("sign"), kMaxSign);
    const auto type = fields.text(key("type"), kMaxType, false);
    const auto size = fields.integer(key("size"), 0, kMaxSize, false);
    const auto hidden = fields.integer(key("hidden"), 0, 1, false);
    const auto needBind = fields.integer(key("need_bind"), kNoMatchingBook, 1, false);
    const auto bookId = fields.integer(key("book_id"), 1, kMaxId, false);
    const auto count = fields.integer(key("count"), 1, kMaxDocuments, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    CloudDocument document{*user,
                           *name,
                           *sign,
                           type.value_or(QFileInfo(*name).suffix()),
                           size.value_or(0),
                           hidden.value_or(0),
                           needBind.value_or(0),
                           bookId.value_or(0)};
    std::optional<qint64> id;
    if (!count) {
        id = putOnDisk(context.store, document);
    }
    for (qint64 n = 1; count && n <= *count; ++n) {
        document.name = QStringLiteral("%1 %2").arg(n).arg(*name);
        document.sign = QStringLiteral("%1-%2").arg(*sign).arg(n);
        if (!(id = putOnDisk(context.store, document))) {
            break;
        }
    }
    return id ? ApiReply::ok({{key("document_id"), *id}})
              : ApiReply::failure(key(replycode::kServerError));
}

// "plainuser" keeps an EPUB bound to the first seeded book, a PDF the store has no book for
// and an EPUB named with an upper-case extension; "phoneuser" keeps one EPUB.
bool seedDocuments(ServerContext& context) {
    const qint64 firstBook =
        context.store.integer(QStringLiteral("SELECT MIN(id) FROM books"), {}, 0);
    const QString plain = QStringLiteral("plainuser");
    const CloudDocument documents[] = {
        {plain, QStringLiteral("Notes.EPUB"), QStringLiteral("5eed0000000000000000000000000001"),
         QStringLiteral("epub"), 245'760, 0, 0, 0},
        {plain, QStringLiteral("report.pdf"), QStringLiteral("5eed0000000000000000000000000002"),
         QStringLiteral("pdf"), 1'572'864, 0, kNoMatchingBook, 0},
        {plain, QStringLiteral("论语.epub"), QStringLiteral("5eed0000000000000000000000000003"),
         QStringLiteral("epub"), 524'288, 0, 1, firstBook},
        {QStringLiteral("phoneuser"), QStringLiteral("旅行笔记.epub"),
         QStringLiteral("5eed0000000000000000000000000004"), QStringLiteral("epub"), 98'304, 0, 0,
         0},
    };
    for (const CloudDocument& document : documents) {
        if (!putOnDisk(context.store, document)) {
            return false;
        }
    }
    return true;
}

} // namespace

void registerCloudDiskListApi(ApiRegistry& registry) {
    // The same statement as the upload's (CloudDiskUploadApi.cpp), so either area may come first.
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_document_files ("
                       " document_id INTEGER PRIMARY KEY REFERENCES documents(id),"
                       " url TEXT NOT NULL, size TEXT NOT NULL, type TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_document_bindings ("
                                     " sign TEXT PRIMARY KEY, need_bind INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_document_details ("
                                     " document_id INTEGER PRIMARY KEY REFERENCES documents(id),"
                                     " hidden INTEGER NOT NULL, need_bind INTEGER NOT NULL,"
                                     " book_id INTEGER)"));
    registry.addSeed(seedDocuments);
    const QString get = QStringLiteral("GET");
    registry.addRoute(get, QStringLiteral("/user_document_files"), allDocuments);
    registry.addRoute(get, QStringLiteral("/user_document_files/search_mine"), searchDocuments);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/cloud/documents"), addDocuments);
}

} // namespace storeserver
