// The chapter table of a book entity (stored once, read back at every opening, with the
// paragraph counts), the stored paginations per chapter and reading style, and the lookups
// of its unpacked state that the EPUB engine and the PDF reader make: cover image path,
// style sheet list and PDF crop rectangle.

#include "src/data/ChapterRecord.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QRegularExpression>

namespace {

// Answers lookups with short SQL statements keyed by a signed entity id: a negative id is a
// document, a positive one a store book. The tables eelocal and chapterinfo are searched by
// book_id or document_id according to that sign, hence the pairs of statements, while pagesinfo
// keeps the signed id in book_id and needs one statement for both. Chapters are written once, in a
// single transaction, and must be stored before their paragraph counts. Paginations are queued for
// a later write, and reading one back also sums the pages stored for the chapters before it.
const QString kCoverOfBook = QStringLiteral(
    "SELECT cover_img_path FROM eelocal WHERE book_id=? AND cover_img_path IS NOT NULL");
const QString kCoverOfDocument = QStringLiteral(
    "SELECT cover_img_path FROM eelocal WHERE document_id=? AND cover_img_path IS NOT NULL");
const QString kCSSOfBook =
    QStringLiteral("SELECT css_path FROM eelocal WHERE book_id=? AND css_path IS NOT NULL");
const QString kCSSOfDocument =
    QStringLiteral("SELECT css_path FROM eelocal WHERE document_id=? AND css_path IS NOT NULL");
const QString kCropOfBook = QStringLiteral("SELECT pdf_crop FROM eelocal WHERE book_id = ?");
const QString kCropOfDocument =
    QStringLiteral("SELECT pdf_crop FROM eelocal WHERE document_id = ?");
const QString kSaveCropOfBook = QStringLiteral("UPDATE eelocal SET pdf_crop= ?  WHERE book_id=?");
const QString kSaveCropOfDocument =
    QStringLiteral("UPDATE eelocal SET pdf_crop= ?  WHERE document_id=?");

const QString kCountChaptersOfBook =
    QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE book_id=? ORDER BY playorder");
const QString kCountChaptersOfDocument =
    QStringLiteral("SELECT COUNT(*) FROM chapterinfo WHERE document_id=? ORDER BY playorder");
const QString kInsertChapterOfBook =
    QStringLiteral("INSERT INTO chapterinfo (book_id,playorder,itemref,spine_path,length,"
                   "offset_in_book) values (?,?,?,?,?,?)");
const QString kInsertChapterOfDocument =
    QStringLiteral("INSERT INTO chapterinfo (book_id,document_id,playorder,itemref,spine_path,"
                   "length,offset_in_book) values (?,?,?,?,?,?,?)");
const QString kChaptersOfBook =
    QStringLiteral("SELECT * FROM chapterinfo WHERE book_id=? ORDER BY playorder");
const QString kChaptersOfDocument =
    QStringLiteral("SELECT * FROM chapterinfo WHERE document_id=? ORDER BY playorder");
const QString kDeleteChaptersOfBook = QStringLiteral("DELETE FROM chapterinfo WHERE book_id=?");
const QString kDeleteChaptersOfDocument =
    QStringLiteral("DELETE FROM chapterinfo WHERE document_id=?");
const QString kSaveParasCountOfBook =
    QStringLiteral("UPDATE chapterinfo SET paras_count = ? WHERE book_id = ? AND itemref = ?");
const QString kSaveParasCountOfDocument =
    QStringLiteral("UPDATE chapterinfo SET paras_count = ? WHERE document_id = ? AND itemref = ?");
const QString kParasCountOfBook =
    QStringLiteral("SELECT paras_count FROM chapterinfo WHERE book_id = ? AND itemref = ?");
const QString kParasCountOfDocument =
    QStringLiteral("SELECT paras_count FROM chapterinfo WHERE document_id = ? AND itemref = ?");
const QString kCountPagesInfo = QStringLiteral(
    "SELECT COUNT(*) FROM pagesinfo WHERE book_id=? AND chapter_itemref=? AND read_style=?");
const QString kInsertPagesInfo =
    QStringLiteral("INSERT INTO pagesinfo (book_id,document_id,chapter_itemref,chapter_order,"
                   "read_style,pages_total,pages_info,anchors_info) values (?,?,?,?,?,?,?,?)");
const QString kPagesInfoRow =
    QStringLiteral("SELECT pages_info, anchors_info, chapter_order FROM pagesinfo WHERE book_id=? "
                   "AND chapter_itemref=? AND read_style=?");
const QString kPagesBeforeChapter =
    QStringLiteral("SELECT SUM(pages_total) FROM pagesinfo WHERE book_id=? AND read_style=? AND "
                   "chapter_order<?");
const QString kStoredPageCounts =
    QStringLiteral("SELECT chapter_itemref, pages_total FROM pagesinfo WHERE book_id=? AND "
                   "read_style=? AND pages_info IS NOT NULL");
const QString kEmptyPaginations = QStringLiteral(
    "SELECT COUNT(*) FROM pagesinfo WHERE book_id=? AND read_style=? AND pages_total=0");
const QString kPagesOfBook =
    QStringLiteral("SELECT SUM(pages_total) FROM pagesinfo WHERE book_id=? AND read_style=?");
const QString kPaginatedChapters = QStringLiteral(
    "SELECT count(DISTINCT chapter_itemref) From pagesinfo WHERE book_id=? AND read_style=?");

// Length and offset are not computed yet; the text form is what the rows have always held.
constexpr char kNotComputed[] = "-1";

// A document's rows are found by its local id, the magnitude of the entity id.
QVariantList entityKey(qint64 entityID) {
    // Gives a list of one value, usable as the whole argument list of a lookup; statements with
    // more placeholders take front(). Entity -7 and entity 7 both give 7, so the caller must
    // choose the statement by the sign.
    return {entityID < 0 ? -entityID : entityID};
}

// "{{x, y}, {width, height}}", the platform's text form of a rectangle.
QString stringFromRect(const QRectF& rect) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Reads the numbers of the text form in order; missing ones are 0, so text that is not a
// rectangle gives the zero rectangle.
QRectF rectFromString(const QString& text) {
    // Accepts a sign, a bare leading point and an exponent, because QString::arg may write a very
    // small value as 1e-05. Without the exponent part that would be read as two numbers, 1 and
    // -05, and shift the ones after it.
    static const QRegularExpression number(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    auto matches = number.globalMatch(text);
    // Only the first four numbers count: "{{10, 20}, {300, 400}}" gives x 10, y 20, width 300 and
    // height 400, while "{{10, 20}}" leaves width and height at 0.
    while (count < 4 && matches.hasNext()) {
        values[count++] = matches.next().captured().toDouble();
    }
    return {values[0], values[1], values[2], values[3]};
}

// A spine path the chapter table must not hand out: the package's files are relative to it.
bool isAbsolute(const QString& path) {
    return path.startsWith(u'/') || path.startsWith(u'~');
}

// The page ranges as a keyed archive of [location, length] pairs.
QByteArray archivedRanges(const ChapterPagesInfo::PageRanges& ranges) {
    QVariantList list;
    list.reserve(qsizetype(ranges.size()));
    for (const platform::TextRange& range : ranges) {
        // The pair has to be wrapped in a QVariant: append has an overload that takes a whole list
        // and would add its elements one by one. Ranges (0, 500) and (500, 480) must give [[0,
        // 500], [500, 480]], not [0, 500, 500, 480], which unarchivedRanges rejects.
        list.append(QVariant(QVariantList{qint64(range.location), qint64(range.length)}));
    }
    return platform::KeyedArchiver::archivedDataWithRootObject(QVariant(list));
}

// Nothing when the blob is not an archive of such pairs.
std::optional<ChapterPagesInfo::PageRanges> unarchivedRanges(const QByteArray& data) {
    platform::StorageError error;
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithData(data, &error);
    // The type of the root decides, whatever is reported in error. An empty list passes and yields
    // an empty set of ranges, which differs from nullopt.
    if (root.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    ChapterPagesInfo::PageRanges ranges;
    for (const QVariant& entry : root.toList()) {
        // An entry that is no list converts to an empty one, so the size check refuses it too, and
        // one bad entry discards all the ranges.
        const QVariantList pair = entry.toList();
        if (pair.size() != 2) {
            return std::nullopt;
        }
        ranges.push_back({pair.at(0).toLongLong(), pair.at(1).toLongLong()});
    }
    return ranges;
}

QVariantMap unarchivedAnchors(const QByteArray& data) {
    if (data.isEmpty()) {
        return {};
    }
    return platform::KeyedUnarchiver::unarchiveObjectWithData(data).toMap();
}

} // namespace

// Returns true when the list was stored and also when rows of the entity were there already, in
// which case the given list is ignored. False means no database queue, entity 0, or a failed
// statement, after which the rollback leaves no row and a later call can try again.
bool RXDBManager::saveChaptersToDatabase(qint64 entityID,
                                         const std::vector<ChapterRecord>& chapters) {
    if (!dbQueue_ || entityID == 0) {
        return false;
    }
    const bool isDocument = entityID < 0;
    const qint64 key = isDocument ? -entityID : entityID;
    const QString notComputed = QString::fromLatin1(kNotComputed);
    bool ok = true;
    inDatabase([&](KQDatabase& db) {
        if (db.longForQuery(isDocument ? kCountChaptersOfDocument : kCountChaptersOfBook, {key}) >
            0) {
            return;
        }
        // One transaction for the whole list: a half-written list would never be rewritten,
        // since nothing is stored while any row of the entity exists.
        ok = db.beginTransaction();
        for (const ChapterRecord& chapter : chapters) {
            if (!ok) {
                break;
            }
            ok = isDocument
                     ? db.executeUpdate(kInsertChapterOfDocument,
                                        {entityID, key, chapter.chapterIndex, chapter.itemRef,
                                         chapter.spinePath, notComputed, notComputed})
                     : db.executeUpdate(kInsertChapterOfBook,
                                        {entityID, chapter.chapterIndex, chapter.itemRef,
                                         chapter.spinePath, notComputed, notComputed});
        }
        if (ok) {
            ok = db.commit();
        }
        if (!ok && db.inTransaction()) {
            db.rollback();
        }
    });
    return ok;
}

// Gives the chapters in playorder, without rows whose spine path is absolute. A row without an
// itemref marks the stored table as unusable: reading stops and every row of the entity is
// deleted, so that saveChaptersToDatabase, which writes only when it finds none, can store the
// list again.
std::vector<ChapterRecord> RXDBManager::chaptersWithEbookEntityID(qint64 entityID) {
    std::vector<ChapterRecord> chapters;
    if (entityID == 0) {
        return chapters;
    }
    const bool isDocument = entityID < 0;
    const qint64 key = isDocument ? -entityID : entityID;
    inDatabase([&](KQDatabase& db) {
        bool broken = false;
        KQResultSet rows =
            db.executeQuery(isDocument ? kChaptersOfDocument : kChaptersOfBook, {key});
        while (rows.next()) {
            if (rows.columnIsNull("itemref")) {
                broken = true;
                break;
            }
            ChapterRecord chapter;
            chapter.spinePath = rows.stringForColumn("spine_path");
            if (isAbsolute(chapter.spinePath)) {
                continue;
            }
            chapter.dbID = rows.longLongIntForColumn("id");
            chapter.chapterIndex = rows.longLongIntForColumn("playorder");
            chapter.itemRef = rows.stringForColumn("itemref");
            chapter.parasCount = rows.longLongIntForColumn("paras_count");
            chapter.offsetInBook = rows.intForColumn("offset_in_book");
            chapter.length = rows.intForColumn("length");
            chapters.push_back(std::move(chapter));
        }
        // The delete waits until the loop is over and the result set closed, so this read of
        // chapterinfo is not open while its rows are removed.
        rows.close();
        if (broken) {
            db.beginTransaction();
            db.executeUpdate(isDocument ? kDeleteChaptersOfDocument : kDeleteChaptersOfBook, {key});
            db.commit();
        }
    });
    return chapters;
}

// Matches the row by entity and itemref. An UPDATE adds no row, so saveChaptersToDatabase must
// have stored the chapter first for the count to be kept.
bool RXDBManager::saveChapterParasCountToDatabase(const ChapterRecord& chapter, qint64 entityID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        ok = db.executeUpdate(entityID < 0 ? kSaveParasCountOfDocument : kSaveParasCountOfBook,
                              {chapter.parasCount, entityKey(entityID).front(), chapter.itemRef});
    });
    return ok;
}

