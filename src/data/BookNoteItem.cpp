/*
 * Moves notes between a community server note object, the in-memory value and a keyed archive, and
 * copies, orders, compares and prints the value. Server objects enter through initWithDict(),
 * whose lookups go through value() and whose conversions are ServerValue's. Archives enter through
 * the unarchiver constructor and leave through encode(); both use the kCode keys, while the kDict
 * keys serve the server object alone. registerForArchiving() and className() share one class name,
 * which ties an archived note to this type.
 */
#include "src/data/BookNoteItem.h"

#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"
#include "src/util/DateUtil.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <mutex>

namespace {

// Keys of the community server's note object.
constexpr char kDictID[] = "id";
constexpr char kDictDeleted[] = "deleted";
constexpr char kDictUpdatedAt[] = "updated_at";
constexpr char kDictBookID[] = "book_id";
constexpr char kDictDocumentID[] = "document_id";
constexpr char kDictUserName[] = "qv_user_name";
constexpr char kDictUserID[] = "user_id";
constexpr char kDictContent[] = "content";
constexpr char kDictChapterID[] = "chapter_id";
constexpr char kDictChapterItemRef[] = "chapter_itemref";
constexpr char kDictChapterName[] = "chapter_name";
constexpr char kDictFromParaIndex[] = "from_para_index";
constexpr char kDictFromOffset[] = "from_offset_in_para";
constexpr char kDictToParaIndex[] = "to_para_index";
constexpr char kDictToOffset[] = "to_offset_in_para";
constexpr char kDictQuoteText[] = "quote_text";
constexpr char kDictPdfPage[] = "pdf_page";
constexpr char kDictPdfOffsetX[] = "pdf_offset_x";
constexpr char kDictPdfOffsetY[] = "pdf_offset_y";
constexpr char kDictIsPrivate[] = "is_private";
constexpr char kDictWrittenAt[] = "written_at";

// Keys of the keyed archive.
constexpr char kCodeNoteID[] = "noteID";
// These strings are part of the stored format: encode() writes under them and the unarchiver
// constructor reads under them. A value archived under one string is not found under a changed
// one.
constexpr char kCodeServerID[] = "noteServerID";
constexpr char kCodeEbookID[] = "ebookID";
constexpr char kCodeDocumentID[] = "documentID";
constexpr char kCodeAuthorPIN[] = "authorPIN";
constexpr char kCodeAuthorID[] = "authorID";
constexpr char kCodeChapterID[] = "chapterID";
constexpr char kCodeChapterItemRef[] = "chapterItemRef";
constexpr char kCodeNaviTitle[] = "naviTitle";
constexpr char kCodeStartPara[] = "spIdx";
constexpr char kCodeStartOffset[] = "spoffset";
constexpr char kCodeEndPara[] = "epIdx";
constexpr char kCodeEndOffset[] = "epoffset";
constexpr char kCodeDigest[] = "digest";
constexpr char kCodeNote[] = "note";
constexpr char kCodeUpdateDt[] = "updateDt";
constexpr char kCodeAllowToShare[] = "allowToShare";
constexpr char kCodePdfPage[] = "pdfPage";
constexpr char kCodeXOffset[] = "xOffset";
constexpr char kCodeYOffset[] = "yOffset";

constexpr char kDescriptionWithItemRef[] = "BookNoteItem user:%1 chapter:%2 (%3,%4)-(%5,%6)  %7 %8";
constexpr char kDescriptionWithChapter[] = "BookNoteItem chapter:%1 (%2,%3)-(%4,%5)  %6 %7";
constexpr char kDescriptionOfPage[] = "%1 page:%2 (%3,%4)";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QVariant value(const QVariantMap& dict, const char* name) {
    return ServerValue::at(dict, key(name));
}

// Compares by < alone instead of subtracting, because the paragraph and offset values are
// unsigned: 2 - 5 would wrap to a huge positive number, while ordered(2, 5) gives -1 and
// ordered(5, 5) gives 0.
template <typename T>
int ordered(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Reads each key with the width encode() used for it. Members that have no archive key keep the
// defaults given in the class.
BookNoteItem::BookNoteItem(const platform::KeyedUnarchiver& coder) {
    noteID_ = coder.decodeInt32(key(kCodeNoteID));
    noteServerID_ = coder.decodeInt64(key(kCodeServerID));
    ebookID_ = coder.decodeInt64(key(kCodeEbookID));
    documentID_ = coder.decodeInt64(key(kCodeDocumentID));
    authorPIN_ = coder.decodeString(key(kCodeAuthorPIN));
    authorID_ = coder.decodeInt64(key(kCodeAuthorID));
    chapterID_ = coder.decodeInt64(key(kCodeChapterID));
    chapterItemRef_ = coder.decodeString(key(kCodeChapterItemRef));
    naviTitle_ = coder.decodeString(key(kCodeNaviTitle));
    // Places are unsigned in the note but signed in the archive. This cast undoes the one in
    // encode(), so the pair gives the original value back.
    startParaIdx_ = quint64(coder.decodeInt64(key(kCodeStartPara)));
    startOffsetInPara_ = quint64(coder.decodeInt64(key(kCodeStartOffset)));
    endParaIdx_ = quint64(coder.decodeInt64(key(kCodeEndPara)));
    endOffsetInPara_ = quint64(coder.decodeInt64(key(kCodeEndOffset)));
    digest_ = coder.decodeString(key(kCodeDigest));
    noteContent_ = coder.decodeString(key(kCodeNote));
    updateDt_ = coder.decodeDate(key(kCodeUpdateDt));
    allowedToShare_ = coder.decodeBool(key(kCodeAllowToShare));
    pdfPage_ = coder.decodeInt64(key(kCodePdfPage));
    // Narrowed to float and widened again, as encode() does. A point set in double precision can
    // therefore shift a little on a round trip: 0.1 comes back as about 0.1000000015.
    xOffset_ = double(float(coder.decodeDouble(key(kCodeXOffset))));
    yOffset_ = double(float(coder.decodeDouble(key(kCodeYOffset))));
}

// Leaves documentID_ at 0, which is how copy() later tells that the note is to be rebuilt by its
// book id.
std::shared_ptr<BookNoteItem> BookNoteItem::initWithEbookID(qint64 ebookID,
                                                            const QString& authorPIN) {
    auto note = std::make_shared<BookNoteItem>();
    note->ebookID_ = ebookID;
    note->authorPIN_ = authorPIN;
    return note;
}

// Leaves ebookID_ at 0. The id should be 1 or more, since copy() takes a smaller one to mean that
// there is no document.
std::shared_ptr<BookNoteItem> BookNoteItem::initWithDocumentID(qint64 documentID,
                                                               const QString& authorPIN) {
    auto note = std::make_shared<BookNoteItem>();
    note->documentID_ = documentID;
    note->authorPIN_ = authorPIN;
    return note;
}

// The id, the deletion flag and the remote time are read first, because they are what a deleted
// note still has to carry; the order matters for the early return.
std::shared_ptr<BookNoteItem> BookNoteItem::initWithDict(const QVariantMap& dict) {
    auto note = std::make_shared<BookNoteItem>();
    note->noteID_ = -1;
    note->noteServerID_ = ServerValue::toInt64(value(dict, kDictID));
    note->isDeletedAtRemote_ = ServerValue::toBool(value(dict, kDictDeleted));
    note->remoteUpdateDt_ = DateUtil::strptime(ServerValue::toText(value(dict, kDictUpdatedAt)));
    if (note->isDeletedAtRemote_) {
        // Place, texts and author keep their defaults here, and updateDt_ stays invalid instead of
        // getting the fallback used further down. Callers need to look at isDeletedAtRemote()
        // before they use the rest.
        return note;
    }
    note->ebookID_ = ServerValue::toInt32(value(dict, kDictBookID));
    note->documentID_ = ServerValue::toInt64(value(dict, kDictDocumentID));
    note->authorPIN_ = ServerValue::toText(value(dict, kDictUserName));
    note->authorID_ = ServerValue::toInt64(value(dict, kDictUserID));
    // Blanks at both ends are dropped on this path, so a server note made only of blanks ends up
    // with no content for isContentEmpty(). setNoteContent() keeps its text as given.
    note->noteContent_ = ServerValue::toText(value(dict, kDictContent)).trimmed();
    note->chapterID_ = ServerValue::toInt32(value(dict, kDictChapterID));
    note->chapterItemRef_ = ServerValue::toText(value(dict, kDictChapterItemRef));
    note->naviTitle_ = ServerValue::toText(value(dict, kDictChapterName));
    // Widened with its sign before it becomes unsigned. A -1 thus turns into 18446744073709551615,
    // which compare() places after the real paragraphs of the chapter.
    note->startParaIdx_ = quint64(qint64(ServerValue::toInt32(value(dict, kDictFromParaIndex))));
    note->startOffsetInPara_ = quint64(ServerValue::toInt64(value(dict, kDictFromOffset)));
    note->endParaIdx_ = quint64(ServerValue::toInt64(value(dict, kDictToParaIndex)));
    note->endOffsetInPara_ = quint64(ServerValue::toInt64(value(dict, kDictToOffset)));
    note->digest_ = ServerValue::toText(value(dict, kDictQuoteText));
    note->pdfPage_ = ServerValue::toInt64(value(dict, kDictPdfPage));
    // Single precision is also what the archive keeps, so archiving a server note loses nothing
    // more of its page point.
    note->xOffset_ = double(ServerValue::toFloat(value(dict, kDictPdfOffsetX)));
    note->yOffset_ = double(ServerValue::toFloat(value(dict, kDictPdfOffsetY)));
    // The server states privacy and the note states sharing, hence the negation: a private note
    // gets allowedToShare_ false.
    note->allowedToShare_ = !ServerValue::toBool(value(dict, kDictIsPrivate));
    const QDateTime written = DateUtil::strptime(ServerValue::toText(value(dict, kDictWrittenAt)));
    // An unreadable time becomes the start of 1970 in UTC, so a note that gets this far has a
    // valid updateDt_, and one without a usable time counts as very old. remoteUpdateDt_ has no
    // such fallback and can be invalid.
    note->updateDt_ = written.isValid() ? written : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return note;
}

// Needs to run before an archive holding notes is read. With call_once, concurrent callers
// register the class a single time, and a caller that comes second returns only after the
// registration is done.
void BookNoteItem::registerForArchiving() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::CodableRegistry::registerClass<BookNoteItem>(key(kArchiveClassName));
    });
}

