// The imported documents of the device (table document, shared by every account), each
// account's binding of them to a store book, server copy and cloud disk (table docbind), and
// their unpacked state (table eelocal): the scan of the documents folder, registration of
// uploaded and cloud-disk files, the per-account rows, what unpacking found, the lookups of
// the shelf and the reader, and the deletion of a document with everything on it.

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <atomic>
#include <optional>

namespace {

// Under PrivateDocuments: the unpacked documents, one folder each.
constexpr char kUnpackFolder[] = "local/";
// Document 12 unpacks into "epub_12"; deletion and the cover lookup build the same name, so
// changing it would lose the folders already on disk.
constexpr char kUnpackedDirNameFormat[] = "epub_%ld";
// The unpacked package document lies in the unpack folder itself.
constexpr char kSameFolder[] = "./";

const QString kSaveDigest = QStringLiteral("UPDATE document SET opf_md5 = ? WHERE id=?");
const QString kSaveInfo =
    QStringLiteral("UPDATE document SET book_name=?,author_name=?,cover_path=? WHERE id=?");
const QString kRenameShelfEntries =
    QStringLiteral("UPDATE bookshelf SET display_name=? WHERE item_id=? AND item_type=1");
const QString kStoredPDFCover = QStringLiteral("SELECT cover_path from document where id = ? ");
const QString kUnpackedBase =
    QStringLiteral("SELECT epub_base_path FROM eelocal WHERE document_id=?");

constexpr char kEpubEnding[] = ".epub";
constexpr char kPDFExtension[] = "pdf";
// docbind.bind of a document bound to a store book, and of one whose binding was looked at.
constexpr qint32 kBindToStoreBook = 3;
constexpr qint32 kBindChecked = 1;

// Only rows with deleted=0 count, so a path whose row is marked deleted can be registered again
// under a new id.
const QString kLiveDocumentWithPath =
    QStringLiteral("SELECT id FROM document WHERE file_path=? AND deleted=0");
// The new path is bound first and the old one second; readDocumentFilesAtDir swaps the two to turn
// a rename back.
const QString kRenameToEpub =
    QStringLiteral("UPDATE document SET file_path=? WHERE  file_path=? AND deleted=0");
const QString kInsertDocument =
    QStringLiteral("INSERT INTO document (file_path,adddt) values (?,?)");
const QString kInsertBinding = QStringLiteral("INSERT INTO docbind (doc_id,user_pin) VALUES (?,?)");
// A PDF's row starts out as unpacked. The same statement serves wherever a missing row has to be
// added for a document that is already unpacked, whatever its format.
const QString kInsertUnpackedPDF =
    QStringLiteral("INSERT INTO eelocal (book_id,document_id,is_unzipped) values (0,?,1)");
const QString kInsertUnpackedState =
    QStringLiteral("INSERT INTO eelocal (book_id,document_id) values (0,?)");
const QString kInsertUnpackedStateAs =
    QStringLiteral("INSERT INTO eelocal (book_id,document_id,is_unzipped) values (0,?,?)");
const QString kCountUnpackedState =
    QStringLiteral("select COUNT(*) from eelocal where document_id=?");
// Adds a progress row for each document that the account has none for. NOT IN matches nothing once
// the inner SELECT yields a NULL, so the account's progress rows need a document_id that is not
// NULL.
const QString kInsertMissingProgress = QStringLiteral(
    "INSERT INTO ebookprogress (document_id,user_pin,update_time) SELECT document.id,?,? FROM "
    "document WHERE document.id NOT in (SELECT document_id FROM ebookprogress WHERE "
    "ebookprogress.user_pin=?);");

const QString kCountWithDigest = QStringLiteral("SELECT COUNT(*) FROM document WHERE opf_md5=?");
const QString kInsertCloudDocument = QStringLiteral(
    "INSERT INTO document (file_path,book_name,author_name,opf_md5,adddt) values (?,?,?,?,?)");
// Rows marked deleted are included, unlike in kLiveDocumentsWithDigest: a cloud file whose digest
// is known in either state gets no second row.
const QString kDocumentsWithDigest = QStringLiteral("SELECT * FROM document WHERE opf_md5=?");
const QString kLiveDocumentsWithDigest =
    QStringLiteral("SELECT * FROM document WHERE opf_md5=? AND deleted=0");
const QString kCountBindings = QStringLiteral("SELECT COUNT(*) FROM docbind WHERE doc_id=?");
const QString kInsertCloudBinding =
    QStringLiteral("INSERT INTO docbind (doc_id,user_pin,server_id,bind,book_id,bind_book_title,"
                   "bind_book_author,bind_book_cover,uploaded) values (?,?,?,?,?,?,?,?,?)");

const QString kCountLiveBinding =
    QStringLiteral("SELECT count(*) FROM docbind WHERE doc_id=? AND user_pin=? AND deleted=0");
const QString kCountUnpackedStateRows =
    QStringLiteral("SELECT count(*) FROM eelocal WHERE document_id=?");
const QString kBindEveryDocument = QStringLiteral(
    "INSERT INTO docbind (doc_id,user_pin) SELECT id,? FROM document WHERE id NOT in (SELECT "
    "doc_id FROM docbind WHERE user_pin=?) ");
// The inner join with ebookprogress drops a document that has no progress row for the account, so
// insertMissingProgress has to run before a full listing; the left join keeps one without unpacked
// state. %1 takes an extra condition or nothing, and that condition must end in a space because
// ORDER BY follows directly.
const QString kShelfDocuments = QStringLiteral(
    "SELECT DISTINCT docbind.doc_id AS doc_id, docbind.book_id AS book_id, docbind.server_id AS "
    "server_id, docbind.bind AS bind, docbind.bind_book_title AS bind_book_title, "
    "docbind.bind_book_author AS bind_book_author, docbind.bind_book_cover AS bind_book_cover, "
    "docbind.uploaded AS uploaded, document.file_path AS file_path, document.cover_path AS "
    "cover_path, document.book_name AS book_name, document.author_name AS author_name, "
    "document.adddt AS adddt, document.opf_md5 AS opf_md5, eelocal.is_unzipped AS is_unzipped, "
    "ebookprogress.total_percent AS total_percent, ebookprogress.update_time AS "
    "progress_updatedt, ebookprogress.id AS progress_id FROM docbind JOIN document ON "
    "document.id = docbind.doc_id JOIN ebookprogress ON ebookprogress.document_id = "
    "docbind.doc_id AND ebookprogress.user_pin = docbind.user_pin LEFT JOIN eelocal ON "
    "eelocal.document_id = docbind.doc_id WHERE docbind.user_pin=? %1ORDER BY document.adddt "
    "DESC");
const QString kOneShelfDocument = QStringLiteral("AND docbind.doc_id=? ");
const QString kBindingOfAccount =
    QStringLiteral("SELECT * FROM docbind WHERE doc_id=? AND user_pin=?");

const QString kCountBindingOfAccount =
    QStringLiteral("SELECT COUNT(*) FROM docbind WHERE doc_id=? AND user_pin=?");
const QString kSaveBinding = QStringLiteral(
    "UPDATE docbind SET server_id=?, bind=?, book_id=?, bind_book_title=?, bind_book_author=?, "
    "bind_book_cover=? WHERE doc_id=? AND user_pin=?");
const QString kSaveServerID =
    QStringLiteral("UPDATE docbind SET server_id=?,bind=? WHERE doc_id=? AND user_pin=?");
const QString kServerIDOfDocument =
    QStringLiteral("SELECT server_id FROM docbind WHERE doc_id=? AND user_pin=?");
const QString kDocumentOfServerID = QStringLiteral("SELECT doc_id FROM docbind WHERE server_id=?");
const QString kMarkUploaded =
    QStringLiteral("UPDATE docbind SET uploaded=1 WHERE user_pin=? AND server_id IN (%1)");
const QString kDeletionsToSync =
    QStringLiteral("SELECT server_id FROM docbind WHERE user_pin=? AND deleted=1 AND sync_del=0");
const QString kDropBinding = QStringLiteral("DELETE FROM docbind WHERE user_pin=? AND server_id=?");
const QString kDeleteDocumentRow = QStringLiteral("DELETE FROM document WHERE id=?");

const QString kSaveUnpackedInfo = QStringLiteral(
    "UPDATE document SET book_name=?, author_name=?, cover_path=?,opf_md5=? WHERE id=?");
const QString kSaveUnpackedPaths = QStringLiteral(
    "UPDATE eelocal SET is_unzipped=1, cover_img_path=?, epub_base_path=?, css_path=?WHERE "
    "document_id=?");
const QString kRenameShelfItems =
    QStringLiteral("UPDATE bookshelf SET display_name=? WHERE item_id=? AND item_type=?");
const QString kMarkDocumentUnpacked =
    QStringLiteral("UPDATE eelocal SET is_unzipped=1 WHERE document_id=?");
const QString kCountBookUnpackedState =
    QStringLiteral("SELECT COUNT(*) FROM eelocal WHERE book_id=?");
const QString kInsertBookUnpackedState =
    QStringLiteral("INSERT INTO eelocal (book_id,is_unzipped) values(?,?)");
const QString kIsUnpacked = QStringLiteral("SELECT is_unzipped FROM eelocal WHERE document_id=?");
const QString kAllDocuments =
    QStringLiteral("SELECT * FROM document WHERE deleted=0 ORDER BY adddt DESC");
const QString kFilePath = QStringLiteral("SELECT file_path FROM document WHERE id=?");
// The deletion cascade, in order; each statement commits by itself.
constexpr const char* kCascade[] = {
    "DELETE FROM docbind WHERE doc_id=? AND server_id is NULL",
    "DELETE FROM docbind WHERE doc_id=? AND user_pin=''",
    "DELETE FROM docbind WHERE deleted=1 AND sync_del=1",
    "DELETE FROM docbind WHERE doc_id=?",
    "DELETE FROM eelocal WHERE document_id=?",
    "DELETE FROM chapterinfo WHERE document_id=?",
    "DELETE FROM ebooknote WHERE document_id=?",
    "DELETE FROM notesync WHERE doc_id=?",
    "DELETE FROM ebookprogress WHERE document_id=?",
    "DELETE FROM pagesinfo WHERE document_id=?",
    "DELETE FROM bookmark WHERE docid=?",
    "DELETE FROM bookmarksync WHERE docid=?",
    "DELETE FROM bookshelf WHERE item_id=? AND item_type=1",
    "DELETE FROM document WHERE id=?",
};

// Shelf items of item_type 1 are documents.
constexpr qint32 kDocumentItemType = 1;

// Goes by the last extension in upper or lower case, so "scan.PDF" counts and "scan.pdf.epub" does
// not.
bool isPDFPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String(kPDFExtension), Qt::CaseInsensitive) == 0;
}

