// Files of the library that live beside the database: the last page screenshot of each book
// per user, reading style and theme; the sample books of the package; and the size of what
// the clear-cache setting removes.

#include "src/data/ArchivedCacheFiles.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadingStyleProvider.h"
#include "src/data/UserPinProvider.h"
#include "src/util/PrintfFormat.h"

#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>

namespace {

// The first placeholder takes the entity id and the second the user pin. An empty pin leaves that
// path segment empty, as in ebooks/ebook_12/rx_screenshots//, so the picture lies in the
// screenshot folder itself.
constexpr char kBookScreenshotFolder[] = "ebooks/ebook_%ld/rx_screenshots/%@/";
constexpr char kDocumentScreenshotFolder[] = "local/epub_%ld/rx_screenshots/%@/";
constexpr char kScreenshotFile[] = "%ld_%ld.png";
// Where the per-book screenshot folders of every book lie, and their own name.
constexpr char kBookFolders[] = "ebooks";
constexpr char kDocumentFolders[] = "local";
// This name and the two parent folders above repeat parts of the path templates. They have to
// change together, or screenshotFolders would no longer find what screenshotPath writes.
constexpr char kScreenshotFolderName[] = "rx_screenshots";
// The shared screenshot folder older builds wrote.
constexpr char kSharedScreenshots[] = "screenshots/";

constexpr char kSampleBooksFolder[] = "epubs.bundle";
constexpr char kSampleBookFilter[] = "*.epub";
constexpr char kSampleBookList[] = "history.plist";
constexpr char kSampleCopiedKey[] = "move_2_document_%@_key";

// A pin can name its own folder only when it is a plain file name; "" (nobody logged in)
// means the screenshot folder itself.
bool isUsableFolderName(const QString& pin) {
    // The join with the root serves only as a test of the name; the joined path itself is thrown
    // away.
    return pin.isEmpty() || platform::Paths::safeJoin(QStringLiteral("/"), pin).has_value();
}

// The page screenshot of the entity for the current style and theme; "" when the pin cannot
// be a folder name. With `create` its folder is made.
QString screenshotPath(qint64 entityID, const QString& userPin, bool create) {
    if (!isUsableFolderName(userPin)) {
        return QString();
    }
    // Documents carry negative entity ids, and the sign is removed for the folder name: 12 leads
    // to ebooks/ebook_12 and -7 to local/epub_7.
    const QString relative =
        entityID > 0 ? PrintfFormat::format(kBookScreenshotFolder, {entityID, userPin})
                     : PrintfFormat::format(kDocumentScreenshotFolder, {-entityID, userPin});
    const QString folder = RXDBManager::getPrivateDocumentFilePath(relative);
    if (folder.isEmpty()) {
        return QString();
    }
    // Reading passes false here, so looking for a screenshot that was not saved leaves no empty
    // folders behind.
    if (create) {
        platform::Paths::ensureDirectory(folder);
    }
    // Style and theme are taken at the moment of the call. A picture saved under style 1 and theme
    // 2 is 1_2.png, and it is not found again after the reader has switched to another theme.
    const std::shared_ptr<ReadingStyleProvider> services = ReadingStyleProvider::current();
    const QString name =
        PrintfFormat::format(kScreenshotFile, {services->readStyle(), services->readerTheme()});
    return platform::Paths::safeJoin(folder, name).value_or(QString());
}

// Every folder that holds page screenshots: the per-book ones and the shared one.
QStringList screenshotFolders() {
    const QString root = platform::Paths::privateDocuments();
    QStringList folders;
    for (const char* parent : {kBookFolders, kDocumentFolders}) {
        const QDir dir(root + u'/' + QString::fromLatin1(parent));
        for (const QString& book : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder =
                dir.filePath(book) + u'/' + QString::fromLatin1(kScreenshotFolderName);
            // A linked folder is not listed, so both the clearing and the size count leave it out.
            if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
                folders.append(folder);
            }
        }
    }
    // The shared folder is added without a test whether it exists; for the size count a missing
    // folder simply adds 0.
    folders.append(root + u'/' + QString::fromLatin1(kSharedScreenshots));
    return folders;
}

// The bytes of a file, or of every file inside a folder; symbolic links are not followed.
quint64 sizeOfPath(const QString& path) {
    const QFileInfo info(path);
    // The link test comes first because exists() follows a link and would answer for its target.
    if (info.isSymLink() || !info.exists()) {
        return 0;
    }
    if (!info.isDir()) {
        return quint64(info.size());
    }
    quint64 total = 0;
    // Hidden and system files are included so that the total matches what lies on the disk, and
    // subfolders are walked without following links.
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += quint64(files.fileInfo().size());
    }
    return total;
}

QString cachePath(const char* name) {
    return RXDBManager::getCacheFilePath(QString::fromLatin1(name));
}

} // namespace