QString BookNoteItem::className() const {
    return key(kArchiveClassName);
}

// Counterpart of the unarchiver constructor: a field added here needs the same key and width
// there. The deletion flags, remoteUpdateDt_, skinType_, isImported_, guid_ and
// isRecommendedByMySelf_ are not written, so they start fresh in a note that is read back.
void BookNoteItem::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeInt32(key(kCodeNoteID), noteID_);
    archiver.encodeInt64(key(kCodeServerID), noteServerID_);
    archiver.encodeInt64(key(kCodeEbookID), ebookID_);
    archiver.encodeInt64(key(kCodeDocumentID), documentID_);
    archiver.encodeString(key(kCodeAuthorPIN), authorPIN_);
    archiver.encodeInt64(key(kCodeAuthorID), authorID_);
    archiver.encodeInt64(key(kCodeChapterID), chapterID_);
    archiver.encodeString(key(kCodeChapterItemRef), chapterItemRef_);
    archiver.encodeString(key(kCodeNaviTitle), naviTitle_);
    archiver.encodeInt64(key(kCodeStartPara), qint64(startParaIdx_));
    archiver.encodeInt64(key(kCodeStartOffset), qint64(startOffsetInPara_));
    archiver.encodeInt64(key(kCodeEndPara), qint64(endParaIdx_));
    archiver.encodeInt64(key(kCodeEndOffset), qint64(endOffsetInPara_));
    archiver.encodeString(key(kCodeDigest), digest_);
    archiver.encodeString(key(kCodeNote), noteContent_);
    archiver.encodeDate(key(kCodeUpdateDt), updateDt_);
    archiver.encodeBool(key(kCodeAllowToShare), allowedToShare_);
    archiver.encodeInt64(key(kCodePdfPage), pdfPage_);
    // The archive keeps the page point in single precision.
    archiver.encodeDouble(key(kCodeXOffset), double(float(xOffset_)));
    archiver.encodeDouble(key(kCodeYOffset), double(float(yOffset_)));
}

