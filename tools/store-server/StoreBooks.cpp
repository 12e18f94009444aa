/*
 * Turns catalogue rows into the entries that store lists answer, and keeps the lists, covers and
 * EPUBs behind them. Data goes from the SQLite tables through listItems() or bookRow() into
 * entry(), which adds the printed edition from "paper_books" where there is one. cover() and
 * ensureEpub() make their files on first request and record the file names in "books", so later
 * requests find them on disk. The tables and columns set up by registerTables() have to be in
 * place before the other methods query them. Amounts are stored as whole fen and become yuan on
 * the way out.
 */
#include "tools/store-server/StoreBooks.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/CoverPainter.h"
#include "tools/store-server/EpubWriter.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace storeserver {

namespace {

constexpr char kCoverPath[] = "/catalogue/cover";
constexpr char kEpubFormat[] = "epub";
constexpr double kFenPerYuan = 100.0;
// A printed edition without a price of its own costs its e-book's list price and this much.
constexpr qint64 kPaperSurcharge = 1500;
// Both the highest scale cover() takes and the divisor of the drawn size, so scale 3 is the full
// size and scale 1 a third of it.
constexpr int kMaxScale = 3;
constexpr char kOriginGenerated[] = "generated";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// For example, 1999 fen become 19.99 yuan. Sums are done in whole fen first, and the result is
// converted last.
double yuan(qint64 fen) {
    return double(fen) / kFenPerYuan;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The flush pushes Qt's buffer out, so a write that fails late still makes the answer false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing, unreadable or empty file gives the same empty array; cover() takes that as the
    // sign to draw.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString colorOf(Store& store, qint64 bookId) {
    const auto rows =
        store.query(QStringLiteral("SELECT color FROM store_books WHERE book_id = ?"), {bookId});
    // Empty when the book has no "store_books" row or its colour is NULL, as addGenerated() leaves
    // it.
    return rows && !rows->empty() ? rows->front().value(QStringLiteral("color")).toString()
                                  : QString();
}

bool hasColumn(Store& store, const QString& table, const QString& column) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)"
                                        " WHERE name = ?"),
                         {table, column}) > 0;
}

// Older data folders made "paper_books" with the two ids only, and "books" without a
// publisher.
bool addColumns(ServerContext& context) {
    Store& store = context.store;
    // SQLite has no "IF NOT EXISTS" for a column, so the check is what lets this task run at each
    // start. The "isbn" column stands for all three: when it is there, the two prices are not
    // looked for.
    if (!hasColumn(store, QStringLiteral("paper_books"), QStringLiteral("isbn")) &&
        !(store.exec(QStringLiteral("ALTER TABLE paper_books ADD COLUMN isbn TEXT")) &&
          store.exec(QStringLiteral("ALTER TABLE paper_books ADD COLUMN price INTEGER")) &&
          store.exec(
              QStringLiteral("ALTER TABLE paper_books ADD COLUMN original_price INTEGER")))) {
        return false;
    }
    return hasColumn(store, QStringLiteral("books"), QStringLiteral("publisher")) ||
           store.exec(QStringLiteral("ALTER TABLE books ADD COLUMN publisher TEXT"));
}

// A printed edition stored without an ISBN gets the one lists answered for it all along, so
// that a search finds it by what the lists show.
bool fillIsbns(ServerContext& context) {
    Store& store = context.store;
    const auto rows = store.query(QStringLiteral("SELECT ebook_id, paper_book_id FROM paper_books"
                                                 " WHERE isbn IS NULL OR isbn = ''"));
    if (!rows) {
        return false;
    }
    // query() has already copied the rows and finished its statement, so the updates cannot
    // disturb the loop. Filled rows no longer match the condition, and a second run changes
    // nothing. The number is the one entry() falls back to for an edition without an ISBN.
    for (const QVariantMap& row : *rows) {
        if (!store.run(
                QStringLiteral("UPDATE paper_books SET isbn = ? WHERE ebook_id = ?"),
                {StoreBooks::isbnFor(row.value(QStringLiteral("paper_book_id")).toLongLong()),
                 row.value(QStringLiteral("ebook_id"))})) {
            return false;
        }
    }
    return true;
}

