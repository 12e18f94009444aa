#pragma once
// Where a user stands in one book entity: chapter, paragraph and offset for an EPUB; page, zoom
// and visible offset for a PDF; for both the fraction read and when the position was taken.
// A position with a non-empty chapter idref is an EPUB position, else a PDF one; a position
// whose ebookID is 0 belongs to an imported document.

#include <QtCore/QDateTime>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;
class KQResultSet;

class EBookReadProgress {
public:
    EBookReadProgress() = default;

    // `initWithBookModel:`: a position of the book's document (by its id) when it has one,
    // else of the store book; the book's user pin; everything else 0 or empty.
    static std::shared_ptr<EBookReadProgress> initWithBookModel(const BookModel& book);
    // `initWithJSONDict:andUserPin:`: a position decoded from the server's dictionary; missing
    // or null values read as 0, numbers may come as text.
    static std::shared_ptr<EBookReadProgress> initWithJSONDict(const QVariantMap& dict,
                                                               const QString& userPin);
    // `initWithKQResultSet:`: the position of the cursor's current ebookprogress row.
    static std::shared_ptr<EBookReadProgress> initWithKQResultSet(const KQResultSet& row);

    // Whether both name the same place: the same idref, paragraph and offset when this is an
    // EPUB position, else the same PDF page.
    bool isSamePositionWith(const EBookReadProgress& other) const;
    // 1 when this position lies further on, -1 when earlier, 0 when equal: by chapter index,
    // paragraph and offset for an EPUB position, by page for a PDF one.
    int compareWithOtherProgress(const EBookReadProgress& other) const;
    // `copyWithZone:`: carries everything but userID, docServerID, pdfZoom and pdfOffset.
    std::shared_ptr<EBookReadProgress> copy() const;
    QString description() const;

    bool isEpubPosition() const { return !chapterItemRef_.isEmpty(); }

    qint32 userID() const { return userID_; }
    void setUserID(qint32 userID) { userID_ = userID; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& userPin) { userPin_ = userPin; }
    qint64 ebookID() const { return ebookID_; }
    void setEbookID(qint64 ebookID) { ebookID_ = ebookID; }
    qint64 docServerID() const { return docServerID_; }
    void setDocServerID(qint64 docServerID) { docServerID_ = docServerID; }
    qint64 documentID() const { return documentID_; }
    void setDocumentID(qint64 documentID) { documentID_ = documentID; }
    const QString& docOPFMD5() const { return docOPFMD5_; }
    void setDocOPFMD5(const QString& md5) { docOPFMD5_ = md5; }
    // 0 when the stored fraction is not a finite number.
    float percentInBook() const;
    void setPercentInBook(float percent) { percentInBook_ = percent; }
    qint64 chapterIdx() const { return chapterIdx_; }
    void setChapterIdx(qint64 chapterIdx) { chapterIdx_ = chapterIdx; }
    const QString& chapterItemRef() const { return chapterItemRef_; }
    void setChapterItemRef(const QString& itemRef) { chapterItemRef_ = itemRef; }
    qint64 paraIdx() const { return paraIdx_; }
    void setParaIdx(qint64 paraIdx) { paraIdx_ = paraIdx; }
    qint64 offsetInPara() const { return offsetInPara_; }
    void setOffsetInPara(qint64 offset) { offsetInPara_ = offset; }
    const QDateTime& updateTime() const { return updateTime_; }
    void setUpdateTime(const QDateTime& time) { updateTime_ = time; }
    qint64 privateSetting() const { return privateSetting_; }
    void setPrivateSetting(qint64 setting) { privateSetting_ = setting; }
    qint64 pdfPage() const { return pdfPage_; }
    void setPdfPage(qint64 page) { pdfPage_ = page; }
    double pdfZoom() const { return pdfZoom_; }
    void setPdfZoom(double zoom) { pdfZoom_ = zoom; }
    QPointF pdfOffset() const { return pdfOffset_; }
    void setPdfOffset(const QPointF& offset) { pdfOffset_ = offset; }

private:
    qint32 userID_ = 0;
    QString userPin_;
    qint64 ebookID_ = 0;
    qint64 docServerID_ = 0;
    qint64 documentID_ = 0;
    QString docOPFMD5_;
    float percentInBook_ = 0;
    qint64 chapterIdx_ = 0;
    QString chapterItemRef_;
    qint64 paraIdx_ = 0;
    qint64 offsetInPara_ = 0;
    QDateTime updateTime_;
    qint64 privateSetting_ = 0;
    qint64 pdfPage_ = 0;
    double pdfZoom_ = 0;
    QPointF pdfOffset_;
};
