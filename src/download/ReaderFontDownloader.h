#pragma once
// Downloads the reader's built-in fonts (ids -1, 1, 2 and 3) through the shared file
// downloader: each file lands in the font download folder, its family name is read and stored
// in the fonts table, the file is moved into the fonts folder and the reader settings hub puts
// it to use. The delegate hears 0 at once, then the progress, then exactly one of finished
// (once the file is in the fonts folder) or failed. Installed at start in place of the
// downloader that fetches nothing. Main thread only.

#include "controller/bookshelf/read/ReaderManager+FontDownload.h"

#include <QtCore/QUrl>

#include <memory>
#include <optional>

class ReaderFontDownloader : public ReaderFontDownloading, public ReaderFontDownloadDelegate {
public:
    static constexpr char kFontDownloadedMessage[] = "字体已下载";
    // Followed by the font's display name.
    static constexpr char kFontDownloadFailedFormat[] = "字体下载失败%1";

    ReaderFontDownloader() = default;
    ReaderFontDownloader(const ReaderFontDownloader&) = delete;
    ReaderFontDownloader& operator=(const ReaderFontDownloader&) = delete;

    // The signed address of a built-in font's file on the font storage host; none for any
    // other font.
    static std::optional<QUrl> downloadURLOfFont(qint64 fontId);

    // Nothing for a font without an address or one under way; a font already downloaded only
    // says so.
    void startToDownloadFont(const ReaderFont& font) override;

    // The handlers of a download's end: the file is checked and put in place, or the failure
    // is shown; the delegate hears of it afterwards.
    void readerFontDownloadFinished(const ReaderFont& font) override;
    void readerFontDownloadFailed(const ReaderFont& font) override;

private:
    void stopLoading(const ReaderFont& font);

    // Downloads still running when this one is replaced find it gone through this.
    const std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
