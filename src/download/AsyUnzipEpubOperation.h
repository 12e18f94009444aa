#pragma once
// One unpacking job: unpacks an EPUB archive into the item's folder, reads the container and
// the package document (package folder, cover, style sheets, and a document's title, creator
// and digest), records them in the local database and announces the end of the job.

#include "platform/core/Operation.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

class BookModel;
class EpubUnZipperManager;

struct _xmlDoc;

class AsyUnzipEpubOperation : public platform::Operation {
public:
    // Prefix → namespace address, for the XPath queries of a package document.
    using NamespaceMap = QMap<QString, QString>;

    // Names of package-document namespaces the queries use when the document declares none.
    static constexpr char kDefaultNamespacePrefix[] = "rx";
    static constexpr char kOpfPrefix[] = "opf";
    static constexpr char kOpfNamespace[] = "http://www.idpf.org/2007/opf";
    static constexpr char kDcPrefix[] = "dc";
    static constexpr char kDcNamespace[] = "http://purl.org/dc/elements/1.1/";

    // A store book job for the archive at `epubFileName`.
    static std::shared_ptr<AsyUnzipEpubOperation>
    initWithEpubFileNameEbookEntityID(const QString& epubFileName, qint64 ebookEntityID);
    // A document job, with an empty book model.
    static std::shared_ptr<AsyUnzipEpubOperation>
    initWithEpubFileNameDocID(const QString& epubFileName, qint64 docID);

    AsyUnzipEpubOperation();
    ~AsyUnzipEpubOperation() override;

    bool isDocument() const { return isDocument_; }
    QString epubFilePath() const { return epubFilePath_; }
    std::shared_ptr<BookModel> book() const { return book_; }
    void setBook(std::shared_ptr<BookModel> book) { book_ = std::move(book); }
    qint64 bookID() const { return bookID_; }
    qint64 docID() const { return docID_; }
    QString destPath() const { return destPath_; }
    void setDestPath(const QString& destPath) { destPath_ = destPath; }
    QString unzippedDirPath() const { return unzippedDirPath_; }
    void setUnzippedDirPath(const QString& path) { unzippedDirPath_ = path; }
    std::weak_ptr<EpubUnZipperManager> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<EpubUnZipperManager> delegate) {
        delegate_ = std::move(delegate);
    }

    // The folder the job unpacks into: the archive path without its extension for a book,
    // "epub_<id>" in destPath() for a document; empty when it cannot be worked out.
    QString targetFolder() const;

    // Reads the package of the folder in unzippedDirPath() and records it; false when the
    // container names no package (or the job was cancelled). A book recorded while the rest of
    // it still unpacks (`unpacked` false) is recorded as not unpacked yet.
    bool parseEpubInfo(bool unpacked = true);
    // The file URL of the package document the container names, inside the unpacked folder;
    // none when there is no container, no full-path attribute, or it leaves the folder.
    std::optional<QUrl> parseManifestFile() const;
    // The cover candidates tried in order; the href (relative to the package folder) of the
    // first jpg/jpeg/png one.
    static std::optional<QString> coverImgPath(_xmlDoc* opfDoc, const NamespaceMap& namespaces);
    static std::optional<QString> coverImgWithXPath(const QString& xpath, _xmlDoc* opfDoc,
                                                    const NamespaceMap& namespaces);
    // The namespaces of the package's root element, the default one under "rx", plus "opf" and
    // "dc" when the document does not declare them.
    static NamespaceMap namespaceMap(_xmlDoc* opfDoc);
    // The style-sheet hrefs of the package in document order, "~device" variants folded onto
    // their plain name and direct repeats dropped.
    static QStringList styleSheetPaths(_xmlDoc* opfDoc, const NamespaceMap& namespaces);

    // The most an archive may unpack to; a larger one is refused before it fills the disk.
    static constexpr qint64 kMaxUnpackedBytes = qint64(4) << 30;
    // Entries larger than this may not declare more than kMaxCompressionRatio times their
    // compressed size.
    static constexpr quint64 kRatioCheckedEntryBytes = 1024 * 1024;
    static constexpr quint64 kMaxCompressionRatio = 1000;

    // Unpacks `archivePath` into `folder` (made afresh), refusing entries whose names are
    // absolute or leave the folder, symbolic links, two entries of one name, entries over
    // 1 MB compressed more than 1000 to 1, and archives whose declared sizes add up to more
    // than `maxBytes` or the free space, all before anything is written; an entry whose data
    // runs past its declared size is stopped. On any failure (or cancellation) no folder is
    // left behind. `cancelled` is asked between entries.
    // With `firstChapterReady`, the entries the first chapter's first page needs
    // (FirstChapterEntries) are unpacked first; then the folder takes its name, with an empty
    // "<folder>.unfinished" beside it marking it unfinished, `firstChapterReady` is called, and the
    // rest is unpacked into it, each file announced to UnpackingFolders as it is in place.
    static bool unzipArchive(const QString& archivePath, const QString& folder,
                             const std::function<bool()>& cancelled = {},
                             qint64 maxBytes = kMaxUnpackedBytes,
                             const std::function<void()>& firstChapterReady = {});
    // Removes the folders that unpacking was stopped in the middle of (a run killed while it
    // unpacked: staging folders, and folders marked unfinished with their marks) from `parent`
    // and its folders, `depth` folder levels down; symbolic links are not followed.
    static void removeUnfinishedUnpacking(const QString& parent, int depth);

    // The text of a file inside the unpacked folder; none when it leaves the folder or cannot
    // be read.
    std::optional<QString> loadFile(const QString& relativePath) const;

    // Posts that the book's first chapter is in place, on the main queue (nothing once
    // cancelled).
    void postFirstChapterReady();
    // Ends the job (0 success, 1 failure): on the main queue, clears the id from the manager
    // and posts the end or failure notification. A cancelled job posts nothing.
    void completeTask(int code);

protected:
    void main() override;

private:
    bool isDocument_ = false;
    QString epubFilePath_;
    std::shared_ptr<BookModel> book_;
    qint64 bookID_ = 0;
    qint64 docID_ = 0;
    QString destPath_;
    QString unzippedDirPath_;
    std::weak_ptr<EpubUnZipperManager> delegate_;
};