// Words the generated books' titles and authors are made of.
const QStringList& titleWords() {
    // Split once and kept. There are 30 words here and 10 kinds below, which gives 30 × 30 × 10 =
    // 9000 titles before addGenerated() has to number them. The space at the end of the first
    // literal keeps the words on both sides of the break apart. Changing a list shifts the titles
    // of later books against those already stored.
    static const QStringList words =
        QStringLiteral("春 夏 秋 冬 山 水 风 月 云 雪 花 竹 松 石 江 河 湖 海 星 "
                       "灯 舟 桥 楼 琴 书 剑 茶 梅 兰 菊")
            .split(QLatin1Char(' '));
    return words;
}

const QStringList& titleKinds() {
    static const QStringList kinds =
        QStringLiteral("集 记 录 谈 志 传 赋 吟 札 编").split(QLatin1Char(' '));
    return kinds;
}

const QStringList& publishers() {
    static const QStringList names =
        QStringLiteral("春风文艺出版社 长江文艺出版社 作家出版社 三联书店 商务印书馆 岳麓书社")
            .split(QLatin1Char(' '));
    return names;
}

const QStringList& surnames() {
    static const QStringList names =
        QStringLiteral("赵 钱 孙 李 周 吴 郑 王 冯 陈 褚 卫 蒋 沈 韩 杨").split(QLatin1Char(' '));
    return names;
}

const QStringList& givenNames() {
    static const QStringList names =
        QStringLiteral("子安 仲文 伯言 季和 文远 思远 景行 明远 若愚 怀瑾 守拙 知白")
            .split(QLatin1Char(' '));
    return names;
}

} // namespace

void StoreBooks::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS store_books ("
                                     " book_id INTEGER PRIMARY KEY, seed_key TEXT UNIQUE,"
                                     " color TEXT, excerpt TEXT,"
                                     " sales INTEGER NOT NULL DEFAULT 0)"));
    // The key is the place in the list and not the book, so one book may stand in a list more than
    // once, for instance as e-book and as printed edition.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS store_lists ("
                                     " list_id INTEGER NOT NULL, position INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL, paper INTEGER NOT NULL,"
                                     " PRIMARY KEY (list_id, position))"));
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS books_by_category"
                                     " ON books (category_id)"));
    // addColumns comes before fillIsbns because the second reads the "isbn" column that the first
    // may have to add.
    registry.addStartTask(addColumns);
    registry.addStartTask(fillIsbns);
}

QString StoreBooks::coverAddress(const ApiRequest& request, qint64 bookId, int scale) {
    QString address = request.origin() + key(kCoverPath) + QStringLiteral("?id=%1").arg(bookId);
    // Scale 0 leaves the parameter out: book 7 gets "?id=7", and at scale 2 "?id=7&scale=2".
    if (scale > 0) {
        address += QStringLiteral("&scale=%1").arg(scale);
    }
    return address;
}

