#pragma once
// A database connection behind its own serial queue: every block that uses the connection runs
// on that queue, one at a time, while its caller waits.
//
// A block that starts another block of the same queue (directly, or through code it waits for)
// would wait for itself; the queue stops the process with a message instead of hanging.

#include <QtCore/QString>

#include <functional>
#include <memory>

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

private:
    KQDatabaseQueue(std::unique_ptr<KQDatabase> db, std::shared_ptr<platform::DispatchQueue> queue);

    std::unique_ptr<KQDatabase> db_;
    std::shared_ptr<platform::DispatchQueue> queue_;
};
