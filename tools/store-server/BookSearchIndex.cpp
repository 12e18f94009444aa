/*
 * Keeps a trigram copy of the searched columns and answers paged searches from it. At start the
 * table and its triggers are created first, then the existing books are copied in once, in one
 * transaction with a marker row; after that the triggers carry over changes to books and
 * paper_books. A search builds a condition, collects the ids of the books that meet it, and loads
 * full rows for the requested page only. The rowid of an index row is the book's id, which ties
 * the triggers, the fill and the search together.
 */
#include "tools/store-server/BookSearchIndex.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace storeserver {

namespace {

// Name of the server_state row that marks the first fill as done; a data folder without it is
// filled from scratch.
constexpr char kIndexBuilt[] = "book_search_built";
// Trigram tokens: a shorter text has none to look up.
constexpr qsizetype kShortestIndexed = 3;

// The index row of a book ("new" or "old" row of a trigger, or a books row in a query).
QString indexedValues(const QString& row) {
    // The values follow the column order of both INSERT statements: rowid, title, author,
    // publisher, isbn. A book without a paper_books row gets an empty isbn, which the triggers on
    // paper_books fill in when such a row arrives.
    return QStringLiteral("%1.id, %1.title, %1.author, COALESCE(%1.publisher, ''),"
                          " COALESCE((SELECT isbn FROM paper_books WHERE ebook_id = %1.id), '')")
        .arg(row);
}

QString insertRow(const QString& row) {
    return QStringLiteral("INSERT INTO book_search (rowid, title, author, publisher, isbn)"
                          " VALUES (%1);")
        .arg(indexedValues(row));
}

bool makeIndex(Store& store) {
    // These run on every start, and IF NOT EXISTS leaves what is there alone, so editing a
    // trigger's text here does not change the trigger in a data folder that already has it.
    const QString statements[] = {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS book_search USING fts5("
                       " title, author, publisher, isbn, tokenize = 'trigram')"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_insert AFTER INSERT ON books"
                       " BEGIN ") +
            insertRow(QStringLiteral("new")) + QStringLiteral(" END"),
        // Covers and files are set on a row often; only the searched columns renew it.
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_update"
                       " AFTER UPDATE OF title, author, publisher ON books BEGIN"
                       " DELETE FROM book_search WHERE rowid = old.id; ") +
            insertRow(QStringLiteral("new")) + QStringLiteral(" END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_delete AFTER DELETE ON books"
                       " BEGIN DELETE FROM book_search WHERE rowid = old.id; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_isbn_insert"
                       " AFTER INSERT ON paper_books BEGIN UPDATE book_search"
                       " SET isbn = COALESCE(new.isbn, '') WHERE rowid = new.ebook_id; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_isbn_update"
                       " AFTER UPDATE ON paper_books BEGIN"
                       " UPDATE book_search SET isbn = '' WHERE rowid = old.ebook_id;"
                       " UPDATE book_search SET isbn = COALESCE(new.isbn, '')"
                       " WHERE rowid = new.ebook_id; END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS book_search_isbn_delete"
                       " AFTER DELETE ON paper_books BEGIN"
                       " UPDATE book_search SET isbn = '' WHERE rowid = old.ebook_id; END"),
    };
    for (const QString& statement : statements) {
        if (!store.exec(statement)) {
            return false;
        }
    }
    return true;
}

// Made on the first start of a data folder (also one made before the index), after the
// catalogue's own start tasks: from then on the triggers keep it.
bool prepareIndex(ServerContext& context) {
    Store& store = context.store;
    if (!makeIndex(store)) {
        return false;
    }
    if (store.integer(QStringLiteral("SELECT COUNT(*) FROM server_state WHERE name = ?"),
                      {QString::fromLatin1(kIndexBuilt)}) > 0) {
        return true;
    }
    if (!store.exec(QStringLiteral("BEGIN"))) {
        return false;
    }
    // Clearing first keeps the fill from meeting rowids that the triggers added earlier. The
    // marker is written in the same transaction, so it never stands without a complete fill: if a
    // step fails, COMMIT included, the rollback takes everything back and the next start tries
    // again.
    const bool built =
        store.exec(QStringLiteral("DELETE FROM book_search")) &&
        store.exec(QStringLiteral("INSERT INTO book_search (rowid, title, author, publisher,"
                                  " isbn) SELECT ") +
                   indexedValues(QStringLiteral("books")) + QStringLiteral(" FROM books")) &&
        store
            .run(QStringLiteral("INSERT INTO server_state (name, value) VALUES (?, '1')"),
                 {QString::fromLatin1(kIndexBuilt)})
            .has_value() &&
        store.exec(QStringLiteral("COMMIT"));
    if (!built) {
        store.exec(QStringLiteral("ROLLBACK"));
    }
    return built;
}

