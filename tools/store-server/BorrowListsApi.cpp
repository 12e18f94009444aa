// A reader's e-books borrowed from the store ("myBorrowBookList", page parameter
// "currentPage"), a page at a time. A loan is kept relative to the moment it is answered
// (started so many seconds ago, ending in so many seconds), so the seeded loans read the same
// on every start; "currentTime" is the server's time of the reply. A test hook lends books and
// another takes every loan of a reader back. (Books borrowed from other readers are
// "getBuyBorrowEbooks", BoughtBooksApi.cpp.)

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreLoans.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace storeserver {

namespace {

constexpr int kMaxText = 200;
constexpr int kMaxFormat = 16;
constexpr int kMaxIdList = 20000;
constexpr qint64 kMaxId = 9'000'000'000'000'000;
constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMaxPage = 100'000;
constexpr qint64 kMaxOffset = 100LL * 365 * 86400;
constexpr qint64 kSecondsPerDay = 86400;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString dateText(const QDateTime& time) {
    return time.toString(key(kDateFormat));
}

// One loan as the list answers it; a book the catalogue lacks keeps a name of its own.
QVariantMap loanRecord(const ApiRequest& request, ServerContext& context, const QVariantMap& row,
                       const QDateTime& now) {
    const qint64 id = row.value(QStringLiteral("book_id")).toLongLong();
    const QString cover = request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(id);
    const QString epub = row.value(QStringLiteral("epub_file")).toString();
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    const QString title = row.value(QStringLiteral("title")).toString();
    const QDateTime start = now.addSecs(-row.value(QStringLiteral("started_ago")).toLongLong());
    const QDateTime end = now.addSecs(row.value(QStringLiteral("ends_in")).toLongLong());
    QVariantMap record{
        {key("ebookId"), id},
        {key("name"), title.isEmpty() ? QStringLiteral("借阅书 %1").arg(id) : title},
        {key("author"), row.value(QStringLiteral("author")).toString()},
        {key("imageUrl"), cover},
        {key("largeImageUrl"), cover},
        {key("fileSize"), bytes / kBytesPerMegabyte},
        {key("currentTime"), dateText(now)},
        {key("format"), row.value(QStringLiteral("format"))},
    };
    record.insert(key("isBorrow"), true);
    record.insert(key("isAlreadyBorrow"), true);
    record.insert(key("canBorrowDays"), row.value(QStringLiteral("days")));
    record.insert(key("userBorrowStartTime"), dateText(start));
    record.insert(key("userBorrowEndTime"), dateText(end));
    return record;
}

// "myBorrowBookList" ("currentPage", "pageSize"; needs a user): the signed-in reader's loans,
// "resultList" and "totalPage" (0 for none).
ApiReply storeLoans(const ApiRequest& request, ServerContext& context) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString pin = request.user->pin;
    const qint64 total = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM store_loans WHERE user_pin = ?"), {pin});
    const auto rows = context.store.query(
        QStringLiteral("SELECT store_loans.*, books.title, books.author, books.epub_file"
                       " FROM store_loans LEFT JOIN books ON books.id = store_loans.book_id"
                       " WHERE user_pin = ? ORDER BY store_loans.position LIMIT ? OFFSET ?"),
        {pin, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const QDateTime now = QDateTime::currentDateTime();
    QVariantList records;
    for (const QVariantMap& row : *rows) {
        records.append(loanRecord(request, context, row, now));
    }
    return ApiReply::ok(
        {{key("resultList"), records}, {key("totalPage"), (total + *pageSize - 1) / *pageSize}});
}

using Loan = StoreLoan;

bool lend(Store& store, const Loan& loan) {
    return lendFromStore(store, loan);
}

// POST /__test/borrow/store with "user_name", "book_ids" (joined by ","; books the catalogue
// lacks are named "借阅书 <id>"), "ends_in" (seconds from now, negative for a loan that ran
// out), optional "started_ago" (seconds; default a day) and "format" (the text answered;
// default "epub", "-" for an empty one): the reader borrows them from the store.
ApiReply addLoans(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    const auto ids = fields.text(key("book_ids"), kMaxIdList);
    const auto endsIn = fields.integer(key("ends_in"), -kMaxOffset, kMaxOffset);
    const auto startedAgo = fields.integer(key("started_ago"), 0, kMaxOffset, false);
    const auto format = fields.text(key("format"), kMaxFormat, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Loan loan;
    loan.pin = *user;
    loan.endsIn = *endsIn;
    loan.startedAgo = startedAgo.value_or(kSecondsPerDay);
    if (format) {
        loan.format = *format == u"-" ? QString() : *format;
    }
    QList<qint64> bookIds;
    for (const QString& part : ids->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool valid = false;
        const qint64 id = part.trimmed().toLongLong(&valid);
        if (!valid || id < 1 || id > kMaxId) {
            return ApiReply::parameterError();
        }
        bookIds.append(id);
    }
    for (const qint64 id : bookIds) {
        loan.bookId = id;
        if (!lend(context.store, loan)) {
            return ApiReply::failure(key(replycode::kServerError));
        }
    }
    return ApiReply::ok();
}

// POST /__test/borrow/store/clear with "user_name": every store loan of that reader ends.
ApiReply clearLoans(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(key("user_name"), kMaxText);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return context.store.run(QStringLiteral("DELETE FROM store_loans WHERE user_pin = ?"), {*user})
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// Two seeded readers borrow the seeded books from the store: "boughtreader" (who also
// borrows from other readers) for 20 days and one that ran out; "plainuser" with 10 hours left
// and one that runs out within the hour.
bool seedLoans(ServerContext& context) {
    const auto books = context.store.query(QStringLiteral("SELECT id FROM books ORDER BY id"));
    if (!books || books->size() < 4) {
        return true;
    }
    const auto id = [&](std::size_t index) {
        return books->at(index).value(QStringLiteral("id")).toLongLong();
    };
    const QString bought = QStringLiteral("boughtreader");
    const QString plain = QStringLiteral("plainuser");
    const Loan loans[] = {
        {bought, id(0), 10 * kSecondsPerDay, 20 * kSecondsPerDay},
        {bought, id(1), 30 * kSecondsPerDay, -kSecondsPerDay},
        {plain, id(2), 4 * kSecondsPerDay, 10 * 3600},
        {plain, id(3), 13 * kSecondsPerDay, 1800},
    };
    for (const Loan& loan : loans) {
        if (!lend(context.store, loan)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool lendFromStore(Store& store, const StoreLoan& loan) {
    const qint64 days = std::max<qint64>(1, (loan.startedAgo + loan.endsIn) / kSecondsPerDay);
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO store_loans (user_pin, book_id, started_ago,"
                            " ends_in, days, format, position) VALUES (?, ?, ?, ?, ?, ?,"
                            " (SELECT COALESCE(MAX(position), 0) + 1 FROM store_loans))"),
             {loan.pin, loan.bookId, loan.startedAgo, loan.endsIn, days, loan.format})
        .has_value();
}

void registerBorrowListsApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS store_loans ("
                                     " user_pin TEXT NOT NULL, book_id INTEGER NOT NULL,"
                                     " started_ago INTEGER NOT NULL, ends_in INTEGER NOT NULL,"
                                     " days INTEGER NOT NULL, format TEXT NOT NULL,"
                                     " position INTEGER NOT NULL,"
                                     " PRIMARY KEY (user_pin, book_id))"));
    registry.addSeed(seedLoans);
    registry.addFunction({}, QStringLiteral("myBorrowBookList"), storeLoans);
    const QString post = QStringLiteral("POST");
    registry.addTestHook(post, QStringLiteral("/borrow/store"), addLoans);
    registry.addTestHook(post, QStringLiteral("/borrow/store/clear"), clearLoans);
}

} // namespace storeserver
