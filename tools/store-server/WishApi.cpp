// Marking a book as wished for on the community ("/mark_books/wish", "/mark_books/unwish"):
// the signed-in reader's mark goes into the same table "/books/status" reads, so the state
// reads back there; a rating the reader gave stays.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

namespace storeserver {

namespace {

constexpr char kWishNoSuchBook[] = "80";
constexpr char kWishNoSuchBookMessage[] = "该图书不存在或者已下柜!";

QString wishKey(const char* name) {
    return QString::fromLatin1(name);
}

// POST (needs a user; form "book_id"): "is_wish", the mark now stored. A book the catalogue
// lacks answers 80 and marks nothing.
ApiReply markWish(const ApiRequest& request, ServerContext& context, bool wish) {
    if (!request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(wishKey("book_id"), 1, StoreBooks::kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!StoreBooks::bookRow(context.store, *bookId)) {
        return ApiReply::failure(wishKey(kWishNoSuchBook),
                                 QString::fromUtf8(kWishNoSuchBookMessage));
    }
    const bool stored =
        context.store
            .run(QStringLiteral("INSERT INTO book_marks (user_pin, book_id, wish, rating)"
                                " VALUES (?, ?, ?, 0) ON CONFLICT (user_pin, book_id)"
                                " DO UPDATE SET wish = excluded.wish"),
                 {request.user->pin, *bookId, wish ? 1 : 0})
            .has_value();
    if (!stored) {
        return ApiReply::failure(wishKey(replycode::kServerError));
    }
    return ApiReply::ok({{wishKey("is_wish"), wish}});
}

} // namespace

void registerWishApi(ApiRegistry& registry) {
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/mark_books/wish"),
                      [](const ApiRequest& request, ServerContext& context) {
                          return markWish(request, context, true);
                      });
    registry.addRoute(QStringLiteral("POST"), QStringLiteral("/mark_books/unwish"),
                      [](const ApiRequest& request, ServerContext& context) {
                          return markWish(request, context, false);
                      });
}

} // namespace storeserver
