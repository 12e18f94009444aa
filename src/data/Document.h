#pragma once
// An imported EPUB or PDF file under the documents folder, shared by every account: its local
// id, relative path, own title, author and cover, its content digest, and (per account) the
// binding to a store book, the server id and the cloud-disk state. A snapshot of the rows,
// not a live view; the document rows of the database build it and store its changes.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <mutex>

class Document : public std::enable_shared_from_this<Document> {
public:
    // The name of a PDF's rendered cover inside the unpack folder ("%ld" the document id).
    static constexpr char kPDFCoverNameFormat[] = "pdf_%ld_cover.png";

    // `initWithDocumentID:`: every other field empty or 0.
    explicit Document(qint64 documentID = 0);
    static std::shared_ptr<Document> initWithDocumentID(qint64 documentID);

    // `copyWithZone:`: everything but userID, hidden and the cover URL.
    std::shared_ptr<Document> copy() const;

    // The file: <home>/Documents/ joined with filePath; "" for a path that would leave the
    // documents folder.
    QString fileFullPath() const;
    // The bound store book's title, else the own title, else the file name with extension.
    QString bookNameNotNil() const;
    // 1 for a file whose extension is "pdf" in any case, else 0 (an EPUB).
    qint32 fileExt() const;

    // Fills in the content digest of a PDF: the MD5 of the file's first 102,400 bytes, kept
    // on the object and stored in the document's row. Nothing when a digest is already there;
    // an unreadable file leaves it empty. With `inBackground` the work runs on the default
    // global queue and the call returns at once (the object must then be held by a
    // shared_ptr, which the task keeps alive; otherwise it runs at once).
    void checkPDF_MD5InBackground(bool inBackground);
    // Whether the file's first 1024 bytes hold "%PDF" before any zero byte.
    static bool isPDF(const QString& path);

    // The cover the lists show (category Cover): the held URL, else generateCoverUrl, held
    // (an empty one too, so that the next read tries again). Not thread-safe; the list cells
    // read it on the main thread.
    QUrl coverURL();
    void setCoverURL(const QUrl& url) { coverURL_ = url; }
    // The bound store cover, else the stored local cover, else for a PDF the first page drawn
    // into the unpack folder (its title and author read on the way). Empty when none.
    QUrl generateCoverUrl();
    // A PDF whose first page was never drawn has not read its own title yet: reads the title
    // and author and stores them, so that the shelf names it by its title from the start.
    // Nothing for an EPUB, a named document or a file that does not open.
    void readPDFTitleWhenUnknown();

    qint64 documentID() const { return documentID_; }
    qint64 userID() const { return userID_; }
    void setUserID(qint64 userID) { userID_ = userID; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    const QString& filePath() const { return filePath_; }
    void setFilePath(const QString& filePath) { filePath_ = filePath; }
    const QDateTime& addDate() const { return addDate_; }
    void setAddDate(const QDateTime& addDate) { addDate_ = addDate; }
    qint32 bind() const { return bind_; }
    void setBind(qint32 bind) { bind_ = bind; }
    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    qint64 serverID() const { return serverID_; }
    void setServerID(qint64 serverID) { serverID_ = serverID; }
    const QString& bookName() const { return bookName_; }
    void setBookName(const QString& bookName) { bookName_ = bookName; }
    const QString& authorName() const { return authorName_; }
    void setAuthorName(const QString& authorName) { authorName_ = authorName; }
    const QString& coverPath() const { return coverPath_; }
    void setCoverPath(const QString& coverPath) { coverPath_ = coverPath; }
    // The digest may be filled in by a background task, hence the lock.
    QString opfMD5() const;
    void setOpfMD5(const QString& md5);
    qint64 hidden() const { return hidden_; }
    void setHidden(qint64 hidden) { hidden_ = hidden; }
    const QString& bindBookTitle() const { return bindBookTitle_; }
    void setBindBookTitle(const QString& title) { bindBookTitle_ = title; }
    const QString& bindBookAuthor() const { return bindBookAuthor_; }
    void setBindBookAuthor(const QString& author) { bindBookAuthor_ = author; }
    const QString& bindBookCoverURL() const { return bindBookCoverURL_; }
    void setBindBookCoverURL(const QString& url) { bindBookCoverURL_ = url; }
    bool uploadedToYun() const { return uploadedToYun_; }
    void setUploadedToYun(bool uploaded) { uploadedToYun_ = uploaded; }
    float downloadProgress() const { return downloadProgress_; }
    void setDownloadProgress(float progress) { downloadProgress_ = progress; }
    quint64 yunFileSize() const { return yunFileSize_; }
    void setYunFileSize(quint64 size) { yunFileSize_ = size; }

private:
    // The digest task: computes, keeps and stores the digest when there is none yet.
    void computePDFDigest();
    // Step 3 of the cover: draws the first page of the PDF into the unpack folder.
    QUrl renderPDFCover();

    const qint64 documentID_;
    qint64 userID_ = 0;
    QString userPin_;
    QString filePath_;
    QDateTime addDate_;
    qint32 bind_ = 0;
    qint64 bookID_ = 0;
    qint64 serverID_ = 0;
    QString bookName_;
    QString authorName_;
    QString coverPath_;
    mutable std::mutex md5Mutex_;
    QString opfMD5_;
    qint64 hidden_ = 0;
    QString bindBookTitle_;
    QString bindBookAuthor_;
    QString bindBookCoverURL_;
    bool uploadedToYun_ = false;
    float downloadProgress_ = 0;
    quint64 yunFileSize_ = 0;
    QUrl coverURL_;
};