// The file a stored relative path names inside Documents; nothing for a path that would
// leave the folder or names the folder itself.
std::optional<QString> documentFile(const QString& relativePath) {
    const QString folder = platform::Paths::documents();
    const auto path = platform::Paths::safeJoinRelative(folder, relativePath);
    // Callers register or delete what comes back, so a path such as "." that resolves to Documents
    // itself has to fail here.
    if (!path || QDir(folder) == QDir(*path) || !platform::Paths::isInside(folder, *path)) {
        return std::nullopt;
    }
    return path;
}

// Works for all documents at once, not just the one being added, and a repeat adds nothing since
// existing rows are skipped. The pin is bound twice, as the stored value and as the filter. New
// rows are dated at second 0, so they do not look like recent reading.
void insertMissingProgress(KQDatabase& db, const QString& userPin) {
    db.executeUpdate(kInsertMissingProgress, {userPin, KQDatabase::dateFromSeconds(0), userPin});
}

// A bound-book text, absent when empty or when it holds its own column name.
QString boundText(const KQResultSet& row, const char* column) {
    // Both rejected cases must give a null string, because documentWithMD5Sign tests isNull and
    // would take an empty one for a real title. A bind_book_title column holding the text
    // "bind_book_title" is such a case.
    const QString text = row.stringForColumn(column);
    return text.isEmpty() || text == QLatin1String(column) ? QString() : text;
}

