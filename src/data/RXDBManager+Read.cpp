// Reading positions (table ebookprogress): saving with the shelf's access time, reading back,
// the fraction read and the note-sharing choice.

#include "src/data/EBookReadProgress.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"

namespace {

// The pin in this and the later WHERE clauses keeps each user's positions apart, so two users of
// one book have separate rows.
const QString kCountBookRows =
    QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE book_id=? AND user_pin=?");
const QString kCountDocumentRows =
    QStringLiteral("SELECT COUNT(*) FROM ebookprogress WHERE document_id=? AND user_pin=?");
const QString kCountShelfEntries =
    QStringLiteral("SELECT COUNT(*) FROM bookshelf WHERE item_type=? AND item_id=? AND user_pin=?");
// Moves this user's rows for all documents whose opf_md5 matches, not just the one being read, so
// copies of a file share one position. The placeholders follow epubPlace, pdfPlace, then md5 and
// pin; a column added here must be added to those lists in the same place.
const QString kUpdateCopies = QStringLiteral(
    "UPDATE ebookprogress SET total_percent=?, chapter_idx=?, chapter_itemref=?,para_idx=?,"
    "offset_in_para=?,pdf_page=?, pdf_zoom = ? ,pdf_x_percent = ? , pdf_y_percent = ? , "
    "update_time=? WHERE document_id IN (SELECT id FROM document WHERE document.opf_md5 = ?) "
    "AND user_pin=?");
// Both ids must match. A document's row carries book_id 0 and a book's row document_id 0, just as
// kInsertRow is given them.
const QString kUpdateRow = QStringLiteral(
    "UPDATE ebookprogress SET total_percent=?, chapter_idx=?, chapter_itemref=?, para_idx=?, "
    "offset_in_para=?,pdf_page = ? , pdf_zoom = ? , pdf_x_percent = ? , pdf_y_percent = ? , "
    "update_time= ? WHERE book_id = ? AND document_id=? AND user_pin=?");
// Here update_time comes before pdf_page, the reverse of kInsertRow, so the caller binds these two
// by hand. Zoom and offsets in the matched rows stay as they were.
const QString kUpdateCopiesWithoutRow = QStringLiteral(
    "UPDATE ebookprogress SET total_percent=?, chapter_idx=?, chapter_itemref=?,para_idx=?,"
    "offset_in_para=?,update_time=?,pdf_page=? WHERE document_id IN (SELECT id FROM document "
    "WHERE document.opf_md5 = ?) AND user_pin=?");
const QString kInsertRow = QStringLiteral(
    "INSERT INTO ebookprogress (book_id,document_id,total_percent,chapter_idx,chapter_itemref,"
    "para_idx,offset_in_para,pdf_page,update_time,user_pin) values (?,?,?,?,?,?,?,?,?,?)");
const QString kStampShelf = QStringLiteral(
    "UPDATE bookshelf SET access_time=? WHERE item_type=? AND item_id=? AND user_pin=?");

const QString kSelectBookPosition =
    QStringLiteral("SELECT * FROM ebookprogress WHERE book_id=? AND user_pin=?");
// The pin is bound first here, unlike in kSelectBookPosition, so the argument lists of the two
// can't be swapped.
const QString kSelectDocumentPosition =
    QStringLiteral("SELECT * FROM ebookprogress WHERE user_pin=? AND document_id=?");
const QString kBookPercent =
    QStringLiteral("SELECT total_percent FROM ebookprogress WHERE book_id=? AND user_pin=?");
const QString kDocumentPercent =
    QStringLiteral("SELECT total_percent FROM ebookprogress WHERE document_id=? AND user_pin=?");
const QString kBookPrivate =
    QStringLiteral("SELECT is_private FROM ebookprogress WHERE book_id=? AND user_pin=?");
const QString kDocumentPrivate =
    QStringLiteral("SELECT is_private FROM ebookprogress WHERE document_id=? AND user_pin=?");
const QString kSaveBookPrivate =
    QStringLiteral("UPDATE ebookprogress SET is_private=? WHERE book_id=? AND user_pin=?");
const QString kSaveDocumentPrivate =
    QStringLiteral("UPDATE ebookprogress SET is_private=? WHERE document_id=? AND user_pin=?");

// Stored in bookshelf.item_type. An item_id alone is ambiguous, since a store book and a document
// may have the same number.
constexpr qint64 kShelfStoreBook = 0;
constexpr qint64 kShelfDocument = 1;
// Neither choice is 0, so the 0 that readPrivateSettingWithEbookID gives for entity 0 can't be
// mistaken for a choice.
constexpr qint64 kPrivateNotes = 1;
constexpr qint64 kSharedNotes = 2;

} // namespace

