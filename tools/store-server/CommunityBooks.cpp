/*
 * Turns catalogue rows into the book map that replies embed, and works out which page of whose
 * list a request asks for. The id form of bookObject selects one row with kBookColumns and hands
 * it to the row form, which does the mapping. readPage and listOwner read from the BodyFields the
 * caller passes in, so a handler can run both on one object and answer bad input with a single
 * parameter error. Nothing is kept between calls.
 */
#include "tools/store-server/CommunityBooks.h"

#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <limits>

namespace storeserver {

namespace communitybooks {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kEpubFormat[] = "epub";
constexpr qint64 kMaxUserId = std::numeric_limits<qint64>::max();
constexpr int kMaxPin = 255;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace communitybooks

using communitybooks::key;

QVariantMap CommunityBooks::bookObject(const ApiRequest& request, ServerContext& context,
                                       const QVariantMap& row) {
    const qint64 id = row.value(QStringLiteral("book_id")).toLongLong();
    const QString cover =
        request.origin() + key(communitybooks::kCoverPath) + QStringLiteral("?id=%1").arg(id);
    const QString epub = row.value(QStringLiteral("epub_file")).toString();
    // An empty name would make filePath give the folder itself, so it is answered with 0 here.
    // QFile::size() is also 0 for a file that does not exist, so a missing EPUB does not fail the
    // reply.
    const qint64 bytes =
        epub.isEmpty() ? 0 : QFile(QDir(context.folders.epubs()).filePath(epub)).size();
    // The size is a fraction of megabytes, not rounded: 1572864 bytes give 1.5. A price that is
    // null or not a number converts to 0 and so reads as free.
    return {
        {key("bookId"), id},
        {key("title"), row.value(QStringLiteral("title"))},
        {key("author"), row.value(QStringLiteral("author"))},
        {key("imgUrl"), cover},
        {key("largeSizeImgUrl"), cover},
        {key("formatMeaning"), epub.isEmpty() ? QString() : key(communitybooks::kEpubFormat)},
        {key("isFree"), row.value(QStringLiteral("price")).toLongLong() == 0},
        {key("size"), bytes / communitybooks::kBytesPerMegabyte},
    };
}

std::optional<QVariantMap> CommunityBooks::bookObject(const ApiRequest& request,
                                                      ServerContext& context, qint64 bookId) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT %1 FROM books WHERE books.id = ?").arg(key(kBookColumns)), {bookId});
    // A failed query and an unknown book look the same to the caller.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return bookObject(request, context, rows->front());
}

std::optional<CommunityBooks::Page> CommunityBooks::readPage(BodyFields& fields) {
    const auto page = fields.integer(key("page"), 1, kMaxPage, false);
    const auto count = fields.integer(key("count"), 1, kMaxCount, false);
    if (!fields.ok()) {
        return std::nullopt;
    }
    const qint64 limit = count.value_or(kDefaultCount);
    // Page 3 with the default count gives (3 - 1) * 21 = 42 rows to skip. The two upper limits
    // keep the offset below ten million.
    return Page{limit, (page.value_or(1) - 1) * limit};
}

std::variant<CommunityBooks::ListOwner, ApiReply>
CommunityBooks::listOwner(const ApiRequest& request, Store& store, BodyFields& fields) {
    // Both fields are checked before either is used, so a bad name is refused even when user_id
    // would decide.
    const auto userId = fields.integer(key("user_id"), 1, communitybooks::kMaxUserId, false);
    const auto pin = fields.text(key("name"), communitybooks::kMaxPin, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    std::optional<std::vector<QVariantMap>> rows;
    if (userId) {
        rows = store.query(QStringLiteral("SELECT id, pin FROM users WHERE id = ?"),
                           QVariantList{QVariant(*userId)});
    } else if (pin) {
        rows = store.query(QStringLiteral("SELECT id, pin FROM users WHERE pin = ?"), {*pin});
    } else if (request.user) {
        return ListOwner{request.user->id, request.user->pin, true};
    } else {
        return ApiReply::needLogin();
    }
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    if (rows->empty()) {
        return ApiReply::failure(key(kNoSuchUser), QString::fromUtf8(kNoSuchUserMessage));
    }
    const qint64 id = rows->front().value(key("id")).toLongLong();
    // Ownership compares ids, so callers who name themselves by user_id or by name still get their
    // own view. A visitor gets false.
    return ListOwner{id, rows->front().value(key("pin")).toString(),
                     request.user && request.user->id == id};
}

} // namespace storeserver
