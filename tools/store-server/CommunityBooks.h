#pragma once
// What the community's book and people lists share: a store book as community posts and
// lists carry it, and the user a list belongs to ("user_id", else the pin "name", else the
// caller).

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>
#include <variant>

namespace storeserver {

class BodyFields;
class Store;
struct ServerContext;

class CommunityBooks {
public:
    static constexpr char kNoSuchUser[] = "1";
    static constexpr char kNoSuchUserMessage[] = "不存在此用户";
    // The columns bookObject reads, of the catalogue's "books" joined as "books".
    static constexpr char kBookColumns[] =
        "books.id AS book_id, books.title, books.author, books.price, books.epub_file";

    // "bookId", "title", "author", "imgUrl", "largeSizeImgUrl", "formatMeaning", "isFree",
    // "size" (megabytes) of a row with kBookColumns.
    static QVariantMap bookObject(const ApiRequest& request, ServerContext& context,
                                  const QVariantMap& row);
    // The book object of a catalogue book, or nothing when the catalogue lacks it.
    static std::optional<QVariantMap> bookObject(const ApiRequest& request, ServerContext& context,
                                                 qint64 bookId);

    static constexpr qint64 kMaxPage = 100000;
    static constexpr qint64 kMaxCount = 100;
    static constexpr qint64 kDefaultCount = 21;

    // A page of a list: "page" (from 1) and "count" (1–100, default 21).
    struct Page {
        qint64 limit = kDefaultCount;
        qint64 offset = 0;
    };
    // Nothing when either is out of range (`fields` says which).
    static std::optional<Page> readPage(BodyFields& fields);

    struct ListOwner {
        qint64 id = 0;
        QString pin;
        // The caller asks for their own list (and sees private things).
        bool own = false;
    };
    // Whose list a call names; otherwise the reply refusing it (a parameter error, a visitor
    // naming nobody, or an unknown user).
    static std::variant<ListOwner, ApiReply> listOwner(const ApiRequest& request, Store& store,
                                                       BodyFields& fields);
};

} // namespace storeserver
