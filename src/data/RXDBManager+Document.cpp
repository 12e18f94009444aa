// The document rows an imported document itself needs: its digest, its own title, author and
// cover, and where its unpacked files and cover lie.

#include "src/data/Document.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Paths.h"

namespace {

// Under PrivateDocuments: the unpacked documents, one folder each.
constexpr char kUnpackFolder[] = "local/";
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

} // namespace

bool RXDBManager::saveDocumentMD5WithDocID(qint64 documentID, const QString& md5) {
    bool saved = false;
    inDatabase([&](KQDatabase& db) { saved = db.executeUpdate(kSaveDigest, {md5, documentID}); });
    return saved;
}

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
    const QUrl cover = QUrl::fromLocalFile(folder + u'/').resolved(QUrl(document.coverPath()));
    // Paths inside the book come from the book: a cover that points out of its folder is none.
    if (!cover.isLocalFile() || !platform::Paths::isInside(documentFolder, cover.toLocalFile())) {
        return {};
    }
    return cover;
}
