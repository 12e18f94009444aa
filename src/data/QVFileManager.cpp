/*
 * Prepares the storage folders and resolves file names inside the storage root or the app package.
 * Names are joined through safeJoin(), and a refused name gives an empty path.
 */
#include "src/data/QVFileManager.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/xattr.h>

namespace {

constexpr char kNameFormatSeparator = '.';

QString fileName(const QString& name, const QString& extension) {
    return name + QLatin1Char(kNameFormatSeparator) + extension;
}

void excludeFromBackup(const QString& folder) {
    const char value = 1;
    const QByteArray path = QFile::encodeName(folder);
    // Folders on file systems without user attributes simply stay included.
    setxattr(path.constData(), QVFileManager::kBackupExclusionAttribute, &value, 1, 0);
}

} // namespace

void QVFileManager::createLocalStorageDirectory() {
    const QString root = platform::Paths::applicationSupportRoot();
    if (!QFileInfo::exists(root)) {
        const bool made = platform::Paths::ensureDirectory(root);
        // Marks the parent, not the root itself, and only on the run that finds the root missing.
        excludeFromBackup(QFileInfo(root).path());
        if (!made) {
            return;
        }
    }
    // Checked on each call, so a sub-folder deleted later comes back even though the root exists.
    for (const char* folder : {kBooksFolder, kFontsFolder, kFontTempFolder}) {
        const QString path = root + u'/' + QString::fromLatin1(folder);
        if (!QFileInfo::exists(path)) {
            platform::Paths::ensureDirectory(path);
        }
    }
}

// The returned path may name no file, when the package has no seed or the copy fails.
QString QVFileManager::filePathWithName(const QString& name, const QString& extension) {
    const auto path = platform::Paths::safeJoin(platform::Paths::applicationSupportRoot(),
                                                fileName(name, extension));
    if (!path) {
        return QString();
    }
    if (!QFileInfo::exists(*path)) {
        const QString seed = bundleFilePathName(name, extension);
        if (!seed.isEmpty()) {
            // QFile::copy() does not create folders, so a name with a sub-folder needs its parent
            // made first.
            platform::Paths::ensureDirectory(QFileInfo(*path).path());
            QFile::copy(seed, *path);
        }
    }
    return *path;
}

QString QVFileManager::bundleFilePathName(const QString& name, const QString& extension) {
    // The joined path serves only as a check; the lookup itself goes through bundleResource() with
    // the plain name.
    const auto checked =
        platform::Paths::safeJoin(platform::Paths::bundle(), fileName(name, extension));
    if (!checked) {
        return QString();
    }
    return platform::Paths::bundleResource(fileName(name, extension));
}
