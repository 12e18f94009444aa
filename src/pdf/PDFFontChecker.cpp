/*
 * Turns the font files under a folder into entries of the PDF library's font table, and asks an
 * opened document which fonts it still lacks. File paths become font maps held as Qt dictionaries,
 * which are turned back into C structs for installing. The C calls get bare pointers into buffers
 * owned here, and the arrays they hand back are copied into Qt types before being released.
 */
#include "pdf/PDFFontChecker.h"

#include "data/QVFileManager.h"
#include "pdf/PDFAPI.h"
#include "pdf/pdfdoc.h"
#include "platform/core/Paths.h"

#include <QtCore/QByteArray>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <vector>

void PDFFontChecker::checkLocalFonts() {
    mapFontsWithMaps(fontMaps());
}

QList<QVariantMap> PDFFontChecker::fontMaps() {
    return fontMapsWithDirectory(fontsDirectory());
}

QList<QVariantMap> PDFFontChecker::fontMapsWithDirectory(const QString& directory) {
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.exists() && !info.isDir()) {
            files << info.filePath();
        }
    }
    // The first registration of a name wins, so the order is made the same on every run.
    files.sort();
    // The pointers in paths lead into these byte arrays, so encoded has to stay alive until
    // pdfdoc_font_maps has returned.
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(files.size()));
    std::vector<const char*> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) {
        encoded.push_back(file.toUtf8());
        paths.push_back(encoded.back().constData());
    }
    pdfdoc_font_map* maps = nullptr;
    int count = 0;
    pdfdoc_font_maps(paths.data(), static_cast<int>(paths.size()), &maps, &count);
    QList<QVariantMap> list;
    for (int i = 0; maps && i < count; ++i) {
        list.append(QVariantMap{
            {QString::fromLatin1(kIndexKey), maps[i].index},
            {QString::fromLatin1(kFontNameKey), QString::fromUtf8(maps[i].name)},
            {QString::fromLatin1(kFontFileKey), QString::fromUtf8(maps[i].path)},
        });
    }
    pdfdoc_free_font_maps(maps, count);
    return list;
}

void PDFFontChecker::mapFontsWithMaps(const QList<QVariantMap>& maps) {
    if (maps.isEmpty()) {
        return;
    }
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(maps.size()) * 2);
    std::vector<pdfdoc_font_map> faces;
    faces.reserve(static_cast<std::size_t>(maps.size()));
    // A key missing from a dictionary gives index 0 or an empty text; the face is still passed on.
    for (const QVariantMap& map : maps) {
        texts.push_back(map.value(QString::fromLatin1(kFontNameKey)).toString().toUtf8());
        char* name = texts.back().data();
        texts.push_back(map.value(QString::fromLatin1(kFontFileKey)).toString().toUtf8());
        char* path = texts.back().data();
        // The struct borrows name and path from texts, which holds two entries per face (three
        // faces, six entries) and must outlive the pdfdoc_map_fonts call.
        faces.push_back(
            pdfdoc_font_map{map.value(QString::fromLatin1(kIndexKey)).toInt(), name, path});
    }
    pdfdoc_map_fonts(faces.data(), static_cast<int>(faces.size()));
}

QStringList PDFFontChecker::needFontsWithDoc(document* handle) {
    if (!handle) {
        return {};
    }
    char** names = nullptr;
    int count = 0;
    pdfdoc_needed_fonts(handle, &names, &count);
    QStringList list;
    for (int i = 0; names && i < count; ++i) {
        list << QString::fromUtf8(names[i]);
    }
    pdfdoc_free_needed_fonts(names, count);
    return list;
}

QStringList PDFFontChecker::checkNeedFonts() {
    // Comes first, so that fonts already in the folder are in the table when the document's needs
    // are worked out.
    checkLocalFonts();
    const auto api = std::make_shared<PDFAPI>(bookModel());
    return api->open() ? needFontsWithDoc(api->doc()) : QStringList();
}

QString PDFFontChecker::fontsDirectory() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QString::fromLatin1(QVFileManager::kFontsFolder);
}
