// The chapter table of a book entity (stored once, read back at every opening, with the
// paragraph counts), and the lookups of its unpacked state that the EPUB engine and the PDF
// reader make: cover image path, style sheet list and PDF crop rectangle. The pagination
// operations of the same cache come with the chapter model.

#include "src/data/ChapterRecord.h"
#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

#include <QtCore/QRegularExpression>

namespace {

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
// Length and offset are not computed yet; the text form is what the rows have always held.
constexpr char kNotComputed[] = "-1";

// A document's rows are found by its local id, the magnitude of the entity id.
QVariantList entityKey(qint64 entityID) {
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
    static const QRegularExpression number(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    auto matches = number.globalMatch(text);
    while (count < 4 && matches.hasNext()) {
        values[count++] = matches.next().captured().toDouble();
    }
    return {values[0], values[1], values[2], values[3]};
}

// A spine path the chapter table must not hand out: the package's files are relative to it.
bool isAbsolute(const QString& path) {
    return path.startsWith(u'/') || path.startsWith(u'~');
}

} // namespace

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
        for (const ChapterRecord& chapter : chapters) {
            db.beginTransaction();
            if (ok) {
                ok = isDocument
                         ? db.executeUpdate(kInsertChapterOfDocument,
                                            {entityID, key, chapter.chapterIndex, chapter.itemRef,
                                             chapter.spinePath, notComputed, notComputed})
                         : db.executeUpdate(kInsertChapterOfBook,
                                            {entityID, chapter.chapterIndex, chapter.itemRef,
                                             chapter.spinePath, notComputed, notComputed});
            }
            db.commit();
        }
    });
    return ok;
}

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
        rows.close();
        if (broken) {
            db.beginTransaction();
            db.executeUpdate(isDocument ? kDeleteChaptersOfDocument : kDeleteChaptersOfBook, {key});
            db.commit();
        }
    });
    return chapters;
}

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

QRectF RXDBManager::pdfCropRect(qint64 entityID) {
    QString text;
    inDatabase([&](KQDatabase& db) {
        text = db.stringForQuery(entityID < 0 ? kCropOfDocument : kCropOfBook, entityKey(entityID));
    });
    return rectFromString(text);
}

bool RXDBManager::savePDFCropRect(const QRectF& rect, qint64 entityID) {
    bool ok = false;
    inDatabase([&](KQDatabase& db) {
        db.beginTransaction();
        ok = db.executeUpdate(entityID < 0 ? kSaveCropOfDocument : kSaveCropOfBook,
                              {stringFromRect(rect), entityKey(entityID).front()});
        ok = db.commit() && ok;
    });
    return ok;
}
