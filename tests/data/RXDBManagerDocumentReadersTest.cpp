// Document rows turned into documents and document book models.

#include "tests/data/DataTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"

#include <gtest/gtest.h>

namespace rxdbmanagerdocumentreaderstest {

using namespace datatest;

namespace {

// Turns database rows into Document and BookModel objects and checks the fields. The helpers plant
// document and docbind rows with SQL; the tests add positions and unpacked state where needed.
// Rows then go through the static parsers parseDocument and parseDocEbooks inside the database
// queue, or through documentWithDocID, which runs its own lookup. A binding belongs to one
// account, so the pin decides which binding data a document carries.
const QString kPin = QStringLiteral("reader");

// The shelf's joined query: a user's bindings with their document, unpacked state and
// position.
const QString kJoined = QStringLiteral(
    "SELECT DISTINCT docbind.doc_id, docbind.book_id, docbind.server_id, docbind.bind, "
    "docbind.bind_book_title, docbind.bind_book_author, docbind.bind_book_cover, "
    "docbind.uploaded, document.file_path, document.cover_path, document.book_name, "
    "document.author_name, document.adddt, document.opf_md5, eelocal.is_unzipped, "
    "ebookprogress.total_percent, ebookprogress.update_time AS progress_updatedt, "
    "ebookprogress.id AS progress_id FROM docbind JOIN document ON document.id = docbind.doc_id "
    "LEFT JOIN eelocal ON eelocal.document_id = document.id LEFT JOIN ebookprogress ON "
    "ebookprogress.document_id = document.id AND ebookprogress.user_pin = docbind.user_pin "
    "WHERE docbind.user_pin = ? ORDER BY document.id");

// Title, path and checksum differ per document, so a mix-up between rows shows. The add time ends
// in .5 to prove that fractions of a second survive.
void addDocument(qint64 id, const QString& path, bool deleted = false) {
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path, book_name, author_name, "
                                    "cover_path, opf_md5, adddt, deleted) VALUES (?, ?, ?, ?, ?, "
                                    "?, ?, ?)"),
                     {id, path, QStringLiteral("Own title %1").arg(id),
                      QStringLiteral("Own author"), QStringLiteral("images/cover.jpg"),
                      QStringLiteral("md5-%1").arg(id), 1600000000.5, deleted ? 1 : 0}));
}

// Server ids start above 5000000000, which does not fit in 32 bits. The author is stored as the
// text "bind_book_author", the column's own name, which the parser must treat as no value.
void addBinding(qint64 docID, qint64 bookID, int bind, const QVariant& title,
                const QString& pin = kPin) {
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO docbind (doc_id, user_pin, server_id, bind, "
                            "book_id, bind_book_title, bind_book_author, bind_book_cover, "
                            "uploaded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {docID, pin, qint64(5000000000) + docID, bind, bookID, title,
              QStringLiteral("bind_book_author"), QStringLiteral("http://c/%1").arg(docID), 1}));
}

RXDBManager::BookModels joinedBooks() {
    RXDBManager::BookModels books;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        // The LEFT JOINs in the query keep documents that lack an unpacked-state row or a
        // position; those columns are then NULL. Parsing happens inside the block, while the queue
        // still has the database, and just the finished models leave it.
        KQResultSet rows = db.executeQuery(kJoined, {kPin});
        books = RXDBManager::parseDocEbooks(rows, kPin);
    });
    return books;
}

} // namespace

TEST(RXDBManagerDocumentReaders, ParseDocumentReadsEveryRowInOrder) {
    addDocument(3, QStringLiteral("a/b.epub"));
    addDocument(4, QStringLiteral("c.pdf"));
    std::vector<std::shared_ptr<Document>> documents;
    manager().dbQueue()->inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(QStringLiteral("SELECT * FROM document ORDER BY id"));
        documents = RXDBManager::parseDocument(rows);
        // The parser uses up the result set and closes it, so a caller cannot read the rows again
        // afterwards.
        EXPECT_FALSE(rows.isValid()) << "closed";
    });
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0]->documentID(), 3);
    EXPECT_EQ(documents[0]->filePath(), QStringLiteral("a/b.epub"));
    EXPECT_EQ(documents[0]->bookName(), QStringLiteral("Own title 3"));
    EXPECT_EQ(documents[0]->authorName(), QStringLiteral("Own author"));
    EXPECT_EQ(documents[0]->coverPath(), QStringLiteral("images/cover.jpg"));
    EXPECT_EQ(documents[0]->opfMD5(), QStringLiteral("md5-3"));
    // 1600000000.5 seconds become 1600000000500 milliseconds.
    EXPECT_EQ(documents[0]->addDate().toMSecsSinceEpoch(), 1600000000500);
    EXPECT_EQ(documents[1]->documentID(), 4);
}