// Builds the e-book entry first and then, for a printed edition, overwrites the keys that differ.
// The row must come from "books"; a column missing from it reads as 0 or an empty text.
QVariantMap StoreBooks::entry(const ApiRequest& request, Store& store, const QVariantMap& row,
                              bool paper) {
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const qint64 price = row.value(QStringLiteral("price")).toLongLong();
    const qint64 originalPrice = row.value(QStringLiteral("original_price")).toLongLong();
    const bool printedOnly = row.value(QStringLiteral("origin")).toString() == key(kOriginPrinted);
    paper = paper || printedOnly;
    // The id of a printed-only book is hidden from the client here, but it still picks the cover
    // and the edition below.
    QVariantMap entry{{key("ebookId"), printedOnly ? 0 : id},
                      {key("name"), row.value(QStringLiteral("title"))},
                      {key("author"), row.value(QStringLiteral("author"))},
                      {key("imageUrl"), coverAddress(request, id)},
                      {key("largeImageUrl"), coverAddress(request, id)},
                      {key("info"), row.value(QStringLiteral("summary"))},
                      {key("price"), yuan(originalPrice)},
                      {key("qvPrice"), yuan(price)},
                      {key("orgQvPrice"), yuan(originalPrice)},
                      {key("isEBook"), true},
                      {key("isFree"), price == 0},
                      {key("paperBookId"), 0},
                      {key("format"), key(kEpubFormat)},
                      {key("publisher"), row.value(QStringLiteral("publisher")).toString()}};
    const auto editions =
        store.query(QStringLiteral("SELECT * FROM paper_books WHERE ebook_id = ?"), {id});
    // Without an edition row the paper flag has no effect on the prices or the format.
    if (!editions || editions->empty()) {
        return entry;
    }
    const QVariantMap& edition = editions->front();
    const qint64 paperId = edition.value(QStringLiteral("paper_book_id")).toLongLong();
    // Set for the e-book entry as well, so that it names its printed counterpart.
    entry.insert(key("paperBookId"), paperId);
    if (paper) {
        const QVariant ownPrice = edition.value(QStringLiteral("price"));
        const QVariant ownOriginal = edition.value(QStringLiteral("original_price"));
        // isNull() tells a price that was not stored from a stored 0, which counts as the
        // edition's own. An e-book with a list price of 2000 fen gives 2000 + 1500 = 3500 fen for
        // paper and, without an own original price, 7000 fen for that: 35 and 70 yuan.
        const qint64 paperPrice =
            ownPrice.isNull() ? originalPrice + kPaperSurcharge : ownPrice.toLongLong();
        const qint64 paperOriginal =
            ownOriginal.isNull() ? paperPrice * 2 : ownOriginal.toLongLong();
        const QString isbn = edition.value(QStringLiteral("isbn")).toString();
        // Inserting a map into a QVariantMap replaces the values of keys that are already there,
        // so these win over the e-book's.
        entry.insert({{key("isEBook"), false},
                      {key("price"), yuan(paperOriginal)},
                      {key("qvPrice"), yuan(paperPrice)},
                      {key("orgQvPrice"), yuan(paperOriginal)},
                      {key("isFree"), false},
                      {key("isbn"), isbn.isEmpty() ? isbnFor(paperId) : isbn},
                      {key("format"), QString()}});
    }
    return entry;
}

QVariantList StoreBooks::entries(const ApiRequest& request, Store& store,
                                 const std::vector<StoreListItem>& items) {
    QVariantList list;
    for (const StoreListItem& item : items) {
        // Each entry runs its own query for the edition, so the cost grows with the page size.
        list.append(entry(request, store, item.book, item.paper));
    }
    return list;
}

std::optional<std::vector<StoreListItem>> StoreBooks::listItems(Store& store, qint64 listId,
                                                                qint64 offset, qint64 count) {
    // The inner join drops list rows whose book is no longer in "books". The flag is renamed so
    // that it cannot collide with a column of "books" in the name-keyed row; it stays in the
    // item's book map as an extra key.
    const auto rows = store.query(
        QStringLiteral("SELECT books.*, store_lists.paper AS list_paper FROM store_lists"
                       " JOIN books ON books.id = store_lists.book_id"
                       " WHERE store_lists.list_id = ? ORDER BY store_lists.position"
                       " LIMIT ? OFFSET ?"),
        {listId, count, offset});
    if (!rows) {
        return std::nullopt;
    }
    std::vector<StoreListItem> items;
    items.reserve(rows->size());
    for (const QVariantMap& row : *rows) {
        items.push_back({row, row.value(QStringLiteral("list_paper")).toLongLong() != 0});
    }
    return items;
}

qint64 StoreBooks::listSize(Store& store, qint64 listId) {
    // Uses the same join as listItems(), so the total matches what paging through the list gives.
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM store_lists"
                                        " JOIN books ON books.id = store_lists.book_id"
                                        " WHERE store_lists.list_id = ?"),
                         {listId});
}

bool StoreBooks::appendToList(Store& store, qint64 listId, qint64 bookId, bool paper) {
    // An aggregate without GROUP BY answers one row even when nothing matches, so the first book
    // of a new list is inserted too: MAX is NULL there and COALESCE makes the position 0. A list
    // whose last position is 4 goes on with 5. The list id is bound twice, for the value and for
    // the filter.
    return store
        .run(QStringLiteral("INSERT INTO store_lists (list_id, position, book_id, paper)"
                            " SELECT ?, COALESCE(MAX(position) + 1, 0), ?, ? FROM store_lists"
                            " WHERE list_id = ?"),
             {listId, bookId, paper ? 1 : 0, listId})
        .has_value();
}

