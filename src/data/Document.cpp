/*
 * Gives an imported document its full path, shown name, content digest and cover.
 * checkPDF_MD5InBackground() skips a known digest and otherwise has computePDFDigest() hash the
 * file, keep the result and save it by document id. coverURL() keeps what generateCoverUrl()
 * finds, which for a PDF without a stored cover is an image drawn by renderPDFCover(). Drawing
 * also takes title and author from the PDF, and bookNameNotNil() then shows that title. Only the
 * digest is guarded by a mutex here.
 */
#include "src/data/Document.h"

#include "src/data/DocumentPDFProvider.h"
#include "src/data/RXDBManager.h"
#include "src/util/FileMD5Hash.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

constexpr char kPDFExtension[] = "pdf";
constexpr char kPDFSignature[] = "%PDF";
// isPDF() searches this many leading bytes, so a signature that does not stand at the very start
// is found too.
constexpr qint64 kSignatureWindow = 1024;

} // namespace

Document::Document(qint64 documentID)
    : documentID_(documentID) {}

std::shared_ptr<Document> Document::initWithDocumentID(qint64 documentID) {
    return std::make_shared<Document>(documentID);
}

std::shared_ptr<Document> Document::copy() const {
    auto copy = std::make_shared<Document>(documentID_);
    copy->userPin_ = userPin_;
    copy->filePath_ = filePath_;
    copy->addDate_ = addDate_;
    copy->bind_ = bind_;
    copy->bookID_ = bookID_;
    copy->bookName_ = bookName_;
    copy->authorName_ = authorName_;
    copy->coverPath_ = coverPath_;
    // Read through the locking getter, since a background task may be setting the digest at this
    // moment. coverURL_ is not copied, so the copy works out its own.
    copy->opfMD5_ = opfMD5();
    copy->bindBookTitle_ = bindBookTitle_;
    copy->bindBookAuthor_ = bindBookAuthor_;
    copy->bindBookCoverURL_ = bindBookCoverURL_;
    copy->serverID_ = serverID_;
    copy->downloadProgress_ = downloadProgress_;
    copy->yunFileSize_ = yunFileSize_;
    copy->uploadedToYun_ = uploadedToYun_;
    return copy;
}

// A path that safeJoinRelative() does not accept gives an empty string, which computePDFDigest()
// takes as nothing to hash.
QString Document::fileFullPath() const {
    return platform::Paths::safeJoinRelative(platform::Paths::documents(), filePath_)
        .value_or(QString());
}

// The bound book's title goes before the document's own name, and the bare file name is the last
// resort: "books/a.pdf" gives "a.pdf".
QString Document::bookNameNotNil() const {
    if (!bindBookTitle_.isEmpty()) {
        return bindBookTitle_;
    }
    if (!bookName_.isEmpty()) {
        return bookName_;
    }
    return QFileInfo(filePath_).fileName();
}

// Judges by the name alone, in either case, so "A.PDF" gives 1; isPDF() is the check that reads
// the content.
qint32 Document::fileExt() const {
    return QFileInfo(filePath_).suffix().toLower() == QLatin1String(kPDFExtension) ? 1 : 0;
}

QString Document::opfMD5() const {
    const std::lock_guard lock(md5Mutex_);
    return opfMD5_;
}

void Document::setOpfMD5(const QString& md5) {
    const std::lock_guard lock(md5Mutex_);
    opfMD5_ = md5;
}

void Document::checkPDF_MD5InBackground(bool inBackground) {
    if (!opfMD5().isEmpty()) {
        return;
    }
    // The captured pointer keeps the document alive until the task ends. An object not owned by a
    // shared_ptr has none to give, so its digest is computed on the calling thread even when the
    // background was asked for.
    const std::shared_ptr<Document> self = weak_from_this().lock();
    if (inBackground && self) {
        platform::DispatchQueue::global()->async([self] { self->computePDFDigest(); });
        return;
    }
    computePDFDigest();
}

void Document::computePDFDigest() {
    const QString path = fileFullPath();
    if (path.isEmpty()) {
        return;
    }
    const std::optional<QString> digest = FileMD5Hash::computeMD5HashOfFileInPath(path);
    // The digest stays empty after a failure, so the next check hashes the file again.
    if (!digest || digest->isEmpty()) {
        return;
    }
    setOpfMD5(*digest);
    RXDBManager::sharedInstance().saveDocumentMD5WithDocID(documentID_, *digest);
}

bool Document::isPDF(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray head = file.read(kSignatureWindow);
    if (head.isNull()) {
        return false;
    }
    // A text search: it ends at the first zero byte.
    const qsizetype end = head.indexOf('\0');
    if (end >= 0) {
        head.truncate(end);
    }
    return head.contains(kPDFSignature);
}

QUrl Document::coverURL() {
    // An empty URL doubles as "not worked out yet", so an attempt that gave none is repeated at
    // the next call.
    if (coverURL_.isEmpty()) {
        coverURL_ = generateCoverUrl();
    }
    return coverURL_;
}

QUrl Document::generateCoverUrl() {
    // A bound cover address settles the matter: if it is invalid the answer is an empty URL, and
    // neither the stored cover nor the PDF is tried.
    if (!bindBookCoverURL_.isEmpty()) {
        const QUrl url(bindBookCoverURL_);
        return url.isValid() ? url : QUrl();
    }
    const QUrl stored = RXDBManager::sharedInstance().coverURLForDocument(*this);
    if (!stored.isEmpty() || fileExt() != 1) {
        return stored;
    }
    return renderPDFCover();
}

void Document::readPDFTitleWhenUnknown() {
    // A set coverPath_ also ends this, because renderPDFCover() sets it and reads the title on its
    // way.
    if (fileExt() != 1 || !bookName_.isEmpty() || !coverPath_.isEmpty() ||
        !bindBookTitle_.isEmpty()) {
        return;
    }
    const std::unique_ptr<DocumentPDFProvider::OpenedPDF> pdf =
        DocumentPDFProvider::current()->open(fileFullPath());
    if (!pdf || pdf->title().isEmpty()) {
        return;
    }
    bookName_ = pdf->title();
    if (const QString author = pdf->author(); !author.isEmpty()) {
        authorName_ = author;
    }
    RXDBManager::sharedInstance().saveUpdatedDocumentInfo(*this);
}

QUrl Document::renderPDFCover() {
    RXDBManager& db = RXDBManager::sharedInstance();
    // Set before the saves below, which store the document with this name. When the image or the
    // file fails, the method returns without saving, and the name, title and author just read stay
    // in this object only.
    coverPath_ = QString::asprintf(kPDFCoverNameFormat, long(documentID_));
    const QString target = db.documentUnzipDestPath() + u'/' + coverPath_;
    const QUrl targetURL = QUrl::fromLocalFile(target);

    const std::unique_ptr<DocumentPDFProvider::OpenedPDF> pdf =
        DocumentPDFProvider::current()->open(fileFullPath());
    if (!pdf) {
        // Stored all the same, so that later objects find the name and do not try again.
        db.saveUpdatedDocumentInfo(*this);
        return targetURL;
    }
    if (const QString title = pdf->title(); !title.isEmpty()) {
        bookName_ = title;
    }
    if (const QString author = pdf->author(); !author.isEmpty()) {
        authorName_ = author;
    }
    const QImage image = pdf->coverImageWithCoverSize(
        QSizeF(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()));
    if (image.isNull()) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    // QSaveFile replaces the target only on commit(), so a failed write leaves no half-written
    // cover behind.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        return {};
    }
    return db.saveUpdatedDocumentInfo(*this) ? targetURL : QUrl();
}
