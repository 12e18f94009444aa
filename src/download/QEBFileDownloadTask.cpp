#include "download/QEBFileDownloadTask.h"

#include "platform/core/Paths.h"
#include "platform/net/FileDownload.h"
#include "platform/net/TransportError.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const QString kCancelledMessage = QStringLiteral("cancelled");

// What a download that ended without the file failed of, in the downloads' terms.
DownloadError errorOf(const platform::FileDownload::Result& result) {
    if (result.error == platform::FileDownload::Error::Transport) {
        return DownloadError::fromTransport(result.transport);
    }
    // An answer that carries no file (an error page among them), or a file that could not be
    // written, checked or put in place.
    const int code = result.statusCode != 0 ? result.statusCode : DownloadError::kURLErrorUnknown;
    return {QString::fromLatin1(DownloadError::kTaskErrorDomain), code, result.message};
}

void removeFile(const QString& path) {
    if (QFileInfo(path).isFile()) {
        QFile::remove(path);
    }
}

} // namespace

QEBFileDownloadTask::QEBFileDownloadTask(const QUrl& url, const QString& temporaryPath,
                                         QObject* parent)
    : QObject(parent)
    , url_(url)
    , temporaryPath_(temporaryPath) {}

QEBFileDownloadTask::~QEBFileDownloadTask() = default;

void QEBFileDownloadTask::setQef_destinationPath(const QString& path) {
    destinationPath_ = path;
    if (download_) {
        // A new transfer makes the folder itself; a running one has made the old one only.
        platform::Paths::ensureDirectory(QFileInfo(path).absolutePath());
        download_->setDestination(path);
    }
}

void QEBFileDownloadTask::resume() {
    if (state_ != State::Suspended) {
        return;
    }
    if (!download_) {
        auto* download = new platform::FileDownload(url_, destinationPath_, this);
        download->setTemporaryPath(temporaryPath_);
        // A new task starts from the first byte, whatever an earlier one left behind.
        download->setResume(false);
        download->setProgressCallback(
            [this](qint64 received, qint64 total) { onProgress(received, total); });
        download->setFinishedCallback([this](const platform::FileDownload::Result& result) {
            complete(result.ok() ? std::nullopt : std::optional(errorOf(result)));
        });
        download_ = download;
    } else {
        download_->setResume(true);
    }
    state_ = State::Running;
    download_->start();
}

void QEBFileDownloadTask::suspend() {
    if (state_ != State::Running) {
        return;
    }
    state_ = State::Suspended;
    download_->cancel();
}

void QEBFileDownloadTask::cancel() {
    if (state_ != State::Running && state_ != State::Suspended) {
        return;
    }
    state_ = State::Canceling;
    if (download_) {
        download_->cancel();
    }
    removeFile(temporaryPath_);
    QMetaObject::invokeMethod(
        this,
        [this] {
            complete(DownloadError::fromTransport(
                {platform::TransportError::Kind::Cancelled, kCancelledMessage}));
        },
        Qt::QueuedConnection);
}

void QEBFileDownloadTask::onProgress(qint64 received, qint64 total) {
    if (progressBlock_) {
        progressBlock_(*this, double(received) * 100.0 / double(total));
    }
}

void QEBFileDownloadTask::complete(std::optional<DownloadError> error) {
    state_ = State::Completed;
    error_ = std::move(error);
    if (error_) {
        // Nothing is kept for a later task: it starts from the first byte.
        removeFile(temporaryPath_);
    }
    // Held aside: the block may attach new ones to another task of the same address.
    const CompleteBlock block = completeBlock_;
    if (block) {
        block(*this, error_ ? std::nullopt : std::optional(destinationPath_));
    }
    Q_EMIT ended(this);
}
