#pragma once
// The one uploader of reading sessions: the signed-in user's sessions not yet on the server go
// to the community's "/reading_data.json" in batches of 50 form posts, one at a time. An
// accepted batch marks the rows it sent, each only while its end is still the one sent; a
// batch that fails in transport cancels the rest, which go next time. The upload's end and a
// failed batch are posted under ShellManagers' two names. Called on the main thread, where
// its callbacks and notifications come; the sessions are read and the batches built on a
// background queue.

#include "src/data/RXDBManager.h"

#include "platform/net/HttpRequestQueue.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct ReadStatistics;

class BookReadStatsSyncDelegate {
public:
    static constexpr char kReadingDataResource[] = "/reading_data.json";
    static constexpr char kUserNameQuery[] = "?qv_user_name=";
    // Set once the one-time re-upload of every store-book session was asked for.
    static constexpr char kMarkAllEbookNotSyncedKey[] = "zzzzMarkAllEbookNotSynced";
    static constexpr char kLastDtKey[] = "lastDt";
    static constexpr int kBatchSize = 50;
    static constexpr double kRequestTimeoutSeconds = 30;
    // A book read this far is reported with its fraction.
    static constexpr double kFinishedPercent = 0.95;

    static BookReadStatsSyncDelegate& sharedInstance();

    // True when an upload started (one of the two notifications follows); false without a
    // network, while an upload runs, for a visitor, or with nothing to send.
    bool syncStatistic();
    bool isPushing() const;
    QString userPin() const;
    platform::HttpRequestQueue& queue() { return *queue_; }

    void onDidFinishSyncPerBatch(const platform::HttpRequestQueue::Request& request);
    void onDidFailedSync(const platform::HttpRequestQueue::Request& request);
    void onDidFinishedQueue();

    // One entry of a batch's "data" list.
    static QVariantMap sessionEntry(const ReadStatistics& session);
    // The address of every batch of that user's upload.
    static QString batchAddress(const QString& userPin);

    BookReadStatsSyncDelegate(const BookReadStatsSyncDelegate&) = delete;
    BookReadStatsSyncDelegate& operator=(const BookReadStatsSyncDelegate&) = delete;

private:
    BookReadStatsSyncDelegate();

    // What every batch of one upload carries besides its sessions.
    struct BatchFrame {
        QString address;
        QString userPin;
        QVariantMap device;
        // The enterprise edition's company and department ids.
        std::optional<std::pair<qint64, qint64>> company;
    };

    // The one-time re-upload over Wi-Fi.
    static void markAllEbookNotSyncedOnce();
    // The form post of one batch, with the rows it sends in its user info. Any thread.
    static platform::HttpRequestQueue::Request
    makeBatch(const std::vector<std::shared_ptr<ReadStatistics>>& sessions, size_t from, size_t to,
              const BatchFrame& frame, QHash<qint64, double>& percents);
    // Main thread: queues the built batches and sends them.
    void startBatches(const std::vector<platform::HttpRequestQueue::Request>& batches);

    std::unique_ptr<platform::HttpRequestQueue> queue_;
    // The batches of a started upload are being built.
    bool preparing_ = false;
};