std::optional<QVariantMap> StoreBooks::bookRow(Store& store, qint64 bookId) {
    const auto rows = store.query(QStringLiteral("SELECT * FROM books WHERE id = ?"), {bookId});
    // A store error and an unknown id look the same to the caller.
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

// Looks for a kept file first, and draws and stores the picture when there is none. It may
// therefore write to the covers folder and to "books".
QByteArray StoreBooks::cover(ServerContext& context, qint64 bookId, int scale) {
    const auto row = bookRow(context.store, bookId);
    // Leaves before a file name is built, so an unknown book or a scale outside 0 to 3 creates no
    // file.
    if (!row || scale < 0 || scale > kMaxScale) {
        return {};
    }
    const QDir covers(context.folders.covers());
    const QString stored = row->value(QStringLiteral("cover_file")).toString();
    const QString name = scale == 0
                             ? (stored.isEmpty() ? QStringLiteral("%1.png").arg(bookId) : stored)
                             : QStringLiteral("%1@%2x.png").arg(bookId).arg(scale);
    QByteArray png = readFile(covers.filePath(name));
    if (!png.isEmpty()) {
        return png;
    }
    const QString title = row->value(QStringLiteral("title")).toString();
    const QString author = row->value(QStringLiteral("author")).toString();
    const QString color = colorOf(context.store, bookId);
    // Multiplied before it is divided, so the fraction scale / 3 is not cut to 0 in whole numbers.
    png = scale == 0
              ? CoverPainter::draw(title, author, color)
              : CoverPainter::draw(title, author, color, CoverPainter::kWidth * scale / kMaxScale,
                                   CoverPainter::kHeight * scale / kMaxScale);
    // Kept for the next request; a cover that cannot be kept is still answered.
    QDir().mkpath(covers.path());
    // writeFile() has to stay first in the condition, since it must run for scaled covers too. The
    // name is recorded once the file is there, and a name already stored is left alone.
    if (writeFile(covers.filePath(name), png) && scale == 0 && stored.isEmpty()) {
        context.store.run(QStringLiteral("UPDATE books SET cover_file = ? WHERE id = ?"),
                          {name, bookId});
    }
    return png;
}

// True means that nothing failed, not that a file exists: a book without an excerpt answers true
// and gets no EPUB.
bool StoreBooks::ensureEpub(ServerContext& context, qint64 bookId) {
    const QString name = QStringLiteral("%1.epub").arg(bookId);
    const QString path = QDir(context.folders.epubs()).filePath(name);
    if (QFile::exists(path)) {
        return true;
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.title, books.author, books.language, store_books.excerpt,"
                       " store_books.color FROM store_books JOIN books"
                       " ON books.id = store_books.book_id WHERE store_books.book_id = ?"),
        {bookId});
    if (!rows || rows->empty() ||
        rows->front().value(QStringLiteral("excerpt")).toString().isEmpty()) {
        return true;
    }
    const QVariantMap& row = rows->front();
    const QString title = row.value(QStringLiteral("title")).toString();
    const QString author = row.value(QStringLiteral("author")).toString();
    // The identifier depends on the book id alone, so an EPUB made again for the same book keeps
    // it. Asking for the cover also draws and stores it when it was not there yet.
    const EpubBook epub{
        QStringLiteral("urn:zozuru:book:%1").arg(bookId),
        title,
        author,
        row.value(QStringLiteral("language")).toString(),
        cover(context, bookId, 0),
        EpubWriter::chaptersFromText(row.value(QStringLiteral("excerpt")).toString())};
    QDir().mkpath(context.folders.epubs());
    // Written under another name and renamed when complete, because the check at the top takes a
    // file at the final path as finished. QFile::rename() does not replace an existing file, and
    // that check has found none. After a failure the partial file is removed.
    const QString incoming = path + QStringLiteral(".part");
    if (!EpubWriter::write(incoming, epub) || !QFile::rename(incoming, path)) {
        QFile::remove(incoming);
        return false;
    }
    // The table gets the bare name; the folder is joined to it when a path is needed.
    return context.store
        .run(QStringLiteral("UPDATE books SET epub_file = ? WHERE id = ?"), {name, bookId})
        .has_value();
}

