/*
 * Builds reading positions from a book, a server dictionary or a database row, and compares them.
 * The kind of a position is not stored: isEpubPosition() derives it from chapterItemRef_, so a
 * factory decides it by filling that field or leaving it empty, and both comparisons branch on it.
 * ebookID_ and documentID_ tell store books from imported documents; a position read from a server
 * dictionary has both at 0 until they are set.
 */
#include "src/data/EBookReadProgress.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/KQResultSet.h"
#include "src/data/ServerValue.h"

#include <cmath>

namespace {

// The server's position keys.
constexpr char kEbookType[] = "ebookType";
constexpr char kEpubItem[] = "epubItem";
constexpr char kParagraph[] = "x1";
constexpr char kOffsetInParagraph[] = "y1";
constexpr char kPage[] = "offset";
constexpr char kZoom[] = "pdfScaling";
constexpr char kZoomLeft[] = "pdfScalingLeft";
constexpr char kZoomTop[] = "pdfScalingTop";
constexpr char kPercent[] = "percent";
constexpr char kDeviceTime[] = "deviceTime";
constexpr qint64 kEpubType = 1;

QVariant at(const QVariantMap& dict, const char* key) {
    return ServerValue::at(dict, QString::fromLatin1(key));
}

template <class T>
int compareValues(T mine, T theirs) {
    // Compares instead of subtracting, as the difference of two 64-bit values could overflow.
    return mine > theirs ? 1 : (mine < theirs ? -1 : 0);
}

} // namespace

std::shared_ptr<EBookReadProgress> EBookReadProgress::initWithBookModel(const BookModel& book) {
    auto progress = std::make_shared<EBookReadProgress>();
    // Only one id is filled in: ebookID_ stays 0 for a document, which is what marks the position
    // as a document's.
    if (book.doc()) {
        progress->documentID_ = book.doc()->documentID();
    } else {
        progress->ebookID_ = book.bookID();
    }
    progress->userPin_ = book.userPin();
    return progress;
}

std::shared_ptr<EBookReadProgress> EBookReadProgress::initWithJSONDict(const QVariantMap& dict,
                                                                       const QString& userPin) {
    auto progress = std::make_shared<EBookReadProgress>();
    // Any other type, a missing one included since it reads as 0, is taken as a PDF position.
    if (ServerValue::toInt64(at(dict, kEbookType)) == kEpubType) {
        progress->chapterItemRef_ = ServerValue::toText(at(dict, kEpubItem));
        progress->paraIdx_ = ServerValue::toInt64(at(dict, kParagraph));
        progress->offsetInPara_ = ServerValue::toInt64(at(dict, kOffsetInParagraph));
    } else {
        progress->pdfPage_ = ServerValue::toInt64(at(dict, kPage));
        progress->pdfZoom_ = double(ServerValue::toFloat(at(dict, kZoom)));
        progress->pdfOffset_ = QPointF(double(ServerValue::toFloat(at(dict, kZoomLeft))),
                                       double(ServerValue::toFloat(at(dict, kZoomTop))));
    }
    progress->percentInBook_ = ServerValue::toFloat(at(dict, kPercent));
    // The server sends seconds with a fraction, rounded here to milliseconds: 1.5 becomes 1500. A
    // missing time gives 1970, a valid date that is older than any real position.
    const double seconds = ServerValue::toDouble(at(dict, kDeviceTime));
    progress->updateTime_ =
        QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    progress->userPin_ = userPin;
    return progress;
}