// Carries the document id and one changed value, the book id or the bind status. The callers post
// it after their database block has ended and only when the update succeeded.
void postBinding(qint64 documentID, const char* key, const QVariant& value) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXDBManager::kDocumentDidBindToServerNotification), {},
        {{QString::fromLatin1(RXDBManager::kDocumentIDKey), documentID},
         {QString::fromLatin1(key), value}});
}

} // namespace

bool RXDBManager::saveDocumentMD5WithDocID(qint64 documentID, const QString& md5) {
    bool saved = false;
    inDatabase([&](KQDatabase& db) { saved = db.executeUpdate(kSaveDigest, {md5, documentID}); });
    return saved;
}

// Keeps the shelf's display name in step with the book name. The result speaks for the document
// row alone.
bool RXDBManager::saveUpdatedDocumentInfo(const Document& document) {
    bool saved = false;
    inDatabase([&](KQDatabase& db) {
        saved = db.executeUpdate(kSaveInfo, {document.bookName(), document.authorName(),
                                             document.coverPath(), document.documentID()});
        db.executeUpdate(kRenameShelfEntries, {document.bookName(), document.documentID()});
    });
    return saved;
}

QString RXDBManager::documentUnzipDestPath() {
    const QString path = getPrivateDocumentFilePath(QString::fromLatin1(kUnpackFolder));
    platform::Paths::ensureDirectory(path);
    return path;
}

