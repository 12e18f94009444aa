// The store's catalogue: about 150 public-domain books from seed/store-books.json (title,
// author with dynasty and role, category, prices in fen, sales, a description with markup, a
// short excerpt, a printed edition for some), the store lists of seed/store-frame.json, and a
// publisher for each book of the catalogue's own by its category.
// Rows only: covers and EPUBs are made when first asked for, so the server starts quickly.
// Seeded once per data folder, also into one made before the store.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"

#include "platform/core/Json.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

namespace storeserver {

namespace {

constexpr char kBooksFile[] = ":/seed/store-books.json";
constexpr char kSeededState[] = "store_catalogue";
constexpr char kOriginStore[] = "store";
constexpr char kOriginSeed[] = "seed";
constexpr char kCategoryPrefix[] = "category:";
constexpr char kPaperPrefix[] = "paper:";
// Printed editions of the store's books take this much above their e-book's id.
constexpr qint64 kPaperOffset = 200000;

// Turns the Latin-1 constants above into the QString that the queries and text tests need.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Finds the category's id, adding the category first when it is new. The insert's own result is
// not used, because the lookup after it decides: an id above 0 means the category is there.
std::optional<qint64> categoryId(Store& store, const QString& name) {
    store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"), {name});
    const qint64 id =
        store.integer(QStringLiteral("SELECT id FROM categories WHERE name = ?"), {name});
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// A book the catalogue seeded before the store (by title): it keeps its row and gets a key.
std::optional<qint64> existingBook(Store& store, const QVariantMap& entry) {
    // The entry's "existing" value holds the title to look for, and only rows with the seed origin
    // can match. When no such book is found the caller fails, and the whole seeding with it.
    const qint64 id =
        store.integer(QStringLiteral("SELECT id FROM books WHERE origin = ? AND title = ?"),
                      {key(kOriginSeed), entry.value(QStringLiteral("existing")).toString()});
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Inserts a new row with the store origin and returns its id, which is what run() yields for an
// insert. The seed key is kept as source_name. No publisher is set here, so the column stays open
// for addPublishers.
std::optional<qint64> addBook(Store& store, const QVariantMap& entry) {
    const auto category = categoryId(store, entry.value(QStringLiteral("category")).toString());
    if (!category) {
        return std::nullopt;
    }
    const QString seedKey = entry.value(QStringLiteral("key")).toString();
    return store.run(
        QStringLiteral("INSERT INTO books (title, author, language, category_id, price,"
                       " original_price, summary, origin, source_name)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {entry.value(QStringLiteral("title")), entry.value(QStringLiteral("author")),
         entry.value(QStringLiteral("language")), *category, entry.value(QStringLiteral("price")),
         entry.value(QStringLiteral("originalPrice")), entry.value(QStringLiteral("summary")),
         key(kOriginStore), seedKey});
}

bool addPaperEdition(Store& store, qint64 bookId, const QVariantMap& entry) {
    // The printed edition's id is derived, not allotted: book 12 gets 200012, and the ISBN is made
    // from that number. Two books share a paper id only if they share an e-book id, but e-book ids
    // have to stay at or below the offset to keep the two ranges apart.
    const qint64 paperId = bookId + kPaperOffset;
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO paper_books (ebook_id, paper_book_id, isbn,"
                            " price, original_price) VALUES (?, ?, ?, ?, ?)"),
             {bookId, paperId, StoreBooks::isbnFor(paperId),
              entry.value(QStringLiteral("paperPrice")),
              entry.value(QStringLiteral("paperOriginalPrice"))})
        .has_value();
}

// Fills `ids` with the row id for each seed key, which addLists needs to resolve names. Stops at
// the first failure and leaves the rows written so far to the caller's rollback.
bool addBooks(Store& store, QHash<QString, qint64>& ids) {
    QFile file(key(kBooksFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const auto entries = platform::Json::parseArray(file.readAll());
    if (!entries.ok()) {
        return false;
    }
    for (const QVariant& item : entries.value) {
        const QVariantMap entry = item.toMap();
        // The presence of "existing" alone makes the choice: with it, the entry is tied to a row
        // already in books and its title, author and prices are not written; without it, a new row
        // is made.
        const auto id = entry.contains(QStringLiteral("existing")) ? existingBook(store, entry)
                                                                   : addBook(store, entry);
        if (!id) {
            return false;
        }
        const QString seedKey = entry.value(QStringLiteral("key")).toString();
        ids.insert(seedKey, *id);
        // Both kinds of book get a store_books row with the key, colour, excerpt and sales. The
        // printed edition is tried only after that row is stored, and only for entries whose
        // "paper" is true.
        if (!store.run(QStringLiteral("INSERT OR REPLACE INTO store_books (book_id, seed_key,"
                                      " color, excerpt, sales) VALUES (?, ?, ?, ?, ?)"),
                       {*id, seedKey, entry.value(QStringLiteral("color")),
                        entry.value(QStringLiteral("excerpt")),
                        entry.value(QStringLiteral("sales")).toLongLong()}) ||
            (entry.value(QStringLiteral("paper")).toBool() &&
             !addPaperEdition(store, *id, entry))) {
            return false;
        }
    }
    return true;
}

// A list names books by key, "paper:<key>" for a printed edition, or "category:<name>" for
// every store book of that category.
bool addLists(Store& store, const QHash<QString, qint64>& ids) {
    const QVariantMap lists = StoreFrame::lists();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        // The map's keys are the list ids written as text.
        const qint64 listId = it.key().toLongLong();
        for (const QVariant& item : it.value().toList()) {
            const QString name = item.toString();
            if (name.startsWith(key(kCategoryPrefix))) {
                // For "category:史传" the 9 characters of the prefix are cut and 史传 is looked up.
                // Only books of the store origin are taken, so one tied to an existing row has to
                // be listed by its key. A category without such books adds nothing and is no
                // error.
                const auto rows =
                    store.query(QStringLiteral("SELECT books.id FROM books JOIN categories"
                                               " ON categories.id = books.category_id"
                                               " WHERE categories.name = ? AND books.origin = ?"
                                               " ORDER BY books.id"),
                                {name.mid(int(qstrlen(kCategoryPrefix))), key(kOriginStore)});
                if (!rows) {
                    return false;
                }
                for (const QVariantMap& row : *rows) {
                    if (!StoreBooks::appendToList(store, listId,
                                                  row.value(QStringLiteral("id")).toLongLong())) {
                        return false;
                    }
                }
                continue;
            }
            // "paper:abc" becomes the key abc with the paper flag set. The flag goes with the
            // e-book's id, not with the printed edition's own.
            const bool paper = name.startsWith(key(kPaperPrefix));
            const QString seedKey = paper ? name.mid(int(qstrlen(kPaperPrefix))) : name;
            if (!ids.contains(seedKey) ||
                !StoreBooks::appendToList(store, listId, ids.value(seedKey), paper)) {
                return false;
            }
        }
    }
    return true;
}

// Runs at every start, so the marker row in server_state is tested first and ends the work early
// once the catalogue is in.
bool seedStore(ServerContext& context) {
    Store& store = context.store;
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM server_state WHERE name = ?"),
                      {key(kSeededState)}) > 0) {
        return true;
    }
    // Books, lists and the marker are written in one transaction. A failure in any of them undoes
    // all three, and as no marker is left, the next start tries again from the beginning.
    store.exec(QStringLiteral("BEGIN"));
    QHash<QString, qint64> ids;
    // The order matters: addBooks fills `ids` before addLists reads it, and the marker comes last,
    // after both have succeeded.
    if (!addBooks(store, ids) || !addLists(store, ids) ||
        !store.run(QStringLiteral("INSERT INTO server_state (name, value) VALUES (?, '1')"),
                   {key(kSeededState)})) {
        store.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return store.exec(QStringLiteral("COMMIT"));
}

// The publisher of the catalogue's own books, by category; a book that has one keeps it.
bool addPublishers(ServerContext& context) {
    static const std::pair<const char*, const char*> kPublishers[] = {
        {"古典小说", "人民文学出版社"}, {"现代文学", "人民文学出版社"}, {"诸子百家", "中华书局"},
        {"史传", "中华书局"},           {"蒙学", "中华书局"},           {"国学经典", "中华书局"},
        {"诗词曲赋", "上海古籍出版社"}, {"古文", "上海古籍出版社"},     {"戏曲", "上海古籍出版社"},
        {"外国文学", "译林出版社"},
    };
    for (const auto& [category, publisher] : kPublishers) {
        // No marker guards this, as repeating it does no harm: a book filled at an earlier start
        // no longer has a NULL publisher and is passed over. Books of other origins are left
        // alone, and a category that does not exist matches no rows.
        if (!context.store.run(
                QStringLiteral("UPDATE books SET publisher = ? WHERE publisher IS NULL"
                               " AND origin IN (?, ?) AND category_id ="
                               " (SELECT id FROM categories WHERE name = ?)"),
                {QString::fromUtf8(publisher), key(kOriginStore), key(kOriginSeed),
                 QString::fromUtf8(category)})) {
            return false;
        }
    }
    return true;
}

} // namespace

// The tables must be registered before the schema is made, and the tasks run after it. Publishers
// come second so that the books seedStore has just inserted receive theirs at the same start.
void registerStoreSeed(ApiRegistry& registry) {
    StoreBooks::registerTables(registry);
    registry.addStartTask(seedStore);
    registry.addStartTask(addPublishers);
}

} // namespace storeserver