// Adds the books in one transaction, so a failure leaves none of them behind. Titles, authors,
// prices and sales follow from a running number, which makes the result repeatable. With a count
// of 0 there is no first id, and the answer is empty as it is on an error.
std::optional<qint64> StoreBooks::addGenerated(Store& store, qint64 count, qint64 listId,
                                               const QString& categoryName) {
    const QString name =
        categoryName.isEmpty() ? QString::fromUtf8(kGeneratedCategory) : categoryName;
    // The id is read back by name because an ignored insert does not give the id of the row that
    // was there before. A failure shows up below as a category of 0. This happens before BEGIN, so
    // a new category outlives a rollback.
    store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"), {name});
    const qint64 category =
        store.integer(QStringLiteral("SELECT id FROM categories WHERE name = ?"), {name});
    // Numbered on from every generated book before, so titles stay apart across requests.
    const qint64 start = store.integer(
        QStringLiteral("SELECT COUNT(*) FROM books WHERE origin = ?"), {key(kOriginGenerated)});
    const QStringList& words = titleWords();
    const QStringList& kinds = titleKinds();
    if (category <= 0 || !store.exec(QStringLiteral("BEGIN"))) {
        return std::nullopt;
    }
    std::optional<qint64> first;
    for (qint64 at = 0; at < count; ++at) {
        // The number is read like a mixed-base counter: the first word changes with each book, the
        // second after 30 books, the kind after 900. So 0 gives "春春集", 1 "夏春集", 30 "春夏集" and 900
        // "春春记".
        const qint64 n = start + at;
        const qint64 pairs = qint64(words.size()) * words.size();
        QString title = words.at(n % words.size()) + words.at(n / words.size() % words.size()) +
                        kinds.at(n / pairs % kinds.size());
        // From 9000 on the combinations start over, and a suffix keeps them apart: 9000 is
        // "春春集·2". The first round has no suffix.
        if (n >= pairs * kinds.size()) {
            title += QStringLiteral("·%1").arg(n / (pairs * kinds.size()) + 1);
        }
        // Same scheme with 16 surnames and 12 given names, so authors repeat after 192 books.
        const QString author = surnames().at(n % surnames().size()) +
                               givenNames().at(n / surnames().size() % givenNames().size()) +
                               QStringLiteral("　著");
        // Since 37 and 50 share no factor, the remainder takes each value from 0 to 49 once in 50
        // books. Prices run from 99 to 4999 fen: number 0 costs 99, number 1 3799 and number 2
        // 2499. None is 0, so entry() marks no such e-book as free.
        const qint64 price = (n * 37 % 50) * 100 + 99;
        const auto id = store.run(
            QStringLiteral("INSERT INTO books (title, author, language, category_id, price,"
                           " original_price, summary, origin, source_name, publisher)"
                           " VALUES (?, ?, 'zh', ?, ?, ?, ?, ?, ?, ?)"),
            {title, author, category, price, price * 2,
             QStringLiteral("<p>%1：一部新书。</p>").arg(title), key(kOriginGenerated),
             QString::number(n), publishers().at(n % publishers().size())});
        // The steps depend on each other from left to right: the new id is needed for the
        // "store_books" row and for the list. A list id of 0 or below skips the list.
        if (!id ||
            !store.run(QStringLiteral("INSERT INTO store_books (book_id, sales)"
                                      " VALUES (?, ?)"),
                       {*id, n % 97}) ||
            (listId > 0 && !appendToList(store, listId, *id))) {
            store.exec(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        }
        if (!first) {
            first = id;
        }
    }
    if (!store.exec(QStringLiteral("COMMIT"))) {
        // A failed COMMIT can leave the transaction open, and then the next BEGIN on this
        // connection would fail.
        store.exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    return first;
}

// Expects a number that is not negative. Only its last eight decimal digits count, so 1 and
// 100000001 give the same ISBN.
QString StoreBooks::isbnFor(qint64 number) {
    // 978, the group 7 and nine digits of the number; the check digit weighs digits 1, 3, 1, …
    constexpr qint64 kBodyDigits = 100'000'000;
    // Four fixed digits and eight padded ones make the twelve that the check digit is worked out
    // from.
    const QString body =
        QStringLiteral("9787") + QString::number(number % kBodyDigits).rightJustified(8, u'0');
    int sum = 0;
    for (int at = 0; at < body.size(); ++at) {
        sum += body.at(at).digitValue() * (at % 2 == 0 ? 1 : 3);
    }
    // For number 1 the body is "978700000001" and the sum 9 + 21 + 8 + 21 + 3 = 62, so the check
    // digit is 8 and the result "9787000000018". The outer remainder turns 10 into 0 when the sum
    // is a multiple of ten, which keeps the length at 13.
    return body + QString::number((10 - sum % 10) % 10);
}

} // namespace storeserver