QString RXDBManager::docUnzippedDirName(qint64 documentID) {
    return QString::asprintf(kUnpackedDirNameFormat, long(documentID));
}

// A PDF's cover is one file in the unpack folder, named by the stored cover_path; any other
// document's is found from its unpacked base folder and its own cover path. With document 12, base
// "OPS" and cover "images/a.jpg" the result is epub_12/OPS/images/a.jpg under the unpack folder.
// An empty URL means no usable cover.
QUrl RXDBManager::coverURLForDocument(const Document& document) {
    const qint64 documentID = document.documentID();
    const QString unpackFolder = documentUnzipDestPath();
    if (document.fileExt() == 1) {
        QString name;
        inDatabase(
            [&](KQDatabase& db) { name = db.stringForQuery(kStoredPDFCover, {documentID}); });
        // The stored name is one file inside the unpack folder, nothing else.
        const auto path = platform::Paths::safeJoin(unpackFolder, name);
        return path ? QUrl::fromLocalFile(*path) : QUrl();
    }
    QString base;
    inDatabase([&](KQDatabase& db) { base = db.stringForQuery(kUnpackedBase, {documentID}); });
    if (base.isEmpty() || document.coverPath().isEmpty()) {
        return {};
    }
    const QString documentFolder = unpackFolder + u'/' + docUnzippedDirName(documentID);
    QString folder = documentFolder;
    if (base != QLatin1String(kSameFolder)) {
        const auto joined = platform::Paths::safeJoinRelative(documentFolder, base);
        if (!joined) {
            return {};
        }
        folder = *joined;
    }
    // The slash at the end matters: resolving "a.jpg" against ".../OPS" would replace OPS, and
    // only ".../OPS/" keeps it. Steps of ".." in the cover path are collapsed by resolved, so the
    // check below sees where it really leads.
    const QUrl cover = QUrl::fromLocalFile(folder + u'/').resolved(QUrl(document.coverPath()));
    // Paths inside the book come from the book: a cover that points out of its folder is none.
    if (!cover.isLocalFile() || !platform::Paths::isInside(documentFolder, cover.toLocalFile())) {
        return {};
    }
    return cover;
}

