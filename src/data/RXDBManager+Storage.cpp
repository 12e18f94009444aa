// Where the library keeps its private files and caches, and the deletion of a book entity's
// chapter caches.

#include "src/data/KQDatabase.h"
#include "src/data/RXDBManager.h"

#include "platform/core/Paths.h"

#include <QtCore/QFileInfo>

QString RXDBManager::getPrivateDocumentFilePath(const QString& name) {
    const QString folder = platform::Paths::privateDocuments();
    if (!QFileInfo::exists(folder)) {
        platform::Paths::ensureDirectory(folder);
        addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(folder));
    }
    return platform::Paths::safeJoinRelative(folder, name).value_or(QString());
}

QString RXDBManager::getCacheFilePath(const QString& name) {
    return platform::Paths::safeJoinRelative(platform::Paths::caches(), name).value_or(QString());
}

bool RXDBManager::addSkipBackupAttributeToItemAtURL(const QUrl&) {
    // Nothing backs the device up here, so there is nothing to exclude from.
    return true;
}

void RXDBManager::deleteAllChaptersInfoWithEbookEntityID(qint64 entityID) {
    if (entityID == 0) {
        return;
    }
    inDatabase([entityID](KQDatabase& db) {
        db.executeUpdate(QStringLiteral("DELETE FROM chapterinfo WHERE book_id=?"), {entityID});
        db.executeUpdate(QStringLiteral("DELETE FROM pagesinfo WHERE book_id=?"), {entityID});
    });
}
