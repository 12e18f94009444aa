/*
 * Works out a font's display name, its file locations, whether it is present and how much a set of
 * fonts weighs. Both locations come from one helper and differ only in the folder, so a file keeps
 * its name between them.
 */
#include "src/data/ReaderFont.h"

#include "data/QVFileManager.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// The download sizes of the built-in fonts, in MB.
struct BuiltInFontSize {
    qint64 sid;
    double megabytes;
};
constexpr BuiltInFontSize kBuiltInFontSizes[] = {
    {1, 9.37},
    {2, 17.94},
    {3, 5.41},
    {-1, 10.55},
};

QString fileInStorageFolder(const char* folder, const QString& path) {
    // Without this check an empty path would resolve to the folder itself.
    if (path.isEmpty()) {
        return {};
    }
    const QDir dir(platform::Paths::applicationSupportRoot() + QLatin1Char('/') +
                   QLatin1String(folder));
    return dir.filePath(path);
}

} // namespace

QString ReaderFont::name() const {
    if (!name_.isEmpty()) {
        return name_;
    }
    // Cuts only the last extension: "a.b.ttf" gives "a.b".
    return QFileInfo(path_).completeBaseName();
}

QString ReaderFont::fullPath() const {
    return fileInStorageFolder(QVFileManager::kFontsFolder, path_);
}

QString ReaderFont::downloadTempPath() const {
    return fileInStorageFolder(QVFileManager::kFontTempFolder, path_);
}

bool ReaderFont::hasDownloaded() const {
    if (!isDownloadable()) {
        return true;
    }
    const QString file = fullPath();
    // A folder of that name does not count as the font.
    return !file.isEmpty() && QFileInfo(file).isFile();
}

QString ReaderFont::fontsSize(const std::vector<ReaderFont>& fonts) {
    double total = 0;
    for (const ReaderFont& font : fonts) {
        for (const BuiltInFontSize& size : kBuiltInFontSizes) {
            // Matches by id alone, so a font listed twice is added twice. Ids 1 and 3 give 9.37 +
            // 5.41, written "14.78MB".
            if (size.sid == font.sid()) {
                total += size.megabytes;
            }
        }
    }
    return QString::asprintf(kFontsSizeFormat, total);
}