// Registers the files in Documents that have no live row and returns just those; for known ones it
// only fills in a missing eelocal row. One scan runs at a time: a second caller gets an empty
// result immediately, the same as when nothing new was found.
RXDBManager::BookModels RXDBManager::findAllReadDocuments(const QString& userPin) {
    bool idle = false;
    if (!isIteratingDocuments_.compare_exchange_strong(idle, true)) {
        return {};
    }
    // Its destructor lowers the flag on every way out, exceptions included; a flag left raised
    // would make all later scans return empty.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{isIteratingDocuments_};

    // The listing uses inDatabase itself, through updateReadDocumentToEpub, so it is complete
    // before the block below begins and neither block is nested in the other.
    const QStringList paths = readDocumentFilesAtDir(platform::Paths::documents());
    const QDateTime now = platform::Clock::current().now();
    BookModels found;
    inDatabase([&](KQDatabase& db) {
        for (const QString& path : paths) {
            const bool pdf = isPDFPath(path);
            const qint64 existing = db.longForQuery(kLiveDocumentWithPath, {path});
            if (existing >= 1) {
                if (db.longForQuery(kCountUnpackedState, {existing}) == 0) {
                    db.executeUpdate(kInsertUnpackedStateAs, {existing, pdf ? 1 : 0});
                }
                continue;
            }
            // A file whose row cannot be added is passed over, and the next scan meets it again as
            // new.
            if (!db.executeUpdate(kInsertDocument, {path, now})) {
                continue;
            }
            // The id is taken before the other inserts, since each of them can change the last
            // inserted row id.
            const qint64 documentID = db.lastInsertRowId();
            db.executeUpdate(kInsertBinding, {documentID, userPin});
            db.executeUpdate(pdf ? kInsertUnpackedPDF : kInsertUnpackedState, {documentID});
            insertMissingProgress(db, userPin);
            auto document = Document::initWithDocumentID(documentID);
            document->setAddDate(now);
            document->setUserPin(userPin);
            document->setFilePath(path);
            found.push_back(BookModel::initWithDocument(std::move(document)));
        }
    });
    return found;
}

// Descends into subfolders, yet paths are always relative to Documents and not to dir:
// Documents/novels/a.epub is listed as "novels/a.epub" at any depth of the recursion.
QStringList RXDBManager::readDocumentFilesAtDir(const QString& dir) {
    QStringList listed;
    const QDir documents(platform::Paths::documents());
    // Links are not followed: a link could lead out of the folder or round in a circle.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            listed += readDocumentFilesAtDir(entry.filePath());
            continue;
        }
        QString relative = documents.relativeFilePath(entry.filePath());
        if (relative.startsWith(QLatin1String(".."))) {
            continue;
        }
        // The row is renamed first and the file second. For a registered "story" the row becomes
        // "story.epub", and if a file of that name exists or the rename fails, the row goes back
        // to "story".
        if (updateReadDocumentToEpub(relative)) {
            const QString renamed = relative + QLatin1String(kEpubEnding);
            // The row follows the file: when the file cannot take the new name, neither does
            // the row, so that it still names the file.
            if (QFileInfo::exists(entry.filePath() + QLatin1String(kEpubEnding)) ||
                !QFile::rename(entry.filePath(), entry.filePath() + QLatin1String(kEpubEnding))) {
                inDatabase([&](KQDatabase& db) {
                    db.executeUpdate(kRenameToEpub, {relative, renamed});
                });
            } else {
                relative = renamed;
            }
        }
        if (QEBConstants::canHandletDocument(entry.suffix())) {
            listed.append(relative);
        }
    }
    return listed;
}

// Changes the row and not the file, which is the caller's part. It applies to a path without an
// extension that has a live row; false means nothing was renamed, and the path stands as it was.
bool RXDBManager::updateReadDocumentToEpub(const QString& relativePath) {
    if (relativePath.isEmpty() || !QFileInfo(relativePath).suffix().isEmpty()) {
        return false;
    }
    bool renamed = false;
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kLiveDocumentWithPath, {relativePath}) >= 1) {
            renamed = db.executeUpdate(
                kRenameToEpub, {QString(relativePath + QLatin1String(kEpubEnding)), relativePath});
        }
    });
    return renamed;
}

// Returns the id of the live row for the file, adding one if there is none, or 0 for a file
// outside Documents or a failed insert. No binding or progress is written here; updateUserDocument
// adds these for an account.
qint64 RXDBManager::addDocumentToShelf(const QUrl& fileURL) {
    const QString documents = QDir::cleanPath(platform::Paths::documents());
    const QString path = QDir::cleanPath(fileURL.toLocalFile());
    // Only a file inside Documents is registered; its row names it relative to the folder.
    if (!path.startsWith(documents + u'/')) {
        return 0;
    }
    // Skips the folder and its slash: with Documents at /d/Documents, the file
    // /d/Documents/in/a.pdf is stored as "in/a.pdf".
    const QString relative = path.mid(documents.size() + 1);
    if (relative.isEmpty() || !documentFile(relative)) {
        return 0;
    }
    qint64 documentID = 0;
    const QDateTime now = platform::Clock::current().now();
    inDatabase([&](KQDatabase& db) {
        documentID = db.longForQuery(kLiveDocumentWithPath, {relative});
        if (documentID <= 0) {
            documentID =
                db.executeUpdate(kInsertDocument, {relative, now}) ? db.lastInsertRowId() : 0;
        }
    });
    return documentID;
}

