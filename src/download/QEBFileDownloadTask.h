#pragma once
// One whole-file download of QEBFileDownloader: its address, its state, the error it ended
// with, and what its current owner attached to it (where the file goes, who hears of the
// progress and of the end). The bytes collect in a temporary file beside the first destination;
// a suspended task keeps them and continues with a range request when resumed. Main thread
// only.

#include "download/DownloadError.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace platform {
class FileDownload;
}

class QEBFileDownloadTask : public QObject {
    Q_OBJECT

public:
    enum class State { Running, Suspended, Canceling, Completed };

    // The share of the file received so far, 0 to 100 (negative when the server announces no
    // length).
    using ProgressBlock = std::function<void(QEBFileDownloadTask& task, double percentage)>;
    // Called once at the end: the destination path after success, none after a failure or a
    // cancel (error() tells which).
    using CompleteBlock =
        std::function<void(QEBFileDownloadTask& task, const std::optional<QString>& path)>;

    QEBFileDownloadTask(const QUrl& url, const QString& temporaryPath, QObject* parent = nullptr);
    ~QEBFileDownloadTask() override;

    // The address the task was made for.
    const QUrl& originalURL() const { return url_; }
    State state() const { return state_; }
    // Set when the task ended without the file.
    const std::optional<DownloadError>& error() const { return error_; }
    // Where the bytes collect until the file is whole.
    const QString& temporaryPath() const { return temporaryPath_; }

    // Where the finished file goes; an existing file there is replaced in one step. May change
    // while the task runs: the file goes where this names when the last byte arrived.
    const QString& qef_destinationPath() const { return destinationPath_; }
    void setQef_destinationPath(const QString& path);
    const ProgressBlock& qef_progressBlock() const { return progressBlock_; }
    void setQef_progressBlock(ProgressBlock block) { progressBlock_ = std::move(block); }
    const CompleteBlock& qef_completeBlock() const { return completeBlock_; }
    void setQef_completeBlock(CompleteBlock block) { completeBlock_ = std::move(block); }

    // Starts the transfer, or continues a suspended one from the bytes it kept. Nothing once
    // the task is cancelled or completed.
    void resume();
    // Stops the transfer and keeps the bytes received so far.
    void suspend();
    // Stops the transfer and drops the bytes; the completion comes on a later turn of the event
    // loop, with -999.
    void cancel();

Q_SIGNALS:
    // The task completed and its completion block ran.
    void ended(QEBFileDownloadTask* task);

private:
    void onProgress(qint64 received, qint64 total);
    void complete(std::optional<DownloadError> error);

    QUrl url_;
    QString temporaryPath_;
    QString destinationPath_;
    ProgressBlock progressBlock_;
    CompleteBlock completeBlock_;
    State state_ = State::Suspended;
    std::optional<DownloadError> error_;
    // Made on the first resume.
    QPointer<platform::FileDownload> download_;
};