qint64 RXDBManager::savedChapterParasCount(const ChapterRecord& chapter, qint64 entityID) {
    qint64 count = 0;
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(entityID < 0 ? kParasCountOfDocument : kParasCountOfBook,
                                {entityKey(entityID).front(), chapter.itemRef});
    });
    return count;
}

QString RXDBManager::ebookEntityCoverImgPath(qint64 entityID) {
    QString path;
    inDatabase([&](KQDatabase& db) {
        path =
            db.stringForQuery(entityID < 0 ? kCoverOfDocument : kCoverOfBook, entityKey(entityID));
    });
    return path;
}

QString RXDBManager::ebookEntityCSSLocalPath(qint64 entityID) {
    QString paths;
    inDatabase([&](KQDatabase& db) {
        paths = db.stringForQuery(entityID < 0 ? kCSSOfDocument : kCSSOfBook, entityKey(entityID));
    });
    return paths;
}

// Text without a number, the empty text included, comes back as the zero rectangle, so a caller
// cannot tell it from a stored zero rectangle.
QRectF RXDBManager::pdfCropRect(qint64 entityID) {
    QString text;
    inDatabase([&](KQDatabase& db) {
        text = db.stringForQuery(entityID < 0 ? kCropOfDocument : kCropOfBook, entityKey(entityID));
    });
    return rectFromString(text);
}