// Finds the document by digest rather than by path, so a file already known under another name
// keeps its row. Name, author and path of the given document are stored only when no row has the
// digest.
void RXDBManager::addYunDocument(const Document& document, const QString& userPin) {
    // A cloud-disk name that would leave Documents is never stored.
    if (!documentFile(document.filePath())) {
        return;
    }
    const QDateTime now = platform::Clock::current().now();
    const QString md5 = document.opfMD5();
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountWithDigest, {md5}) == 0) {
            db.executeUpdate(kInsertCloudDocument, {document.filePath(), document.bookName(),
                                                    document.authorName(), md5, now});
        }
        // Read back in both cases, whether the row was just added or there before, to learn its
        // id; among several with one digest the last is taken.
        KQResultSet rows = db.executeQuery(kDocumentsWithDigest, {md5});
        const auto stored = parseDocument(rows);
        if (stored.empty()) {
            return;
        }
        const qint64 documentID = stored.back()->documentID();
        // The count covers all accounts, so the binding is added only to a document that has none
        // at all.
        if (db.longForQuery(kCountBindings, {documentID}) == 0) {
            db.executeUpdate(kInsertCloudBinding,
                             {documentID, userPin, document.serverID(), document.bind(),
                              document.bookID(), document.bindBookTitle(),
                              document.bindBookAuthor(), document.bindBookCoverURL(),
                              document.uploadedToYun()});
        }
    });
}

// Gives the account a live binding and a progress row, and the document an eelocal row, each added
// only when missing. The result covers the binding and the eelocal row, not the progress.
bool RXDBManager::updateUserDocument(qint64 documentID, const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.longForQuery(kCountLiveBinding, {documentID, userPin}) > 0 ||
             db.executeUpdate(kInsertBinding, {documentID, userPin});
        if (db.longForQuery(kCountUnpackedStateRows, {documentID}) == 0 && ok) {
            ok = db.executeUpdate(kInsertUnpackedState, {documentID});
        }
        insertMissingProgress(db, userPin);
    });
    return ok;
}

// Order matters: bindings first, then progress, then the query, because the query joins both and
// leaves out a document lacking either.
RXDBManager::BookModels RXDBManager::allLocalDocumentsWithUserPin(const QString& userPin) {
    BookModels books;
    inDatabase([&](KQDatabase& db) {
        db.executeUpdate(kBindEveryDocument, {userPin, userPin});
        insertMissingProgress(db, userPin);
        KQResultSet rows = db.executeQuery(kShelfDocuments.arg(QString()), {userPin});
        books = parseDocEbooks(rows, userPin);
    });
    return books;
}

// Adds no missing rows, unlike allLocalDocumentsWithUserPin, so a document without a binding or
// progress row for the account gives null. The values follow the placeholders: the pin, then the
// id from the inserted condition.
std::shared_ptr<BookModel> RXDBManager::docEbookAtShelfWithDocID(qint64 documentID,
                                                                 const QString& userPin) {
    const BookModels books =
        parsedRows(kShelfDocuments.arg(kOneShelfDocument), {userPin, documentID},
                   [&](KQResultSet& rows) { return parseDocEbooks(rows, userPin); });
    return books.empty() ? nullptr : books.back();
}