TEST(RXDBManagerDocumentReaders, JoinedRowsBecomeDocumentBooks) {
    // The first four fields describe the stored rows, the rest what the parsed document must show.
    struct Case {
        qint64 docID;
        qint64 bookID;
        int bind;
        QVariant boundTitle;
        qint64 expectedBookID;
        QString expectedBoundTitle;
        bool boundCover;
    };
    // The bind value decides whether binding data is taken over. With 1 or 3 the book id and cover
    // are kept; with 2 or 0 they are dropped, so the stored 79 reads as 0. A title that is empty
    // or equals its column name gives no title even for a bound document.
    const std::vector<Case> cases = {
        {1, 77, 3, QStringLiteral("Store title"), 77, QStringLiteral("Store title"), true},
        {2, 78, 1, QStringLiteral("bind_book_title"), 78, QString(), true},
        {3, 79, 2, QStringLiteral("Store title"), 0, QString(), false},
        {4, 0, 0, QStringLiteral("Store title"), 0, QString(), false},
        {5, 80, 3, QStringLiteral(""), 80, QString(), true},
    };
    for (const Case& c : cases) {
        addDocument(c.docID, QStringLiteral("doc%1.epub").arg(c.docID));
        addBinding(c.docID, c.bookID, c.bind, c.boundTitle);
    }
    // Document 1: a position with a time; 2: one at time 0; 3: unpacked; others nothing.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (document_id, user_pin, "
                                    "total_percent, update_time) VALUES (1, ?, 0.25, 1500000000)"),
                     {kPin}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (document_id, user_pin, "
                                    "total_percent, update_time) VALUES (2, ?, 0.5, 0)"),
                     {kPin}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO eelocal (book_id, document_id, is_unzipped) "
                                    "VALUES (0, 3, 1)")));

    const RXDBManager::BookModels books = joinedBooks();
    // The query sorts by document id and the cases are listed by rising id, so books[i] belongs to
    // cases[i].
    ASSERT_EQ(books.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.docID);
        const BookModel& book = *books[i];
        ASSERT_TRUE(book.doc());
        const Document& doc = *book.doc();
        EXPECT_EQ(doc.documentID(), c.docID);
        // In the database a document is known by its negated id, which keeps it apart from a store
        // book with the same number.
        EXPECT_EQ(book.ebookIDForDB(), -c.docID);
        EXPECT_EQ(book.bookSource(), BookModel::SourceDocument);
        EXPECT_EQ(doc.userPin(), kPin);
        EXPECT_EQ(doc.serverID(), qint64(5000000000) + c.docID) << "64-bit server ids";
        EXPECT_EQ(doc.bind(), c.bind);
        EXPECT_EQ(doc.bookID(), c.expectedBookID);
        // QString treats null and empty as equal, so this comparison covers both forms of a
        // missing title.
        EXPECT_EQ(doc.bindBookTitle(), c.expectedBoundTitle);
        EXPECT_TRUE(doc.bindBookAuthor().isNull()) << "the column's own name counts as absent";
        EXPECT_EQ(!doc.bindBookCoverURL().isEmpty(), c.boundCover);
        EXPECT_TRUE(doc.uploadedToYun());
        EXPECT_EQ(doc.opfMD5(), QStringLiteral("md5-%1").arg(c.docID));
    }
    ASSERT_TRUE(books[0]->progress());
    EXPECT_FLOAT_EQ(books[0]->progress()->percentInBook(), 0.25f);
    EXPECT_EQ(books[0]->progress()->updateTime().toSecsSinceEpoch(), 1500000000);
    EXPECT_EQ(books[0]->progress()->documentID(), 1);
    // The position gets the checksum of its document; the ebookprogress rows inserted above do not
    // supply one.
    EXPECT_EQ(books[0]->progress()->docOPFMD5(), QStringLiteral("md5-1"));
    // A row with time 0 still produces a position with its percentage; just the time stays
    // invalid.
    ASSERT_TRUE(books[1]->progress());
    EXPECT_FALSE(books[1]->progress()->updateTime().isValid()) << "time 0 is left unset";
    // Document 3 has an unpacked-state row but no position row, so no progress object is made.
    EXPECT_FALSE(books[2]->progress());
    EXPECT_TRUE(books[2]->doc()->bindBookCoverURL().isEmpty());
}

TEST(RXDBManagerDocumentReaders, DocumentWithDocIDAddsTheUsersBinding) {
    addDocument(1, QStringLiteral("one.epub"));
    // This row has its deleted flag set and must not be found below.
    addDocument(2, QStringLiteral("gone.epub"), true);
    addBinding(1, 99, 3, QStringLiteral("Bound"));

    const auto bound = manager().documentWithDocID(1, kPin);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->userPin(), kPin);
    EXPECT_EQ(bound->bookID(), 99);
    EXPECT_EQ(bound->bind(), 3);
    EXPECT_EQ(bound->serverID(), qint64(5000000001));
    EXPECT_EQ(bound->bindBookTitle(), QStringLiteral("Bound"));
    EXPECT_TRUE(bound->bindBookAuthor().isNull());
    EXPECT_EQ(bound->bindBookCoverURL(), QStringLiteral("http://c/1"));

    // An account without a binding still gets the document. It carries the requested pin, while
    // book id and server id stay 0.
    const auto unbound = manager().documentWithDocID(1, QStringLiteral("someone else"));
    ASSERT_TRUE(unbound);
    EXPECT_EQ(unbound->userPin(), QStringLiteral("someone else"));
    EXPECT_EQ(unbound->bookID(), 0);
    EXPECT_EQ(unbound->serverID(), 0);

    EXPECT_FALSE(manager().documentWithDocID(2, kPin)) << "marked deleted";
    EXPECT_FALSE(manager().documentWithDocID(3, kPin)) << "no row";
}

} // namespace rxdbmanagerdocumentreaderstest
