#pragma once
// The font downloads of the settings hub: who hears of a download's progress and outcome, and
// the downloader that fetches the built-in fonts. The hub forwards startToDownloadFont() and
// setFdDelegate() to the installed downloader; the one made first fetches nothing, so a screen
// that asks for a download hears nothing back until the downloads install theirs at start.

#include "data/ReaderFont.h"
#include "platform/views/WeakDelegate.h"

#include <memory>
#include <vector>

// Told of a font download; every call comes on the main thread.
class ReaderFontDownloadDelegate {
public:
    virtual ~ReaderFontDownloadDelegate() = default;
    // The family name was read from the downloaded file and saved, and the file is in the
    // fonts folder.
    virtual void readerFontDownloadFinished(const ReaderFont& font) {}
    // The download failed or the file was no font; the failure was already shown.
    virtual void readerFontDownloadFailed(const ReaderFont& font) {}
    // `progressUpdated`: the share written so far, 0 to 100.
    virtual void readerFont(const ReaderFont& font, double progressUpdated) {}
};

// Fetches the built-in fonts. Main thread only.
class ReaderFontDownloading {
public:
    virtual ~ReaderFontDownloading() = default;

    // The installed downloader; one that starts nothing until setShared() installs another.
    static ReaderFontDownloading& shared();
    // Installs a downloader (nullptr: back to the one that starts nothing).
    static void setShared(std::unique_ptr<ReaderFontDownloading> downloader);

    // Starts fetching the font's file; this one does nothing.
    virtual void startToDownloadFont(const ReaderFont& font);
    // The receiver of progress and outcomes, held weakly; nullptr clears it.
    void setFdDelegate(ReaderFontDownloadDelegate* delegate) { fdDelegate_.reset(delegate); }
    ReaderFontDownloadDelegate* fdDelegate() const { return fdDelegate_.get(); }
    // The fonts whose download is under way.
    const std::vector<ReaderFont>& loadingFonts() const { return loadingFonts_; }
    void setLoadingFonts(std::vector<ReaderFont> fonts) { loadingFonts_ = std::move(fonts); }
    bool isLoadingFont(const ReaderFont& font) const;

private:
    platform::WeakDelegate<ReaderFontDownloadDelegate> fdDelegate_;
    std::vector<ReaderFont> loadingFonts_;
};