// Updates the position if the user has a row for the item and inserts one if not, then stamps the
// shelf entry, all in one transaction. Returns true only once the commit has succeeded.
bool RXDBManager::saveReadProgressToDatabase(const EBookReadProgress& progress) {
    const bool isDocument = progress.ebookID() == 0;
    // The book id wins when both are set. With ebookID 0 and documentID 12 the item is document
    // 12; with ebookID 7 it is book 7, whatever documentID holds.
    const qint64 itemID = isDocument ? progress.documentID() : progress.ebookID();
    // A position without a book or document names nothing (and would match other rows).
    if (itemID <= 0) {
        return false;
    }
    const qint64 itemType = isDocument ? kShelfDocument : kShelfStoreBook;
    // Only documents have copies to keep in step; for a book the empty string selects the
    // single-row statements below.
    const QString md5 = isDocument ? progress.docOPFMD5() : QString();
    const QString pin = progress.userPin();
    const QVariant percent = double(progress.percentInBook());
    const QVariantList epubPlace{percent, progress.chapterIdx(), progress.chapterItemRef(),
                                 progress.paraIdx(), progress.offsetInPara()};
    // Ends with the update time because both kUpdateCopies and kUpdateRow set update_time last,
    // straight after the PDF fields.
    const QVariantList pdfPlace{progress.pdfPage(), progress.pdfZoom(), progress.pdfOffset().x(),
                                progress.pdfOffset().y(), progress.updateTime()};
    // The unused id is written as 0: document 12 gives {0, 12}, book 7 gives {7, 0}.
    const QVariantList ids{isDocument ? 0 : progress.ebookID(),
                           isDocument ? progress.documentID() : 0};
    // Two ids, five place values and three closing values fill the ten placeholders of kInsertRow
    // in column order.
    const QVariantList insertArguments =
        ids + epubPlace + QVariantList{progress.pdfPage(), progress.updateTime(), pin};

    // Stays false unless the block runs and its writes succeed.
    bool saved = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        const bool hasRow =
            db.longForQuery(isDocument ? kCountDocumentRows : kCountBookRows, {itemID, pin}) > 0;
        const bool onShelf = db.longForQuery(kCountShelfEntries, {itemType, itemID, pin}) > 0;
        if (hasRow) {
            saved = md5.isEmpty() ? db.executeUpdate(kUpdateRow,
                                                     epubPlace + pdfPlace + ids + QVariantList{pin})
                                  : db.executeUpdate(kUpdateCopies,
                                                     epubPlace + pdfPlace + QVariantList{md5, pin});
        } else if (md5.isEmpty()) {
            saved = db.executeUpdate(kInsertRow, insertArguments);
        } else {
            // The copies with rows move; this copy gets its row too, so that its own
            // position is not lost.
            saved = db.executeUpdate(kUpdateCopiesWithoutRow,
                                     epubPlace + QVariantList{progress.updateTime(),
                                                              progress.pdfPage(), md5, pin}) &&
                    db.executeUpdate(kInsertRow, insertArguments);
        }
        // The result of the stamp isn't checked: a position is still committed when its shelf time
        // could not be written.
        if (saved && onShelf) {
            db.executeUpdate(kStampShelf, {progress.updateTime(), itemType, itemID, pin});
        }
        if (saved) {
            saved = db.commit();
        } else {
            // Also undoes the update of the copies when the insert after it fails, so they don't
            // move without this document's row.
            db.rollback();
        }
    });
    return saved;
}