// Updates the entity's eelocal row and creates none, so a crop is kept only when that row exists
// already.
bool RXDBManager::savePDFCropRect(const QRectF& rect, qint64 entityID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(entityID < 0 ? kSaveCropOfDocument : kSaveCropOfBook,
                              {stringFromRect(rect), entityKey(entityID).front()});
        // The commit stands on the left so that it runs even when the update failed; with the
        // operands swapped, a failed update would leave the transaction open.
        ok = db.commit() && ok;
    });
    return ok;
}

// Stores a pagination at most once per entity, chapter and style. True means that a row exists or
// that the write has been queued; the insert itself happens later and its outcome is not reported.
// Without a pagination the call only asks whether one is stored for style 0.
bool RXDBManager::saveChapterInfoToDatabase(const Chapter& chapter,
                                            const std::shared_ptr<ChapterPagesInfo>& pagesinfo) {
    if (!dbQueue_) {
        return false;
    }
    const qint64 entityID = chapter.ebookEntityID();
    const qint64 type = pagesinfo ? pagesinfo->type() : 0;
    // A pagination without its text in memory is checked first, so that a stored one does not
    // build the text for its anchors; one that holds its text goes to the queue once.
    if (!pagesinfo || !pagesinfo->heldAttriStr()) {
        bool stored = false;
        inDatabase([&](KQDatabase& db) {
            stored = db.longForQuery(kCountPagesInfo, {entityID, chapter.itemRef(), type}) > 0;
        });
        if (stored) {
            return true;
        }
        if (!pagesinfo) {
            return false;
        }
    }
    // The anchor table is taken here, where the text may have to be built for it; archiving
    // and the row wait for the queue's next gathered write, off the pagination's path.
    pagesinfo->generate_anchorPositionsDict();
    // Everything is captured by value, as chapter and pagesinfo may be gone or changed when the
    // write runs. The check is made again in there because another save of the same chapter can
    // reach the queue in between.
    dbQueue_->inDatabaseLater(
        [entityID, type, itemRef = chapter.itemRef(), order = chapter.chapterIndex(),
         pageCount = qint64(pagesinfo->pageCount()), ranges = pagesinfo->pagesRanges(),
         anchors = pagesinfo->anchorPositionsDict().value_or(QVariantMap())](KQDatabase& db) {
            // Once per chapter and style: the first pagination given stays.
            if (db.longForQuery(kCountPagesInfo, {entityID, itemRef, type}) > 0) {
                return;
            }
            // document_id is the magnitude for a document and 0 for a book: entity -7 stores
            // book_id -7 and document_id 7. The lookups here use book_id, while the deletion of a
            // document removes its paginations by document_id.
            db.executeUpdate(
                kInsertPagesInfo,
                {entityID, entityID < 0 ? -entityID : qint64(0), itemRef, order, type, pageCount,
                 archivedRanges(ranges),
                 platform::KeyedArchiver::archivedDataWithRootObject(QVariant(anchors))});
        });
    return true;
}

