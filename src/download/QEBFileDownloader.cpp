/*
 * Keeps a list of download tasks and looks one up by address among those still running or paused.
 * An add reuses the task it finds or makes one, gives it the destination and blocks, and then
 * resumes it; pausing and cancelling one address go through the same lookup. A task that signals
 * its end leaves the list and is deleted later.
 */
#include "download/QEBFileDownloader.h"

#include "platform/net/HttpClient.h"
#include "platform/net/MainThreadSingleton.h"

#include <algorithm>

namespace {

// The bytes of a download collect beside its first destination.
const QString kTemporarySuffix = QStringLiteral(".download");

} // namespace

QEBFileDownloader& QEBFileDownloader::sharedDownloader() {
    return platform::detail::mainThreadSingleton<QEBFileDownloader>([] {
        // Made first so that it outlives the downloads at teardown.
        platform::HttpClient::shared();
        return std::make_unique<QEBFileDownloader>();
    });
}

QEBFileDownloader::QEBFileDownloader(QObject* parent)
    : QObject(parent) {}

QEBFileDownloader::~QEBFileDownloader() = default;

void QEBFileDownloader::addDownloadTaskWithURL(const QUrl& url, const QString& destinationPath,
                                               QEBFileDownloadTask::ProgressBlock progressBlock,
                                               QEBFileDownloadTask::CompleteBlock completeBlock) {
    QEBFileDownloadTask* task = taskWithURL(url);
    if (!task) {
        // The temporary path is fixed for the task's life: /a/b.ttf collects in /a/b.ttf.download,
        // and a later takeover changes only the destination.
        task = new QEBFileDownloadTask(url, destinationPath + kTemporarySuffix, this);
        connect(task, &QEBFileDownloadTask::ended, this, &QEBFileDownloader::onTaskEnded);
        tasks_.emplace_back(task);
    }
    // Must come before resume(), whose first run builds the transfer from the stored destination;
    // for a task already running, resume() does nothing.
    task->setQef_destinationPath(destinationPath);
    task->setQef_progressBlock(std::move(progressBlock));
    task->setQef_completeBlock(std::move(completeBlock));
    task->resume();
}

void QEBFileDownloader::pauseDownloadTaskWithURL(const QUrl& url) {
    if (QEBFileDownloadTask* task = taskWithURL(url)) {
        task->suspend();
    }
}

void QEBFileDownloader::cancelDownloadTaskWithURL(const QUrl& url) {
    if (QEBFileDownloadTask* task = taskWithURL(url)) {
        task->cancel();
    }
}

void QEBFileDownloader::pauseAllDownloadTasks() {
    for (QEBFileDownloadTask* task : tasks()) {
        task->suspend();
    }
}

void QEBFileDownloader::cancelAllDownloadTasks() {
    for (QEBFileDownloadTask* task : tasks()) {
        task->cancel();
    }
}

QEBFileDownloadTask* QEBFileDownloader::taskWithURL(const QUrl& url) const {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& task) {
        // A completed task is still listed while its completion block runs; the state test skips
        // it, so a block that adds the same address again gets a new task.
        return task && task->originalURL() == url &&
               (task->state() == QEBFileDownloadTask::State::Running ||
                task->state() == QEBFileDownloadTask::State::Suspended);
    });
    return it == tasks_.end() ? nullptr : it->data();
}

std::vector<QEBFileDownloadTask*> QEBFileDownloader::tasks() const {
    std::vector<QEBFileDownloadTask*> live;
    for (const auto& task : tasks_) {
        if (task) {
            live.push_back(task);
        }
    }
    return live;
}

void QEBFileDownloader::onTaskEnded(QEBFileDownloadTask* task) {
    // Entries whose task was destroyed elsewhere read as null and are dropped in the same pass.
    std::erase_if(tasks_, [&](const auto& held) { return !held || held == task; });
    // Not at once: the task is still on the stack of its own transfer.
    task->deleteLater();
}
