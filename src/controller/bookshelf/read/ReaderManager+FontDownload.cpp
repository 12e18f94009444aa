// The font download operations of the settings hub and the family name of a font file.

#include "controller/bookshelf/read/ReaderManager+FontDownload.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/text/Font.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontRegistry.h"

#include <QtCore/QFile>

#include <algorithm>

namespace {

// The size of the font the family name is read from; any size names the same family.
constexpr double kNameLookupPointSize = 12;

std::unique_ptr<ReaderFontDownloading>& installedDownloader() {
    static std::unique_ptr<ReaderFontDownloading> downloader;
    return downloader;
}

} // namespace

ReaderFontDownloading& ReaderFontDownloading::shared() {
    auto& downloader = installedDownloader();
    if (!downloader) {
        downloader = std::make_unique<ReaderFontDownloading>();
    }
    return *downloader;
}

void ReaderFontDownloading::setShared(std::unique_ptr<ReaderFontDownloading> downloader) {
    installedDownloader() = std::move(downloader);
}

void ReaderFontDownloading::startToDownloadFont(const ReaderFont&) {}

bool ReaderFontDownloading::isLoadingFont(const ReaderFont& font) const {
    return std::find(loadingFonts_.begin(), loadingFonts_.end(), font) != loadingFonts_.end();
}

void ReaderManager::startToDownloadFont(const ReaderFont& font) {
    ReaderFontDownloading::shared().startToDownloadFont(font);
}

void ReaderManager::setFdDelegate(ReaderFontDownloadDelegate* delegate) {
    ReaderFontDownloading::shared().setFdDelegate(delegate);
}

ReaderFontDownloadDelegate* ReaderManager::fdDelegate() const {
    return ReaderFontDownloading::shared().fdDelegate();
}

std::optional<QString> ReaderManager::parseFontFamilyName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto face = platform::FontFace::fromData(file.readAll());
    if (!face) {
        return std::nullopt;
    }
    // The name is read from the font as the font system resolves it, which needs the face
    // registered; one registered already under the same name serves as well.
    auto& registry = platform::FontRegistry::shared();
    const auto registered = registry.registerFace(face);
    std::optional<QString> family;
    if (registered.ok() || registered.error == platform::FontRegistry::Error::AlreadyRegistered) {
        const auto font = platform::Font::withName(face->postScriptName(), kNameLookupPointSize);
        if (font && !font->familyName().isEmpty()) {
            family = font->familyName();
        }
    }
    // Only this face object is taken out again: a registration made by someone else stays.
    registry.unregisterFace(face);
    return family;
}
