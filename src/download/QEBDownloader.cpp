#include "src/download/QEBDownloader.h"

// (QEBDownloader: the range download is built here; this one never completes until then.)
struct QEBDownloader::State {
    QString path;
};
QEBDownloader::QEBDownloader(const QString& downloadPath)
    : state_(std::make_shared<State>()) {
    state_->path = downloadPath;
}
QEBDownloader::~QEBDownloader() = default;
const QString& QEBDownloader::downloadPath() const {
    return state_->path;
}
void QEBDownloader::setProgressBlock(ProgressBlock) {}
void QEBDownloader::setCompleteBlock(CompleteBlock) {}
void QEBDownloader::startWithRequest(const platform::HttpRequest&) {}
void QEBDownloader::cancel() {}
qint64 QEBDownloader::freeDiskSpace() {
    return 0;
}
void QEBDownloader::setFreeDiskSpaceOverride(std::optional<qint64>) {}
