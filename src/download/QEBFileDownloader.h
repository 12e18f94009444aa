#pragma once
// The shared downloader of whole files: one address, one destination file, progress and the end
// told through blocks. A download is known by its address: adding an address that is already
// being fetched takes that download over (the new destination and blocks replace the old
// ones, whose owner hears nothing more) instead of starting a second one, and adding a paused
// address continues it from the bytes it kept. Nothing outlives the process.
//
// Main thread only; the blocks are called on the main thread, never inside the call that adds.

#include "download/QEBFileDownloadTask.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <vector>

class QEBFileDownloader : public QObject {
    Q_OBJECT

public:
    // The one instance, made on first use.
    static QEBFileDownloader& sharedDownloader();

    explicit QEBFileDownloader(QObject* parent = nullptr);
    ~QEBFileDownloader() override;

    // Starts the download of `url` into `destinationPath`, or takes over the running or paused
    // download of that address. An answer other than 2xx, a broken transfer or a file that
    // cannot be put in place ends it with an error.
    void addDownloadTaskWithURL(const QUrl& url, const QString& destinationPath,
                                QEBFileDownloadTask::ProgressBlock progressBlock,
                                QEBFileDownloadTask::CompleteBlock completeBlock);
    // Pauses the address's download, keeping what arrived; nothing when there is none.
    void pauseDownloadTaskWithURL(const QUrl& url);
    // Cancels the address's download; its completion comes with -999 on a later turn of the
    // event loop. Nothing when there is none.
    void cancelDownloadTaskWithURL(const QUrl& url);
    void pauseAllDownloadTasks();
    void cancelAllDownloadTasks();

    // The first download of `url` that is running or paused (one being cancelled is over).
    QEBFileDownloadTask* taskWithURL(const QUrl& url) const;
    // The downloads whose end was not told yet, in the order they were made.
    std::vector<QEBFileDownloadTask*> tasks() const;

private:
    void onTaskEnded(QEBFileDownloadTask* task);

    std::vector<QPointer<QEBFileDownloadTask>> tasks_;
};