std::shared_ptr<EBookReadProgress> EBookReadProgress::initWithKQResultSet(const KQResultSet& row) {
    auto progress = std::make_shared<EBookReadProgress>();
    progress->ebookID_ = row.longLongIntForColumn("book_id");
    // A store book's id wins; document_id is looked at only when book_id is 0, so a position never
    // carries both.
    if (progress->ebookID_ == 0) {
        progress->documentID_ = row.intForColumn("document_id");
    }
    progress->userPin_ = row.stringForColumn("user_pin");
    progress->percentInBook_ = float(row.doubleForColumn("total_percent"));
    progress->chapterIdx_ = row.intForColumn("chapter_idx");
    progress->chapterItemRef_ = row.stringForColumn("chapter_itemref");
    progress->paraIdx_ = row.intForColumn("para_idx");
    progress->offsetInPara_ = row.intForColumn("offset_in_para");
    progress->updateTime_ = row.dateForColumn("update_time");
    progress->privateSetting_ = row.intForColumn("is_private");
    progress->pdfPage_ = row.intForColumn("pdf_page");
    progress->pdfZoom_ = row.doubleForColumn("pdf_zoom");
    progress->pdfOffset_ =
        QPointF(row.doubleForColumn("pdf_x_percent"), row.doubleForColumn("pdf_y_percent"));
    return progress;
}

float EBookReadProgress::percentInBook() const {
    return std::isfinite(percentInBook_) ? percentInBook_ : 0.0f;
}

// chapterIdx_ takes no part, so a server position, which carries an idref but no index, can still
// match a local one.
bool EBookReadProgress::isSamePositionWith(const EBookReadProgress& other) const {
    if (isEpubPosition()) {
        return other.chapterItemRef_ == chapterItemRef_ && other.paraIdx_ == paraIdx_ &&
               other.offsetInPara_ == offsetInPara_;
    }
    return other.pdfPage_ == pdfPage_;
}

// Chapters are ordered by chapterIdx_, as idrefs have no order. A position from initWithJSONDict
// has index 0 until it is set, so set it before comparing.
int EBookReadProgress::compareWithOtherProgress(const EBookReadProgress& other) const {
    if (!isEpubPosition()) {
        return compareValues(pdfPage_, other.pdfPage_);
    }
    // The first difference decides: chapter 3, paragraph 0 lies after chapter 2, paragraph 40, and
    // the paragraphs are not looked at.
    if (const int chapter = compareValues(chapterIdx_, other.chapterIdx_); chapter != 0) {
        return chapter;
    }
    if (const int paragraph = compareValues(paraIdx_, other.paraIdx_); paragraph != 0) {
        return paragraph;
    }
    return compareValues(offsetInPara_, other.offsetInPara_);
}

std::shared_ptr<EBookReadProgress> EBookReadProgress::copy() const {
    // Fields are carried over one by one, so a field added to the class is lost in copies until it
    // is added here too.
    auto copy = std::make_shared<EBookReadProgress>();
    copy->userPin_ = userPin_;
    copy->percentInBook_ = percentInBook_;
    copy->updateTime_ = updateTime_;
    copy->chapterIdx_ = chapterIdx_;
    copy->chapterItemRef_ = chapterItemRef_;
    copy->offsetInPara_ = offsetInPara_;
    copy->paraIdx_ = paraIdx_;
    copy->ebookID_ = ebookID_;
    copy->documentID_ = documentID_;
    copy->docOPFMD5_ = docOPFMD5_;
    copy->pdfPage_ = pdfPage_;
    copy->privateSetting_ = privateSetting_;
    return copy;
}

QString EBookReadProgress::description() const {
    // All values go into one arg() call, which replaces the markers in a single pass; a "%1"
    // inside an idref is therefore left as it is.
    return QStringLiteral("<EBookReadProgress %1> ebookID:%2 chapterIdx:%3 chapterItemRef:%4 "
                          "paraIdx:%5 offsetInPara:%6 percentInBook:%7 updateTime:%8")
        .arg(QString::number(quintptr(this), 16), QString::number(ebookID_),
             QString::number(chapterIdx_), chapterItemRef_, QString::number(paraIdx_),
             QString::number(offsetInPara_), QString::number(double(percentInBook()), 'f', 2),
             updateTime_.toString(Qt::ISODateWithMs));
}