// Rebuilds a pagination from its row, or returns null when there is no row or its pages_info is
// NULL. The chapter's page offset in the book is not stored but summed at every call, so it grows
// as earlier chapters get their paginations.
std::shared_ptr<ChapterPagesInfo> RXDBManager::pagesInfoOfChapterInStyle(const Chapter& chapter,
                                                                         qint64 type) {
    if (!dbQueue_) {
        return nullptr;
    }
    const QVariantList key{chapter.ebookEntityID(), chapter.itemRef(), type};
    std::optional<QByteArray> ranges;
    QByteArray anchors;
    qint64 order = 0;
    qint64 pagesBefore = 0;
    inDatabase([&](KQDatabase& db) {
        // The row's ranges, anchors and order in one query.
        KQResultSet rows = db.executeQuery(kPagesInfoRow, key);
        if (rows.next() && !rows.columnIndexIsNull(0)) {
            ranges = rows.dataForColumnIndex(0);
            anchors = rows.columnIndexIsNull(1) ? QByteArray() : rows.dataForColumnIndex(1);
            order = rows.longLongIntForColumnIndex(2);
        }
        rows.close();
        if (!ranges) {
            return;
        }
        // Chapters of order 0 and 1 with 10 and 12 pages put order 2 at offset 22. An earlier
        // chapter not yet stored in this style adds nothing.
        pagesBefore = db.longForQuery(kPagesBeforeChapter, {chapter.ebookEntityID(), type, order});
    });
    if (!ranges) {
        return nullptr;
    }
    auto pagesInfo = ChapterPagesInfo::initWithType(type);
    // Unreadable ranges are handed on as nullopt and the object is still returned, so a caller has
    // to look at the ranges and not just at the pointer.
    pagesInfo->setPageRanges(unarchivedRanges(*ranges));
    pagesInfo->setAnchorPositionsDict(unarchivedAnchors(anchors));
    pagesInfo->resetPageOffsetInBook(pagesBefore);
    return pagesInfo;
}