// Only live rows are considered, and the last of several is used. Binding values are filled in
// when the account has a binding; otherwise they stay as parsed and the binding is created
// afterwards by updateUserDocument.
std::shared_ptr<Document> RXDBManager::documentWithMD5Sign(const QString& md5,
                                                           const QString& userPin) {
    std::shared_ptr<Document> document;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kLiveDocumentsWithDigest, {md5});
        const auto found = parseDocument(rows);
        if (found.empty()) {
            return;
        }
        document = found.back();
        document->setUserPin(userPin);
        KQResultSet binding = db.executeQuery(kBindingOfAccount, {document->documentID(), userPin});
        if (binding.next()) {
            document->setBookID(binding.longLongIntForColumn("book_id"));
            document->setBind(binding.intForColumn("bind"));
            document->setServerID(binding.longLongIntForColumn("server_id"));
            document->setUploadedToYun(binding.boolForColumn("uploaded"));
            if (const QString title = boundText(binding, "bind_book_title"); !title.isNull()) {
                document->setBindBookTitle(title);
            }
            if (const QString author = boundText(binding, "bind_book_author"); !author.isNull()) {
                document->setBindBookAuthor(author);
            }
            if (const QString cover = boundText(binding, "bind_book_cover"); !cover.isNull()) {
                document->setBindBookCoverURL(cover);
            }
        }
        binding.close();
    });
    // Done after the block above has ended, as updateUserDocument opens a database block of its
    // own.
    if (document) {
        updateUserDocument(document->documentID(), userPin);
    }
    return document;
}

// Changes an existing binding only and announces nothing when there is none. The bind value comes
// from the book id, not from document.bind(): book 50 stores 3, book 0 stores 1.
void RXDBManager::updateDocBindWithDocument(const Document& document, const QString& userPin) {
    bool ok = false;
    const qint64 documentID = document.documentID();
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountBindingOfAccount, {documentID, userPin}) == 0) {
            return;
        }
        ok = db.executeUpdate(
            kSaveBinding,
            {document.serverID(), document.bookID() > 0 ? kBindToStoreBook : kBindChecked,
             document.bookID(), document.bindBookTitle(), document.bindBookAuthor(),
             document.bindBookCoverURL(), documentID, userPin});
    });
    if (ok) {
        postBinding(documentID, kBookIDKey, document.bookID());
    }
}

// Unlike updateDocBindWithDocument it stores the caller's bind status as given and leaves the book
// columns alone. False when the account has no binding for the document.
bool RXDBManager::updateDocServerID(qint64 serverID, qint32 bindStatus, qint64 documentID,
                                    const QString& userPin) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(kCountBindingOfAccount, {documentID, userPin}) == 0) {
            return;
        }
        ok = db.executeUpdate(kSaveServerID, {serverID, bindStatus, documentID, userPin});
    });
    if (ok) {
        postBinding(documentID, kBindStatusKey, bindStatus);
    }
    return ok;
}

qint64 RXDBManager::docServerIDByDocID(qint64 documentID, const QString& userPin) {
    qint64 serverID = 0;
    inDatabase([&](KQDatabase& db) {
        serverID = db.longForQuery(kServerIDOfDocument, {documentID, userPin});
    });
    return serverID;
}

qint64 RXDBManager::documentIDInDocBindWithServerID(qint64 serverID) {
    qint64 documentID = 0;
    inDatabase(
        [&](KQDatabase& db) { documentID = db.longForQuery(kDocumentOfServerID, {serverID}); });
    return documentID;
}

// The ids go into the statement as text, because the number of placeholders in an IN list would
// otherwise change with the list; the pin is still bound. An empty list counts as done.
bool RXDBManager::markDocumentAsUploaded(const std::vector<qint64>& serverIDs,
                                         const QString& userPin) {
    if (serverIDs.empty()) {
        return true;
    }
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(kMarkUploaded.arg(sqlIntegerList(serverIDs)), {userPin});
    });
    return ok;
}

// Gives the deletions still to be reported, those with sync_del=0. Bindings without a positive
// server id are left out, since they name no copy on the server.
std::vector<qint64> RXDBManager::docServerIDsNeedToSyncWithUserID(const QString& userPin) {
    std::vector<qint64> serverIDs;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kDeletionsToSync, {userPin});
        while (rows.next()) {
            if (const qint64 serverID = rows.longLongIntForColumnIndex(0); serverID > 0) {
                serverIDs.push_back(serverID);
            }
        }
    });
    return serverIDs;
}

