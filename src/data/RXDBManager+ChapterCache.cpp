// Lookups of a book entity's unpacked state that the EPUB engine and the PDF reader make:
// cover image path, style sheet list and PDF crop rectangle. The chapter table and the
// pagination operations of the same cache join them with the chapter model.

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

} // namespace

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
