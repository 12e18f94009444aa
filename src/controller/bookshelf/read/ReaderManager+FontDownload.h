#pragma once
// The font downloads of the settings hub: who hears of a download's progress and outcome, and
// the downloader that fetches the built-in fonts. The hub forwards startToDownloadFont() and
// setFdDelegate() to the installed downloader; the one installed at start fetches nothing, so
// a screen that asks for a download simply hears nothing back until a real downloader is set.

#include "data/ReaderFont.h"
#include "platform/views/WeakDelegate.h"

#include <memory>

// Told of a font download; every call comes on the main thread.
class ReaderFontDownloadDelegate {
public:
    virtual ~ReaderFontDownloadDelegate() = default;
    // The family name was read from the downloaded file and saved; the file reaches the fonts
    // folder right after this call.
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

private:
    platform::WeakDelegate<ReaderFontDownloadDelegate> fdDelegate_;
};