// A phrase of the index's query language holding the text literally.
QString phrase(const QString& text) {
    // Inside quotes, words and signs such as OR or * are no longer query operators. A quote in the
    // text is doubled, so a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool hasAsciiLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// A LIKE pattern that matches `text` literally anywhere ('\' escapes).
QString containsPattern(const QString& text) {
    QString escaped = text;
    // The backslash goes first; done later, it would double the ones added for % and _. For
    // example, 5%_ ends up as %5\%\_%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

void BookSearchIndex::registerIndex(ApiRegistry& registry) {
    registry.addStartTask(prepareIndex);
}

std::optional<BookSearchIndex::Page>
BookSearchIndex::search(Store& store, const QString& text, Kind kind, qint64 offset, qint64 count) {
    // Which books hold the text: the index's phrase, or for a short text a test of each
    // row's own columns (LIKE only when ASCII letters need their case ignored).
    const bool printed = kind == Kind::Printed;
    QString match;
    QVariant arg;
    // Counted in code points, as the trigram tokenizer does: a character beyond the basic plane
    // takes two QChars, so two of them have a size() of 4 but still no trigram.
    if (text.toUcs4().size() >= kShortestIndexed) {
        match = QStringLiteral("books.id IN (SELECT rowid FROM book_search"
                               " WHERE book_search MATCH ?1)");
        arg = phrase(text);
    } else {
        const bool like = hasAsciiLetter(text);
        // ?1 is numbered, so the one bound value serves all four column tests. The text 红楼 takes
        // instr, while "ab" takes LIKE with %ab% and finds "AB" too.
        const auto holds = [like](const QString& column) {
            return like ? column + QStringLiteral(" LIKE ?1 ESCAPE '\\'")
                        : QStringLiteral("instr(%1, ?1) > 0").arg(column);
        };
        const QString isbn =
            printed ? holds(QStringLiteral("paper_books.isbn"))
                    : QStringLiteral("books.id IN (SELECT ebook_id FROM paper_books WHERE %1)")
                          .arg(holds(QStringLiteral("isbn")));
        // The brackets keep the OR terms together when the e-book query adds its AND on origin.
        match =
            QStringLiteral("(%1 OR %2 OR %3 OR %4)")
                .arg(holds(QStringLiteral("books.title")), holds(QStringLiteral("books.author")),
                     holds(QStringLiteral("books.publisher")), isbn);
        arg = like ? QVariant(containsPattern(text)) : QVariant(text);
    }
    // Every id found, in order, in one pass; the page's rows after.
    const QString ids =
        printed ? QStringLiteral("SELECT books.id FROM paper_books JOIN books"
                                 " ON books.id = paper_books.ebook_id WHERE %1 ORDER BY books.id")
                      .arg(match)
                : QStringLiteral("SELECT books.id FROM books WHERE %1 AND books.origin != '%2'"
                                 " ORDER BY books.id")
                      .arg(match, QLatin1String(StoreBooks::kOriginPrinted));
    const QVariantList args{arg};
    const auto matches = store.query(ids, args);
    if (!matches) {
        return std::nullopt;
    }
    Page page;
    page.total = qint64(matches->size());
    // Past the last match, or with no match at all, the page has no rows but still tells the
    // total.
    if (offset >= page.total) {
        return page;
    }
    QVariantList pageIds;
    QStringList marks;
    // With 45 matches, offset 40 and count 20 this takes places 40 to 44. The offset must not be
    // negative, as it is used as an index.
    for (qint64 at = offset; at < std::min(page.total, offset + count); ++at) {
        pageIds.append(matches->at(size_t(at)).value(QStringLiteral("id")));
        marks.append(QStringLiteral("?"));
    }
    auto rows = store.query(QStringLiteral("SELECT * FROM books WHERE id IN (%1) ORDER BY id")
                                .arg(marks.join(QLatin1Char(','))),
                            pageIds);
    if (!rows) {
        return std::nullopt;
    }
    page.rows = std::move(*rows);
    return page;
}

} // namespace storeserver
