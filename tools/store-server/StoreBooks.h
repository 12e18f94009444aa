#pragma once
// The store's side of the catalogue: the book entries that store lists answer (an e-book or
// its printed edition), the store lists themselves (a list id and its books in order), each
// seeded book's excerpt and cover colour, its EPUB and its covers, made on first use.

#include "tools/store-server/ApiRequest.h"
#include "tools/store-server/ServerContext.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace storeserver {

class ApiRegistry;
class Store;

// One entry of a store list: a catalogue row and whether it stands for its printed edition.
struct StoreListItem {
    QVariantMap book; // the row of "books"
    bool paper = false;
};

class StoreBooks {
public:
    static constexpr qint64 kMaxId = 9'000'000'000'000'000;
    // The largest page size and page number the lists take.
    static constexpr qint64 kMaxPageSize = 100;
    static constexpr qint64 kMaxPage = 100'000;
    // The most generated books one request adds.
    static constexpr qint64 kMaxGenerated = 5000;
    // The category generated books join unless a request names another.
    static constexpr char kGeneratedCategory[] = "新书";
    // The origin of a catalogue row that is a printed book without an e-book: lists answer it
    // as its printed edition with "ebookId" 0, and e-book lists and searches leave it out.
    static constexpr char kOriginPrinted[] = "printed";

    // The tables "store_books" (excerpt, colour, sales of a book), "store_lists", the
    // printed editions' ISBN and price in "paper_books" and the books' "publisher".
    static void registerTables(ApiRegistry& registry);

    // The address of a book's cover at the scale (1 to 3; 0: the full-size cover).
    static QString coverAddress(const ApiRequest& request, qint64 bookId, int scale = 0);
    // The keys of a book of a list: "ebookId", "name", "author", "imageUrl", "largeImageUrl",
    // "info" (the description, with its markup), "price", "qvPrice", "orgQvPrice" (yuan),
    // "isEBook", "isFree", "paperBookId", "format", "publisher". A printed edition answers its
    // own id as "paperBookId", "isEBook" false, its own prices and its "isbn".
    static QVariantMap entry(const ApiRequest& request, Store& store, const QVariantMap& row,
                             bool paper = false);
    static QVariantList entries(const ApiRequest& request, Store& store,
                                const std::vector<StoreListItem>& items);

    // The books of a list, `count` of them from `offset` on; nothing on a store error.
    static std::optional<std::vector<StoreListItem>> listItems(Store& store, qint64 listId,
                                                               qint64 offset, qint64 count);
    static qint64 listSize(Store& store, qint64 listId);
    // Appends the book (or its printed edition) at the end of the list.
    static bool appendToList(Store& store, qint64 listId, qint64 bookId, bool paper = false);

    // The catalogue row of a book, or nothing.
    static std::optional<QVariantMap> bookRow(Store& store, qint64 bookId);
    // The PNG of a book's cover at the scale (0: full size), drawn and kept on first use;
    // empty for a book the catalogue lacks.
    static QByteArray cover(ServerContext& context, qint64 bookId, int scale);
    // Makes the book's EPUB from its excerpt when it has one and none was made yet; false
    // when it could not be written.
    static bool ensureEpub(ServerContext& context, qint64 bookId);

    // Adds `count` books with titles, authors and publishers made of word lists (no file;
    // covers drawn on first use) to the category (made when new; empty: the generated
    // books' own), appended to the list when `listId` is above 0; the first new id.
    static std::optional<qint64> addGenerated(Store& store, qint64 count, qint64 listId,
                                              const QString& category = {});

    // An ISBN-13 ("978…") made from a number, with its check digit.
    static QString isbnFor(qint64 number);
};

} // namespace storeserver
