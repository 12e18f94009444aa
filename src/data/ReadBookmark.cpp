/*
 * Turns a bookmark-table row or a gateway item into a bookmark, files a newly made one under its
 * book and user, and defines when two bookmarks are the same. Both readers start from a default
 * bookmark and fill only what their source holds. Identity rests on the user pin and the local id
 * alone, so these must be set before bookmarks are compared or hashed.
 */
#include "src/data/ReadBookmark.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/KQResultSet.h"
#include "src/data/ServerValue.h"

#include "platform/core/Clock.h"

#include <QtCore/QHash>

namespace {

// Keys of a gateway bookmark item.
constexpr char kEbookType[] = "ebookType";
constexpr char kEpubItem[] = "epubItem";
constexpr char kParaIndex[] = "x1";
constexpr char kOffsetInPara[] = "y1";
constexpr char kPdfOffset[] = "offset";
constexpr char kEbookID[] = "ebookId";
constexpr char kChapterTitle[] = "epubChapterTitle";
constexpr char kNote[] = "note";
constexpr char kDeviceTime[] = "deviceTime";
constexpr char kServerID[] = "id";
constexpr char kValid[] = "valid";
// The gateway's book type of an EPUB; every other value is a PDF.
constexpr qint64 kEpubType = 1;

QVariant value(const QVariantMap& dict, const char* name) {
    return ServerValue::at(dict, QString::fromLatin1(name));
}

} // namespace

// The play order, the chapter offset and the PDF flag are not read from the row and keep their
// defaults.
std::shared_ptr<ReadBookmark> ReadBookmark::initWithKQRSResult(const KQResultSet& row) {
    auto bookmark = std::make_shared<ReadBookmark>();
    // Going through quint32 stops sign extension: a column value of -1 becomes 4294967295, not
    // 18446744073709551615. The document id below is widened the same way.
    bookmark->bookmarkID_ = quint64(quint32(row.intForColumn("id")));
    bookmark->bookID_ = row.longLongIntForColumn("book_id");
    bookmark->docID_ = quint64(quint32(row.intForColumn("docid")));
    bookmark->userPin_ = row.stringForColumn("user_pin");
    bookmark->serverID_ = row.longLongIntForColumn("server_id");
    bookmark->chapterItemRef_ = row.stringForColumn("chapter_itemref");
    bookmark->offsetInPara_ = row.intForColumn("offset_in_para");
    bookmark->paraIdx_ = row.intForColumn("para_index");
    bookmark->digest_ = row.stringForColumn("digest");
    bookmark->chapterTitle_ = row.stringForColumn("chapter_title");
    bookmark->updatedAt_ = row.dateForColumn("updated_at");
    bookmark->pdfPage_ = row.intForColumn("pdf_page");
    bookmark->isDeleted_ = row.boolForColumn("deleted");
    return bookmark;
}

// The local id and the user pin are not filled here, so any two bookmarks fresh from this reader
// compare equal until the caller sets them.
std::shared_ptr<ReadBookmark> ReadBookmark::initWithDict(const QVariantMap& dict) {
    auto bookmark = std::make_shared<ReadBookmark>();
    // The kind decides which place fields are read; those of the other kind stay zero or empty.
    bookmark->isPdfMark_ = ServerValue::toInt64(value(dict, kEbookType)) != kEpubType;
    if (bookmark->isPdfMark_) {
        bookmark->pdfPage_ = ServerValue::toInt64(value(dict, kPdfOffset));
    } else {
        bookmark->chapterItemRef_ = ServerValue::toText(value(dict, kEpubItem));
        bookmark->paraIdx_ = ServerValue::toInt64(value(dict, kParaIndex));
        bookmark->offsetInPara_ = ServerValue::toInt64(value(dict, kOffsetInPara));
    }
    bookmark->bookID_ = ServerValue::toInt64(value(dict, kEbookID));
    bookmark->chapterTitle_ = ServerValue::toText(value(dict, kChapterTitle));
    bookmark->digest_ = ServerValue::toText(value(dict, kNote));
    // The device time counts seconds and may have a fraction, so it is scaled before the cut to
    // whole milliseconds: 1.5 becomes 1500 ms after the epoch.
    bookmark->updatedAt_ = QDateTime::fromMSecsSinceEpoch(
        qint64(ServerValue::toDouble(value(dict, kDeviceTime)) * 1000.0), Qt::UTC);
    bookmark->serverID_ = ServerValue::toInt64(value(dict, kServerID));
    // The gateway sends the opposite flag: a false "valid" marks a deleted bookmark.
    bookmark->isDeleted_ = !ServerValue::toBool(value(dict, kValid));
    return bookmark;
}

void ReadBookmark::setupWithBook(const BookModel& book, const QString& userPin) {
    if (book.doc()) {
        docID_ = quint64(book.doc()->documentID());
    } else {
        bookID_ = book.bookID();
    }
    userPin_ = userPin;
    updatedAt_ = platform::Clock::current().now();
}

bool ReadBookmark::isEqual(const ReadBookmark& other) const {
    return userPin_ == other.userPin_ && bookmarkID_ == other.bookmarkID_;
}

// Bookmarks with local id 0 all hash to 0, whatever the user; isEqual() still tells them apart by
// pin. Changing the id or pin of a bookmark already held in a hashed container would break its
// lookup.
std::size_t ReadBookmark::hash() const {
    return std::size_t(quint64(bookmarkID_) * quint64(qHash(userPin_)));
}
