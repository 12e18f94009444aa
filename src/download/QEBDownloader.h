#pragma once
// Fetches one byte range of a file over HTTP and appends it to one part file. The transfer
// runs on a thread of the shared download pool (four at once), with a network manager and an
// event loop of its own, the shared cookies and user agent; the owner's thread may block
// while it runs. It checks the free space for the announced bytes and that the server sent
// the range that was asked for, and buffers its writes.

#include "src/download/DownloadError.h"

#include "platform/net/HttpRequest.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QEBDownloader {
public:
    // The byte count of the chunk just received and of all this downloader received; called
    // on the transfer's thread (a chunk that was in hand may still be told right after a
    // cancel from another thread).
    using ProgressBlock = std::function<void(qint64 chunkLength, qint64 receivedDataLength)>;
    // Called once, on the transfer's thread (or on the caller's thread for a cancel), after
    // the file is written and closed.
    using CompleteBlock =
        std::function<void(const std::optional<DownloadError>& error, const QString& path)>;

    // Writes are gathered to more than this before they go to the file.
    static constexpr qint64 kWriteBlockSize = 0x18000;

    // Creates the part file when there is none and opens it for appending.
    explicit QEBDownloader(const QString& downloadPath);
    // Cancels a running transfer (its completion is not called then) and waits for its thread,
    // so the owner must not hold a lock its blocks take.
    ~QEBDownloader();
    QEBDownloader(const QEBDownloader&) = delete;
    QEBDownloader& operator=(const QEBDownloader&) = delete;

    const QString& downloadPath() const;
    void setProgressBlock(ProgressBlock block);
    void setCompleteBlock(CompleteBlock block);

    // Starts the transfer; starting again cancels the previous one first. The request's
    // headers go as they are; with nothing arriving for its time-out (on the platform clock)
    // it fails as timed out.
    void startWithRequest(const platform::HttpRequest& request);
    // Stops the transfer and completes with -999 "已取消"; nothing after the completion.
    void cancel();

    // The free bytes of the file system holding the home folder.
    static qint64 freeDiskSpace();
    // Tests: answer `bytes` from freeDiskSpace() instead (none: the real figure again).
    static void setFreeDiskSpaceOverride(std::optional<qint64> bytes);

private:
    struct State;
    std::shared_ptr<State> state_;
};