// The choice of factory decides which id carries over. A note with documentID_ 7 and ebookID_ 30
// yields a copy with document 7 and book 0; with documentID_ 0 the book id 30 is taken. A new
// member has to be added to the list below by hand if copies are to keep it.
std::shared_ptr<BookNoteItem> BookNoteItem::copy() const {
    auto copy = documentID_ >= 1 ? initWithDocumentID(documentID_, authorPIN_)
                                 : initWithEbookID(ebookID_, authorPIN_);
    copy->noteID_ = noteID_;
    copy->noteServerID_ = noteServerID_;
    copy->noteContent_ = noteContent_;
    copy->chapterID_ = chapterID_;
    copy->chapterItemRef_ = chapterItemRef_;
    copy->naviTitle_ = naviTitle_;
    copy->startParaIdx_ = startParaIdx_;
    copy->startOffsetInPara_ = startOffsetInPara_;
    copy->endParaIdx_ = endParaIdx_;
    copy->endOffsetInPara_ = endOffsetInPara_;
    copy->digest_ = digest_;
    copy->updateDt_ = updateDt_;
    copy->allowedToShare_ = allowedToShare_;
    copy->isImported_ = isImported_;
    copy->skinType_ = skinType_;
    copy->pdfPage_ = pdfPage_;
    copy->xOffset_ = xOffset_;
    copy->yOffset_ = yOffset_;
    return copy;
}

