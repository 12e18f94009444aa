// Rows of the imported-document tables turned into documents and document book models.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

namespace {

// Reads database rows into documents and wraps them in book models. Two of its functions each walk
// a result set to the end and close it, one for plain document rows and one for joined rows that
// also carry binding and reading progress. The lookup by id runs the plain reader inside a
// database block and then lays the user's binding over the document it found. Helpers shared by
// these paths fill the file fields and the bound-book texts, so a query handed to them must supply
// the columns they name.
constexpr char kBindBookTitle[] = "bind_book_title";
constexpr char kBindBookAuthor[] = "bind_book_author";
constexpr char kBindBookCover[] = "bind_book_cover";
// The binding state that says no store book matches; its row's book id is not read.
constexpr qint32 kBindNoStoreBook = 2;

// A bound-book text, absent when empty or when it holds its own column name.
QString boundText(const KQResultSet& row, const char* column) {
    const QString text = row.stringForColumn(column);
    return text.isEmpty() || text == QLatin1String(column) ? QString() : text;
}

// The bound-book fields that are present; absent ones leave the document's as they were.
void readBoundBook(const KQResultSet& row, Document& document) {
    if (const QString title = boundText(row, kBindBookTitle); !title.isNull()) {
        document.setBindBookTitle(title);
    }
    if (const QString author = boundText(row, kBindBookAuthor); !author.isNull()) {
        document.setBindBookAuthor(author);
    }
    if (const QString cover = boundText(row, kBindBookCover); !cover.isNull()) {
        document.setBindBookCoverURL(cover);
    }
}

// The hash set here is copied into the reading progress by parseDocEbooks, so this has to run
// before the progress is built.
void readFileFields(const KQResultSet& row, Document& document) {
    document.setAddDate(row.dateForColumn("adddt"));
    document.setCoverPath(row.stringForColumn("cover_path"));
    document.setFilePath(row.stringForColumn("file_path"));
    document.setOpfMD5(row.stringForColumn("opf_md5"));
}

} // namespace

// Leaves the user pin, the server id and the binding unset; documentWithDocID adds them
// afterwards. The rows are spent and closed on return.
std::vector<std::shared_ptr<Document>> RXDBManager::parseDocument(KQResultSet& rows) {
    std::vector<std::shared_ptr<Document>> documents;
    while (rows.next()) {
        auto document = Document::initWithDocumentID(rows.longLongIntForColumn("id"));
        readFileFields(rows, *document);
        document->setBookName(rows.stringForColumn("book_name"));
        document->setAuthorName(rows.stringForColumn("author_name"));
        documents.push_back(std::move(document));
    }
    rows.close();
    return documents;
}

// Expects joined rows: the document's id comes from doc_id here, not from id as in parseDocument.
RXDBManager::BookModels RXDBManager::parseDocEbooks(KQResultSet& rows, const QString& userPin) {
    BookModels books;
    while (rows.next()) {
        auto document = Document::initWithDocumentID(rows.longLongIntForColumn("doc_id"));
        document->setUserPin(userPin);
        document->setServerID(rows.longLongIntForColumn("server_id"));
        document->setBind(rows.intForColumn("bind"));
        document->setBookName(rows.stringForColumn("book_name"));
        document->setAuthorName(rows.stringForColumn("author_name"));
        document->setUploadedToYun(rows.boolForColumn("uploaded"));
        // Tests the state set a few lines above, so bind must be read first. With state 2 neither
        // the book id nor the bound texts are touched; with another state and book id 0 the id is
        // set but the texts are skipped.
        if (document->bind() != kBindNoStoreBook) {
            document->setBookID(rows.longLongIntForColumn("book_id"));
            if (document->bookID() > 0) {
                readBoundBook(rows, *document);
            }
        }
        readFileFields(rows, *document);

        auto book = BookModel::initWithDocument(document);
        // A row with no positive progress id gives a book without a progress object, not one at
        // zero percent.
        if (rows.intForColumn("progress_id") > 0) {
            auto progress = std::make_shared<EBookReadProgress>();
            progress->setUserPin(userPin);
            progress->setDocumentID(document->documentID());
            progress->setDocOPFMD5(document->opfMD5());
            progress->setPercentInBook(float(rows.doubleForColumn("total_percent")));
            const QDateTime updated = rows.dateForColumn("progress_updatedt");
            // An invalid time, or one at or before the epoch, is not passed on, and the progress
            // keeps the update time it was constructed with.
            if (updated.isValid() && updated.toMSecsSinceEpoch() > 0) {
                progress->setUpdateTime(updated);
            }
            book->setProgress(std::move(progress));
        }
        book->setHasUnZipped(rows.intForColumn("is_unzipped") != 0);
        books.push_back(std::move(book));
    }
    rows.close();
    return books;
}

// Null when no row with this id is live. A document without a binding row for the user is still
// returned, carrying just the pin.
std::shared_ptr<Document> RXDBManager::documentWithDocID(qint64 documentID,
                                                         const QString& userPin) {
    std::shared_ptr<Document> document;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(
            QStringLiteral("SELECT * FROM document WHERE id=? AND deleted=0"), {documentID});
        const auto documents = parseDocument(rows);
        if (documents.empty()) {
            return;
        }
        // Assigned to the outer variable because the block's own result ends with the block.
        document = documents.back();
        document->setUserPin(userPin);
        KQResultSet binding =
            db.executeQuery(QStringLiteral("SELECT * FROM docbind WHERE doc_id=? AND user_pin=?"),
                            {document->documentID(), userPin});
        if (binding.next()) {
            document->setBookID(binding.longLongIntForColumn("book_id"));
            document->setBind(binding.intForColumn("bind"));
            document->setServerID(binding.longLongIntForColumn("server_id"));
            readBoundBook(binding, *document);
        }
        binding.close();
    });
    return document;
}