QHash<QString, qint64> RXDBManager::storedPageCountsInStyle(qint64 entityID, qint64 type) {
    QHash<QString, qint64> counts;
    inDatabase([&](KQDatabase& db) {
        KQResultSet rows = db.executeQuery(kStoredPageCounts, {entityID, type});
        while (rows.next()) {
            counts.insert(rows.stringForColumnIndex(0), rows.longLongIntForColumnIndex(1));
        }
    });
    return counts;
}

// Gives -1 without a queue or when a stored chapter has 0 pages. Counts of 10, 0 and 8 give -1,
// and counts of 10, 12 and 8 give 30. Chapters not stored yet do not show in the result;
// cachedPagesInfoCount tells how many are stored.
qint32 RXDBManager::pageTotalCountWithEbookEntityID(qint64 entityID, qint64 type) {
    if (!dbQueue_) {
        return -1;
    }
    qint32 total = 0;
    inDatabase([&](KQDatabase& db) {
        total = db.longForQuery(kEmptyPaginations, {entityID, type}) > 0
                    ? -1
                    : db.intForQuery(kPagesOfBook, {entityID, type});
    });
    return total;
}

// Sums the same rows without the check for empty chapters, so counts of 10, 0 and 8 give 18 where
// pageTotalCountWithEbookEntityID gives -1.
qint64 RXDBManager::totalPageWithEntityID(qint64 entityID, qint64 type) {
    qint64 total = 0;
    inDatabase([&](KQDatabase& db) { total = db.longForQuery(kPagesOfBook, {entityID, type}); });
    return total;
}

qint64 RXDBManager::cachedPagesInfoCount(qint64 entityID, qint64 type) {
    qint64 count = 0;
    inDatabase([&](KQDatabase& db) {
        count = db.longForQuery(kPaginatedChapters, {entityID, type});
    });
    return count;
}
