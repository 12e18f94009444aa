// The book catalogue: categories and books with prices, a cover drawn for each and its EPUB.
// The first start seeds a few public-domain books built from the excerpts in seed/; every
// start adds the EPUBs of the --books folder; a test hook adds an uploaded EPUB.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/CoverPainter.h"
#include "tools/store-server/EpubInfo.h"
#include "tools/store-server/EpubWriter.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace storeserver {

namespace {

// The ":/" prefix is a Qt resource path, so the list and its texts are compiled into the program
// and need no folder on disk.
constexpr char kSeedList[] = ":/seed/books.json";
constexpr char kSeedFolder[] = ":/seed/";
// The three origins are stored in books.origin. addFolderBooks looks its books up by this text, so
// changing kOriginFolder would make it treat the books of an existing database as new.
constexpr char kOriginSeed[] = "seed";
constexpr char kOriginFolder[] = "books";
constexpr char kOriginUpload[] = "upload";
constexpr char kOtherCategory[] = "其他";
// The four bytes that open a ZIP file entry. An EPUB is a ZIP container, so an upload that starts
// otherwise can be refused before it is written to disk.
constexpr char kZipMagic[] = "PK\x03\x04";

// Filled by position in seedBooks, addFolderBooks and addUploadedBook, so a field added or moved
// here must be added or moved in all three lists.
struct BookEntry {
    QString title;
    QString author;
    QString language;
    QString category;
    qint64 price = 0;         // in fen
    qint64 originalPrice = 0; // in fen
    QString summary;
    QString origin;
    QString sourceName; // the file in the --books folder; empty for others
};

// Replaces what the file held. The flush is part of the result because QFile buffers: write() can
// take every byte and the disk can still refuse them afterwards.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// Finds or creates the category. The insert does nothing when the UNIQUE name exists, so the
// select that follows gives the id in both cases; an id of 0 or less counts as failure.
std::optional<qint64> categoryId(Store& store, const QString& name) {
    store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"), {name});
    const qint64 id =
        store.integer(QStringLiteral("SELECT id FROM categories WHERE name = ?"), {name});
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Adds the row and draws its cover; answers the new book id.
std::optional<qint64> addBook(ServerContext& context, const BookEntry& book,
                              const QString& coverColor) {
    // Comes before the book because books.category_id is NOT NULL and needs an existing category.
    const auto category = categoryId(context.store, book.category);
    if (!category) {
        return std::nullopt;
    }
    // An empty source name is stored as NULL. SQLite treats NULLs as distinct in a UNIQUE
    // constraint, so many seeded or uploaded books can share an origin, while two folder books of
    // one file name cannot.
    const auto id = context.store.run(
        QStringLiteral("INSERT INTO books (title, author, language, category_id, price,"
                       " original_price, summary, origin, source_name)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {book.title, book.author, book.language, *category, book.price, book.originalPrice,
         book.summary, book.origin, book.sourceName.isEmpty() ? QVariant() : book.sourceName});
    if (!id) {
        return std::nullopt;
    }
    // The cover is named after the row's id, so it can only be drawn after the insert: book 7 gets
    // "7.png". A cover that can't be written is no failure; cover_file stays NULL and the id is
    // still answered.
    const QString cover = QStringLiteral("%1.png").arg(*id);
    if (writeFile(QDir(context.folders.covers()).filePath(cover),
                  CoverPainter::draw(book.title, book.author, coverColor))) {
        context.store.run(QStringLiteral("UPDATE books SET cover_file = ? WHERE id = ?"),
                          {cover, *id});
    }
    return id;
}

// The file name of seeded and uploaded books, 12 giving "12.epub". Books of the --books folder
// keep their own file name instead.
QString epubName(qint64 id) {
    return QStringLiteral("%1.epub").arg(id);
}

// Turns each entry of the seed list into a row, a cover and an EPUB, and stops with false at the
// first entry that fails.
bool seedBooks(ServerContext& context) {
    QFile list(QString::fromLatin1(kSeedList));
    if (!list.open(QIODevice::ReadOnly)) {
        return false;
    }
    const auto entries = platform::Json::parseArray(list.readAll());
    if (!entries.ok()) {
        return false;
    }
    for (const QVariant& item : entries.value) {
        const QVariantMap entry = item.toMap();
        QFile text(QString::fromLatin1(kSeedFolder) +
                   entry.value(QStringLiteral("text")).toString());
        // Opened before addBook, so an entry whose excerpt is missing leaves no row behind.
        if (!text.open(QIODevice::ReadOnly)) {
            return false;
        }
        const BookEntry book{entry.value(QStringLiteral("title")).toString(),
                             entry.value(QStringLiteral("author")).toString(),
                             entry.value(QStringLiteral("language")).toString(),
                             entry.value(QStringLiteral("category")).toString(),
                             entry.value(QStringLiteral("price")).toLongLong(),
                             entry.value(QStringLiteral("originalPrice")).toLongLong(),
                             entry.value(QStringLiteral("summary")).toString(),
                             QString::fromLatin1(kOriginSeed),
                             {}};
        // Used for both the catalogue cover and the one inside the EPUB, so the two are drawn from
        // the same input.
        const QString color = entry.value(QStringLiteral("color")).toString();
        const auto id = addBook(context, book, color);
        if (!id) {
            return false;
        }
        // Built after addBook because the book's identifier contains its new id.
        const EpubBook epub{QStringLiteral("urn:zozuru:book:%1").arg(*id),
                            book.title,
                            book.author,
                            book.language,
                            CoverPainter::draw(book.title, book.author, color),
                            EpubWriter::chaptersFromText(QString::fromUtf8(text.readAll()))};
        // The row gets its epub_file only after the file has been written, so the column doesn't
        // name a file whose writing failed.
        if (!EpubWriter::write(QDir(context.folders.epubs()).filePath(epubName(*id)), epub) ||
            !context.store.run(QStringLiteral("UPDATE books SET epub_file = ? WHERE id = ?"),
                               {epubName(*id), *id})) {
            return false;
        }
    }
    return true;
}

// Adds the EPUBs of the --books folder not yet in the catalogue, by file name.
bool addFolderBooks(ServerContext& context) {
    if (context.folders.books.isEmpty()) {
        return true;
    }
    // Sorted by name, so books new in the same start get their ids in the order of their file
    // names.
    const QFileInfoList files =
        QDir(context.folders.books)
            .entryInfoList({QStringLiteral("*.epub")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // A book is known by its file name, not its content: a changed file under the same name
        // keeps its old row, and a renamed one is added as a new book.
        const qint64 known = context.store.integer(
            QStringLiteral("SELECT COUNT(*) FROM books WHERE origin = ? AND source_name = ?"),
            {QString::fromLatin1(kOriginFolder), file.fileName()});
        if (known > 0) {
            continue;
        }
        const auto info = EpubInfo::read(file.filePath());
        // An EPUB whose details can't be read is still added, under its file name without the last
        // suffix: "a.b.epub" becomes "a.b".
        const BookEntry book{info ? info->title : file.completeBaseName(),
                             info ? info->author : QString(),
                             info ? info->language : QString(),
                             QString::fromUtf8(kOtherCategory),
                             0,
                             0,
                             {},
                             QString::fromLatin1(kOriginFolder),
                             file.fileName()};
        const auto id = addBook(context, book, {});
        // A book that can't be added is skipped; the loop goes on and the task still answers true.
        if (id) {
            // This is a bare name inside the --books folder, not an "<id>.epub" in the epubs
            // folder, so the origin decides which folder epub_file refers to.
            context.store.run(QStringLiteral("UPDATE books SET epub_file = ? WHERE id = ?"),
                              {file.fileName(), *id});
        }
    }
    return true;
}

// POST /__test/books with the EPUB as the body: adds it to the catalogue.
ApiReply addUploadedBook(const ApiRequest& request, ServerContext& context) {
    if (!request.content.startsWith(kZipMagic)) {
        return ApiReply::parameterError();
    }
    // A temporary name, since EpubInfo reads from a path and the id for the final name exists only
    // after addBook.
    const QString incoming =
        QDir(context.folders.epubs()).filePath(QStringLiteral("incoming.epub"));
    if (!writeFile(incoming, request.content)) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    const auto info = EpubInfo::read(incoming);
    // Unlike a folder book, an upload without readable details is refused, and its temporary file
    // is removed.
    if (!info) {
        QFile::remove(incoming);
        return ApiReply::parameterError();
    }
    const BookEntry book{info->title,
                         info->author,
                         info->language,
                         QString::fromUtf8(kOtherCategory),
                         0,
                         0,
                         {},
                         QString::fromLatin1(kOriginUpload),
                         {}};
    const auto id = addBook(context, book, {});
    const QString target = id ? QDir(context.folders.epubs()).filePath(epubName(*id)) : QString();
    // Testing the id first keeps the rename from running with the empty target. QFile::rename
    // doesn't overwrite, so an existing file of that name makes it fail.
    if (!id || !QFile::rename(incoming, target)) {
        QFile::remove(incoming);
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    context.store.run(QStringLiteral("UPDATE books SET epub_file = ? WHERE id = ?"),
                      {epubName(*id), *id});
    return ApiReply::ok({{QStringLiteral("bookId"), *id}, {QStringLiteral("title"), info->title}});
}

} // namespace

void registerCatalogueApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS categories ("
                                     " id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)"));
    // UNIQUE (origin, source_name) backs the lookup by file name in addFolderBooks. The cover and
    // EPUB columns may be NULL because addBook inserts the row before either is set.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS books ("
                                     " id INTEGER PRIMARY KEY, title TEXT NOT NULL,"
                                     " author TEXT NOT NULL, language TEXT NOT NULL,"
                                     " category_id INTEGER NOT NULL REFERENCES categories(id),"
                                     " price INTEGER NOT NULL, original_price INTEGER NOT NULL,"
                                     " summary TEXT NOT NULL, origin TEXT NOT NULL,"
                                     " source_name TEXT, cover_file TEXT, epub_file TEXT,"
                                     " UNIQUE (origin, source_name))"));
    registry.addSeed(seedBooks);
    registry.addStartTask(addFolderBooks);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/books"), addUploadedBook);
}

} // namespace storeserver
