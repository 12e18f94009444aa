#pragma once
// The one entry point through which the app downloads a store book or a cloud-disk document:
// it checks the network, asks before a large download off Wi-Fi, saves the item on its first
// start and runs one download task per item on a queue that lets one download run at a time.
// Screens follow downloads through the download events and the persisted state, never
// through the tasks. Main thread.

#include "platform/core/OperationQueue.h"

#include <QtCore/QString>

#include <map>
#include <memory>

class BookModel;
class ZODOdevDownloadTask;

class ZODOdevDownloadManager {
public:
    static constexpr char kNoNetworkMessage[] = "您的网络未连接，请连通网络后再试。";
    static constexpr char kNoWifiQuestion[] = "您的Wi-Fi未连接，是否继续下载？";
    static constexpr char kNoWifiNo[] = "否";
    static constexpr char kNoWifiYes[] = "是";
    // Larger items (in megabytes) ask before downloading off Wi-Fi.
    static constexpr double kNoWifiAskAboveMegabytes = 3;
    static constexpr double kBytesPerMegabyte = 1048576;

    static ZODOdevDownloadManager& sharedInstance();

    ZODOdevDownloadManager();
    // Stops every download without touching their persisted state: the app is going, and the
    // next launch shows them paused.
    ~ZODOdevDownloadManager();
    ZODOdevDownloadManager(const ZODOdevDownloadManager&) = delete;
    ZODOdevDownloadManager& operator=(const ZODOdevDownloadManager&) = delete;

    platform::OperationQueue& queue() { return queue_; }

    // Checks the network and the Wi-Fi rule, then queues the item.
    void addDownloadTask(const std::shared_ptr<BookModel>& book);
    // Cancels the item's task (paused event); without one the item just reads paused.
    void cancelDownloadTask(const std::shared_ptr<BookModel>& book);
    // Cancels every task, queued or running.
    void cancelAllDownloadTasks();
    // Queues the item without the network checks.
    void _addDownloadTask(const std::shared_ptr<BookModel>& book);

    // The item's live task, if any.
    std::shared_ptr<ZODOdevDownloadTask> taskForIdentifier(const QString& identifier);

private:
    platform::OperationQueue queue_;
    // Tasks by download identifier, held weakly: an entry empties once its task is gone.
    std::map<QString, std::weak_ptr<ZODOdevDownloadTask>> tasksMap_;
};
