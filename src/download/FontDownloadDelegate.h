#pragma once
// What a batch of font package downloads tells its owner, on the main thread: the announced
// sizes and the received bytes as they come, then once every package is done, the names that
// arrived and the names that failed (either list may be empty).

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class FontDownload;

class FontDownloadDelegate {
public:
    virtual ~FontDownloadDelegate() = default;
    virtual void fontDownloadFinish(FontDownload* fontDownload, const QStringList& succeeedFonts,
                                    const QStringList& failedFonts) = 0;
    virtual void fontDownloadSizeBy(FontDownload* fontDownload, qint64 size) = 0;
    virtual void fontDownloadReceiveBytes(FontDownload* fontDownload, qint64 bytes) = 0;
};
