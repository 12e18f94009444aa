#pragma once
// A database connection behind its own serial queue: every block that uses the connection runs
// on that queue, one at a time, while its caller waits.
//
// A block that starts another block of the same queue (directly, or through code it waits for)
// would wait for itself; the queue stops the process with a message instead of hanging.
//
// Writes nobody waits for go through inDatabaseLater(): they gather while the queue is busy and
// run together in one transaction, in the order they were given, before any block queued after
// them, so a later read sees them.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class KQDatabase;

namespace platform {
class DispatchQueue;
}

class KQDatabaseQueue {
public:
    using Block = std::function<void(KQDatabase& db)>;

    // A queue with its own connection on the file; null when the file cannot be opened.
    static std::shared_ptr<KQDatabaseQueue> databaseQueueWithPath(const QString& path);

    ~KQDatabaseQueue();
    KQDatabaseQueue(const KQDatabaseQueue&) = delete;
    KQDatabaseQueue& operator=(const KQDatabaseQueue&) = delete;

    QString path() const;
    // Runs the block with the connection on the queue and returns when it has run.
    void inDatabase(const Block& block);
    // Queues a write and returns at once. The blocks gathered until the queue takes them run
    // in one transaction; a block must not begin or end transactions itself.
    void inDatabaseLater(Block block);

private:
    KQDatabaseQueue(std::unique_ptr<KQDatabase> db, std::shared_ptr<platform::DispatchQueue> queue);
    // Runs the gathered writes in one transaction; on the queue.
    void runGatheredWrites();

    std::unique_ptr<KQDatabase> db_;
    std::shared_ptr<platform::DispatchQueue> queue_;
    std::mutex gatheredMutex_;
    std::vector<Block> gathered_;
};