// Null and empty text count alike here, whereas isEqual() tells them apart.
bool BookNoteItem::isContentEmpty() const {
    return noteContent_.isEmpty();
}

// A later key decides only when the earlier ones tie: in the same chapter, paragraphs 5 to 9
// against 5 to 7 tie on the start and give 1 on the end. A result of 0 means the same rank, not
// the same note, so it cannot stand in for isEqual().
int BookNoteItem::compare(const BookNoteItem& other) const {
    if (const int order = ordered(chapterID_, other.chapterID_)) {
        return order;
    }
    if (const int order = ordered(startParaIdx_, other.startParaIdx_)) {
        return order;
    }
    if (const int order = ordered(endParaIdx_, other.endParaIdx_)) {
        return order;
    }
    return ordered(endOffsetInPara_, other.endOffsetInPara_);
}

// The -1 test keeps two local notes that were never uploaded from matching on their shared default
// id. Qt's == treats a null and an empty string as equal, so the isNull() tests are what separates
// them. Digest, times, sharing flag and PDF point take no part, so a change in those alone leaves
// two notes equal.
bool BookNoteItem::isEqual(const BookNoteItem& other) const {
    // A missing text equals nothing, on either side: two notes without text never match, and
    // an empty text does not match a missing one.
    return noteServerID_ != -1 && noteServerID_ == other.noteServerID_ &&
           chapterID_ == other.chapterID_ && startParaIdx_ == other.startParaIdx_ &&
           startOffsetInPara_ == other.startOffsetInPara_ && endParaIdx_ == other.endParaIdx_ &&
           endOffsetInPara_ == other.endOffsetInPara_ && !noteContent_.isNull() &&
           !other.noteContent_.isNull() && noteContent_ == other.noteContent_;
}

// Works on its own copy, so noteContent_ stays as it is. Characters are replaced one for one and
// runs are not merged: a carriage return and line feed become two blanks, and the length stays the
// same.
QString BookNoteItem::plainNoteContent() const {
    QString plain = noteContent_;
    for (QChar& c : plain) {
        if (c.isSpace()) {
            c = u' ';
        }
    }
    return plain;
}

// The first form that fits wins: the item ref, then the chapter number when there is no PDF page,
// then the page. A note with both an item ref and a page is printed by its item ref.
QString BookNoteItem::description() const {
    const QString time = updateDt_.toString(Qt::ISODate);
    if (!chapterItemRef_.isEmpty()) {
        // Text and time go in last and in one call. The two-string arg() fills both places in a
        // single pass, so a "%8" typed into the note stays text and is not replaced by the time.
        return QString::fromLatin1(kDescriptionWithItemRef)
            .arg(authorPIN_, chapterItemRef_)
            .arg(startParaIdx_)
            .arg(startOffsetInPara_)
            .arg(endParaIdx_)
            .arg(endOffsetInPara_)
            .arg(noteContent_, time);
    }
    if (pdfPage_ <= 0) {
        return QString::fromLatin1(kDescriptionWithChapter)
            .arg(chapterID_)
            .arg(startParaIdx_)
            .arg(startOffsetInPara_)
            .arg(endParaIdx_)
            .arg(endOffsetInPara_)
            .arg(noteContent_, time);
    }
    // Carries neither text nor time. Page 3 at (0.5, 12) reads "BookNoteItem page:3
    // (0.500000,12.000000)".
    return QString::fromLatin1(kDescriptionOfPage)
        .arg(key(kArchiveClassName))
        .arg(pdfPage_)
        .arg(xOffset_, 0, 'f', 6)
        .arg(yOffset_, 0, 'f', 6);
}

// The answer depends on who is logged in at the time of the call, so the same note can change its
// key after a switch of user. Another reader's note whose authorID_ was not set answers "0".
QString BookNoteItem::authorUID() const {
    if (authorPIN_ == UserPinProvider::current()) {
        return authorPIN_;
    }
    return QString::number(authorID_);
}