// Drops the account's binding, and the document row too once no account's binding remains. The
// document id is looked up first, since the binding that links it to the server id is about to go.
bool RXDBManager::markDocDeletionSyncedWithServer(const QString& userPin, qint64 serverID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        const qint64 documentID = db.longForQuery(kDocumentOfServerID, {serverID});
        if (documentID <= 0) {
            return;
        }
        ok = db.executeUpdate(kDropBinding, {userPin, serverID});
        if (db.longForQuery(kCountBindings, {documentID}) == 0) {
            ok = db.executeUpdate(kDeleteDocumentRow, {documentID});
        }
    });
    return ok;
}

// Runs its updates in turn and stops at the first failure; no transaction is opened here, so the
// earlier ones stay. The cover goes to document.cover_path and eelocal.cover_img_path alike, and
// coverURLForDocument resolves the document's cover path against the base path stored here.
bool RXDBManager::saveDocumentInfoWithDocID(qint64 documentID, const QString& basePath,
                                            const QString& title, const QString& author,
                                            const QString& cover, const QString& css,
                                            const QString& md5) {
    if (documentID <= 0 || basePath.isEmpty()) {
        return false;
    }
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        if (!db.executeUpdate(kSaveUnpackedInfo, {title, author, cover, md5, documentID})) {
            return;
        }
        // The UPDATE that follows would match nothing without this row, and the paths would be
        // lost.
        if (db.longForQuery(kCountUnpackedState, {documentID}) == 0) {
            db.executeUpdate(kInsertUnpackedPDF, {documentID});
        }
        if (!db.executeUpdate(kSaveUnpackedPaths, {cover, basePath, css, documentID})) {
            return;
        }
        ok = db.executeUpdate(kRenameShelfItems, {title, documentID, kDocumentItemType});
    });
    return ok;
}

// A negative id is a document and is turned into its row id, -12 into 12; a positive one is a
// store book, for which a row is added when there is none.
void RXDBManager::markBookModelUnzipped(qint64 entityID) {
    if (entityID == 0) {
        return;
    }
    inDatabase([&](KQDatabase& db) {
        if (entityID < 0) {
            const qint64 documentID = -entityID;
            if (db.longForQuery(kCountUnpackedState, {documentID}) == 0) {
                db.executeUpdate(kInsertUnpackedPDF, {documentID});
            }
            db.executeUpdate(kMarkDocumentUnpacked, {documentID});
        } else if (db.longForQuery(kCountBookUnpackedState, {entityID}) == 0) {
            db.executeUpdate(kInsertBookUnpackedState, {entityID, 1});
        }
    });
}

bool RXDBManager::isDocumentUnzipped(qint64 documentID) {
    bool unpacked = false;
    inDatabase([&](KQDatabase& db) { unpacked = db.boolForQuery(kIsUnpacked, {documentID}); });
    return unpacked;
}

RXDBManager::Documents RXDBManager::allDocumentsOrderByAddDt() {
    return parsedRows(kAllDocuments, {}, [](KQResultSet& rows) { return parseDocument(rows); });
}

// Removes the file, then the unpacked folder, then the rows. The path has to be read first, as the
// cascade ends by deleting the row that holds it.
void RXDBManager::deleteDocumentWithDocumentID(qint64 documentID) {
    if (documentID == 0) {
        return;
    }
    QString relativePath;
    inDatabase([&](KQDatabase& db) { relativePath = db.stringForQuery(kFilePath, {documentID}); });

    // Only a file inside Documents is removed, whatever the row says.
    if (const auto file = documentFile(relativePath); file && QFileInfo(*file).isFile()) {
        QFile::remove(*file);
    }
    QDir(QDir(documentUnzipDestPath()).filePath(docUnzippedDirName(documentID)))
        .removeRecursively();

    inDatabase([&](KQDatabase& db) {
        for (const char* statement : kCascade) {
            const QString sql = QString::fromLatin1(statement);
            // One statement of the cascade has no placeholder and gets an empty list, so that the
            // values match the statement. A new statement may have one placeholder at most, for
            // the document id.
            db.executeUpdate(sql, sql.contains(u'?') ? QVariantList{documentID} : QVariantList{});
        }
    });
}