bool RXDBManager::saveScreenShotForEntityID(qint64 entityID, const QString& userPin,
                                            const QImage& img) {
    // Id 0 has to be refused here, since screenshotPath treats whatever is not positive as a
    // document and would build a path for document 0.
    if (entityID == 0) {
        return false;
    }
    // The folder must exist before the write, because QSaveFile puts its temporary file next to
    // the target.
    const QString path = screenshotPath(entityID, userPin, true);
    if (path.isEmpty()) {
        return false;
    }
    // The picture is encoded in memory first, so a failed encoding is known before the stored file
    // is touched.
    QByteArray png;
    if (!img.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!img.save(&buffer, "PNG")) {
            png.clear();
        }
    }
    // A null picture, or one that could not be encoded, removes the stored screenshot. The result
    // is then that of the removal, so it is false when there was no file.
    if (png.isEmpty()) {
        return QFile::remove(path);
    }
    // QSaveFile replaces the old picture only at commit. After a failed or short write the commit
    // is not reached and the previous screenshot stays.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit();
}

QImage RXDBManager::lastScreenShotForEbookEntity(qint64 entityID, const QString& userPin) {
    const QString path = screenshotPath(entityID, userPin, false);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    // Data that cannot be decoded gives a null image, the same answer as for a missing file.
    return QImage::fromData(file.readAll());
}

QStringList RXDBManager::clearAllScreenshots() {
    QStringList remaining;
    for (const QString& folder : screenshotFolders()) {
        // A folder that cannot be removed completely does not end the loop; what removeItem
        // reports is gathered over the whole list.
        remaining += platform::Paths::removeItem(folder);
    }
    return remaining;
}

void RXDBManager::moveEpubsFromMainBundleToDocument() {
    const QString bundleFolder =
        platform::Paths::bundleResource(QString::fromLatin1(kSampleBooksFolder));
    if (bundleFolder.isEmpty()) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QDir samples(bundleFolder);
    for (const QString& name :
         samples.entryList({QString::fromLatin1(kSampleBookFilter)}, QDir::Files)) {
        // The flag is kept per file name: a.epub gives move_2_document_a.epub_key. A sample added
        // to the package later has no flag yet and is still copied.
        const QString key = PrintfFormat::format(kSampleCopiedKey, {name});
        if (defaults.boolForKey(key)) {
            continue;
        }
        const QString documents = platform::Paths::documents();
        platform::Paths::ensureDirectory(documents);
        const auto target = platform::Paths::safeJoin(documents, name);
        // A namesake in Documents is left alone; the copy is tried again at the next start.
        if (!target || QFileInfo::exists(*target)) {
            continue;
        }
        if (QFile::copy(samples.filePath(name), *target)) {
            // Set only after a successful copy. From then on the sample is skipped, so one the
            // user deletes from Documents does not come back.
            defaults.setBool(true, key);
        }
    }
}

bool RXDBManager::isFromMainBundleWithFilePath(const QString& path) {
    // The list is read at the first question and then kept; the lock covers both the test and the
    // filling, as callers may come from different threads.
    const std::lock_guard lock(sampleBooksMutex_);
    if (!sampleBooks_) {
        const QString list = platform::Paths::bundleResource(
            QString::fromLatin1(kSampleBooksFolder) + u'/' + QString::fromLatin1(kSampleBookList));
        const QVariant names = list.isEmpty() ? QVariant() : platform::PropertyList::readFile(list);
        // A list that is missing or not an array answers false without being remembered, so the
        // next call tries to read it again.
        if (names.typeId() != QMetaType::QVariantList && names.typeId() != QMetaType::QStringList) {
            return false;
        }
        sampleBooks_ = names.toStringList();
    }
    // Just the file name is compared. A file in any folder counts as a sample if its name is on
    // the list.
    return sampleBooks_->contains(QFileInfo(path).fileName());
}

quint64 RXDBManager::getZOZuruCacheSize() {
    return getZOZuruCacheSize(UserPinProvider::current());
}

quint64 RXDBManager::getZOZuruCacheSize(const QString& pin) {
    const QStringList userFiles{PrintfFormat::format(archivedcache::kUserKeywordsFile, {pin}),
                                PrintfFormat::format(archivedcache::kTweetKeywordsFile, {pin}),
                                PrintfFormat::format(archivedcache::kAllKeywordsFile, {pin})};
    const QString friendTweets = QString::fromLatin1(archivedcache::kFriendTweetsFile);
    quint64 total = 0;

    const QDir caches(platform::Paths::caches());
    for (const QString& name : caches.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                                QDir::Hidden | QDir::System)) {
        // Names are matched by their ending, so a prefix before the fixed part does not matter.
        // The keyword files belong to the given pin, while the name of the friend tweets file
        // takes no pin.
        const bool counted =
            name.endsWith(friendTweets) ||
            std::any_of(userFiles.begin(), userFiles.end(),
                        [&name](const QString& file) { return name.endsWith(file); });
        if (counted) {
            total += sizeOfPath(caches.filePath(name));
        }
    }
    total += sizeOfPath(cachePath(archivedcache::kRecentUsersFile));
    total += sizeOfPath(cachePath(archivedcache::kRecentBooksFile));
    for (const QString& folder : screenshotFolders()) {
        total += sizeOfPath(folder);
    }
    // The splash pictures lie under the private documents, unlike the splash file, which is looked
    // up in the cache.
    total += sizeOfPath(platform::Paths::privateDocuments() + u'/' +
                        QString::fromLatin1(archivedcache::kSplashPictures));
    total += sizeOfPath(cachePath(archivedcache::kSplashFile));
    return total;
}
