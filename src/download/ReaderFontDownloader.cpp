/*
 * Fetches a reader font and puts it to use. A start request looks the font's address up in a fixed
 * table, hands the transfer to the shared file downloader and adds the font to the loading list.
 * After a good transfer the family name is read from the temporary file and saved, the file is
 * moved to its final path and the reader manager is told. A failed transfer, read, save or move
 * goes to one handler, which shows the error, clears the list entry and deletes the temporary
 * file.
 */
#include "download/ReaderFontDownloader.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"
#include "download/QEBFileDownloader.h"
#include "net/ServerAddresses.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Paths.h"
#include "ui/RXExtention.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The signed links of the built-in fonts on the font storage host.
struct FontAddress {
    qint64 fontId;
    const char* pathAndQuery;
};
constexpr FontAddress kFontAddresses[] = {
    {1, "/reader/fzlth_gb18030.ttf?Expires=4102444800&AccessKey=ZOZURUFONTSTORE01"
        "&Signature=14a4917e6d960b9f188ce2cc3f12d87c"},
    {2, "/reader/FZKT_GB18030.TTF?Expires=4102444800&AccessKey=ZOZURUFONTSTORE01"
        "&Signature=a1eaec6d9a2d7c19cb9a150dcf5782fc"},
    {3, "/reader/FZMWFont.ttf?Expires=4102444800&AccessKey=ZOZURUFONTSTORE01"
        "&Signature=dfdcaeeb188f53dcd9c0dfb71469acbc"},
    {-1, "/reader/FZSS_GBK.ttf?Expires=4102444800&AccessKey=ZOZURUFONTSTORE01"
         "&Signature=87501ebedba699675687ace54ef95bf4"},
};

// Puts `from` at `to` in one step, replacing a file there.
bool replaceFile(const QString& from, const QString& to) {
    // The error_code overload turns a failed rename into a false result instead of an exception. A
    // rename cannot cross file systems, so both paths must lie on the same one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    return !error;
}

} // namespace

std::optional<QUrl> ReaderFontDownloader::downloadURLOfFont(qint64 fontId) {
    const auto* found =
        std::find_if(std::begin(kFontAddresses), std::end(kFontAddresses),
                     [&](const FontAddress& address) { return address.fontId == fontId; });
    // Id -1 matches the last row; an id such as 5 matches none and leaves the search at the end.
    if (found == std::end(kFontAddresses)) {
        return std::nullopt;
    }
    return QUrl(ServerAddresses::fontStorage() + QString::fromLatin1(found->pathAndQuery));
}

void ReaderFontDownloader::startToDownloadFont(const ReaderFont& font) {
    if (font.hasDownloaded()) {
        platform::ProgressHud::showInfoWithStatus(QString::fromUtf8(kFontDownloadedMessage));
        return;
    }
    platform::Paths::ensureDirectory(QFileInfo(font.fullPath()).absolutePath());
    platform::Paths::ensureDirectory(QFileInfo(font.downloadTempPath()).absolutePath());
    // Without this check the shared downloader would take the running download over with new
    // blocks, and the font would be listed twice.
    if (isLoadingFont(font)) {
        return;
    }
    const std::optional<QUrl> url = downloadURLOfFont(font.sid());
    if (!url) {
        return;
    }
    // The shared downloader holds the blocks and may call them after this object is gone, so they
    // test this pointer before touching a member.
    const std::weak_ptr<char> alive = lifetime_;
    QEBFileDownloader::sharedDownloader().addDownloadTaskWithURL(
        *url, font.downloadTempPath(),
        [this, alive, font](QEBFileDownloadTask&, double percentage) {
            if (!alive.lock()) {
                return;
            }
            if (ReaderFontDownloadDelegate* delegate = fdDelegate()) {
                delegate->readerFont(font, percentage);
            }
        },
        [this, alive, font](QEBFileDownloadTask& task, const std::optional<QString>&) {
            if (!alive.lock()) {
                return;
            }
            if (task.error()) {
                readerFontDownloadFailed(font);
            } else {
                readerFontDownloadFinished(font);
            }
        });
    // The downloader does not call its blocks inside the add, so the font is listed before a
    // completion can try to take it off.
    std::vector<ReaderFont> loading = loadingFonts();
    loading.push_back(font);
    setLoadingFonts(std::move(loading));
    // The delegate shows 0 before the first byte arrives.
    if (ReaderFontDownloadDelegate* delegate = fdDelegate()) {
        delegate->readerFont(font, 0);
    }
}

void ReaderFontDownloader::readerFontDownloadFinished(const ReaderFont& font) {
    ReaderFont downloaded = font;
    // Read before the move, so a file without a readable family name does not replace one at the
    // final path.
    const std::optional<QString> family =
        ReaderManager::parseFontFamilyName(font.downloadTempPath());
    if (!family) {
        readerFontDownloadFailed(font);
        return;
    }
    downloaded.setFamilyName(*family);
    // The left side runs first: the file is moved only once the name is saved.
    if (!RXDBManager::sharedInstance().saveFontFamilyName(downloaded) ||
        !replaceFile(downloaded.downloadTempPath(), downloaded.fullPath())) {
        readerFontDownloadFailed(font);
        return;
    }
    stopLoading(downloaded);
    if (ReaderFontDownloadDelegate* delegate = fdDelegate()) {
        delegate->readerFontDownloadFinished(downloaded);
    }
    ReaderManager::sharedManager().applyFZFontsChanges(downloaded);
}

void ReaderFontDownloader::readerFontDownloadFailed(const ReaderFont& font) {
    RXExtention::dismissWithError(QString::fromUtf8(kFontDownloadFailedFormat).arg(font.name()));
    // Done before the delegate is told, so that a delegate starting this font again is not turned
    // away as already loading.
    stopLoading(font);
    // A later attempt starts from nothing rather than reading this file again.
    if (QFileInfo(font.downloadTempPath()).isFile()) {
        QFile::remove(font.downloadTempPath());
    }
    if (ReaderFontDownloadDelegate* delegate = fdDelegate()) {
        delegate->readerFontDownloadFailed(font);
    }
}

void ReaderFontDownloader::stopLoading(const ReaderFont& font) {
    std::vector<ReaderFont> loading = loadingFonts();
    // Removes each entry equal to the font and changes nothing when there is none.
    std::erase(loading, font);
    setLoadingFonts(std::move(loading));
}