// The sign of entityID picks the table column: 7 means book 7, -12 means document 12, and 0 means
// neither. The other methods below that take an entityID read it the same way.
std::shared_ptr<EBookReadProgress> RXDBManager::progressInfoWithEbookID(qint64 entityID,
                                                                        const QString& userPin) {
    std::shared_ptr<EBookReadProgress> progress;
    inDatabase([&](KQDatabase& db) { progress = storedProgress(db, entityID, userPin); });
    return progress;
}

// Takes the open database instead of calling inDatabase itself, so code already inside such a
// block can use it. Null means that entityID was 0 or no row gave a position.
std::shared_ptr<EBookReadProgress> RXDBManager::storedProgress(KQDatabase& db, qint64 entityID,
                                                               const QString& userPin) {
    if (entityID == 0) {
        return nullptr;
    }
    KQResultSet rows = entityID > 0
                           ? db.executeQuery(kSelectBookPosition, {entityID, userPin})
                           : db.executeQuery(kSelectDocumentPosition, {userPin, -entityID});
    const auto positions = parseReadProgressEntity(rows);
    // If several rows match, the last one read is used; the queries set no order.
    return positions.empty() ? nullptr : positions.back();
}

std::vector<std::shared_ptr<EBookReadProgress>>
RXDBManager::parseReadProgressEntity(KQResultSet& rows) {
    std::vector<std::shared_ptr<EBookReadProgress>> positions;
    while (rows.next()) {
        // A row that yields no object is skipped, so the list may be shorter than the result set
        // and never holds null.
        if (auto progress = EBookReadProgress::initWithKQResultSet(rows)) {
            positions.push_back(std::move(progress));
        }
    }
    // The caller's result set is used up and closed on return.
    rows.close();
    return positions;
}

// Unlike its neighbours, this takes no pin and answers for the current user. Entity 0 gives 0
// without touching the database.
double RXDBManager::totalPercentInBook(qint64 entityID) {
    double percent = 0;
    if (entityID == 0) {
        return percent;
    }
    const QString pin = UserPinProvider::current();
    inDatabase([&](KQDatabase& db) {
        percent = entityID > 0 ? db.doubleForQuery(kBookPercent, {entityID, pin})
                               : db.doubleForQuery(kDocumentPercent, {-entityID, pin});
    });
    return percent;
}

// Returns the stored number, to be compared with kPrivateNotes and kSharedNotes; it is not a
// yes/no value.
qint64 RXDBManager::readPrivateSettingWithEbookID(qint64 entityID, const QString& userPin) {
    qint64 setting = 0;
    if (entityID == 0) {
        return setting;
    }
    inDatabase([&](KQDatabase& db) {
        setting = entityID > 0 ? db.longForQuery(kBookPrivate, {entityID, userPin})
                               : db.longForQuery(kDocumentPrivate, {-entityID, userPin});
    });
    return setting;
}

// Changes an existing position row only; an UPDATE adds none, so the choice needs a row that
// saveReadProgressToDatabase has already inserted.
bool RXDBManager::saveReadPrivateOption(bool isPrivate, qint64 entityID, const QString& userPin) {
    bool saved = false;
    if (entityID == 0) {
        return saved;
    }
    const qint64 value = isPrivate ? kPrivateNotes : kSharedNotes;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        saved = entityID > 0 ? db.executeUpdate(kSaveBookPrivate, {value, entityID, userPin})
                             : db.executeUpdate(kSaveDocumentPrivate, {value, -entityID, userPin});
        db.commit();
    });
    return saved;
}
