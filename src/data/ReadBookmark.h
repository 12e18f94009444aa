#pragma once
// One bookmark a user set in one book: a place in an EPUB chapter (idref, paragraph, offset)
// or a PDF page, with its texts, its time and its sync state. A plain value built newly by a
// reading screen, from a bookmark-table row or from an item of the notes gateway's reply.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <limits>
#include <memory>

class BookModel;
class KQResultSet;

class ReadBookmark {
public:
    // `offsetInChapter` until the chapter has computed it.
    static constexpr qint64 kOffsetNotFound = std::numeric_limits<qint64>::max();

    // `init`: all fields zero, empty or false; the chapter offset not found.
    ReadBookmark() = default;
    static std::shared_ptr<ReadBookmark> init() { return std::make_shared<ReadBookmark>(); }
    // From the current row of a bookmark-table query.
    static std::shared_ptr<ReadBookmark> initWithKQRSResult(const KQResultSet& row);
    // From one item of a book's list in the notes gateway's reply.
    static std::shared_ptr<ReadBookmark> initWithDict(const QVariantMap& dict);

    // Files the bookmark under the book (its document when it has one, else its store id)
    // and the user, stamped now. The other id stays as it was.
    void setupWithBook(const BookModel& book, const QString& userPin);

    // Same user and same local id; nothing else is compared.
    bool isEqual(const ReadBookmark& other) const;
    // Consistent with isEqual.
    std::size_t hash() const;

    quint64 bookmarkID() const { return bookmarkID_; }
    void setBookmarkID(quint64 bookmarkID) { bookmarkID_ = bookmarkID; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    quint64 docID() const { return docID_; }
    void setDocID(quint64 docID) { docID_ = docID; }
    qint64 serverID() const { return serverID_; }
    void setServerID(qint64 serverID) { serverID_ = serverID; }
    const QString& chapterItemRef() const { return chapterItemRef_; }
    void setChapterItemRef(const QString& itemRef) { chapterItemRef_ = itemRef; }
    const QString& chapterTitle() const { return chapterTitle_; }
    void setChapterTitle(const QString& title) { chapterTitle_ = title; }
    qint64 paraIdx() const { return paraIdx_; }
    void setParaIdx(qint64 index) { paraIdx_ = index; }
    qint64 offsetInPara() const { return offsetInPara_; }
    void setOffsetInPara(qint64 offset) { offsetInPara_ = offset; }
    const QString& digest() const { return digest_; }
    void setDigest(const QString& digest) { digest_ = digest; }
    const QDateTime& updatedAt() const { return updatedAt_; }
    void setUpdatedAt(const QDateTime& date) { updatedAt_ = date; }
    qint64 playOrder() const { return playOrder_; }
    void setPlayOrder(qint64 order) { playOrder_ = order; }
    qint64 pdfPage() const { return pdfPage_; }
    void setPdfPage(qint64 page) { pdfPage_ = page; }
    qint64 offsetInChapter() const { return offsetInChapter_; }
    void setOffsetInChapter(qint64 offset) { offsetInChapter_ = offset; }
    bool isDeleted() const { return isDeleted_; }
    void setIsDeleted(bool deleted) { isDeleted_ = deleted; }
    bool isPdfMark() const { return isPdfMark_; }
    void setIsPdfMark(bool pdf) { isPdfMark_ = pdf; }

private:
    quint64 bookmarkID_ = 0;
    QString userPin_;
    qint64 bookID_ = 0;
    quint64 docID_ = 0;
    qint64 serverID_ = 0;
    QString chapterItemRef_;
    QString chapterTitle_;
    qint64 paraIdx_ = 0;
    qint64 offsetInPara_ = 0;
    QString digest_;
    QDateTime updatedAt_;
    qint64 playOrder_ = 0;
    qint64 pdfPage_ = 0;
    qint64 offsetInChapter_ = kOffsetNotFound;
    bool isDeleted_ = false;
    bool isPdfMark_ = false;
};
