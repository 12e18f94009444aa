#include "src/data/KQDatabaseQueue.h"

#include "src/data/KQDatabase.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDatabaseQueue, "zozuru.database")
constexpr char kQueueLabel[] = "zozuru.database";
constexpr char kExclusiveLocking[] = "PRAGMA locking_mode=EXCLUSIVE";
} // namespace

std::shared_ptr<KQDatabaseQueue> KQDatabaseQueue::databaseQueueWithPath(const QString& path) {
    auto db = std::make_unique<KQDatabase>(path);
    if (!db->open()) {
        return nullptr;
    }
    // After start this connection is the only one on the file, so it keeps its lock instead
    // of taking and dropping it around every statement.
    db->executeUpdate(QString::fromLatin1(kExclusiveLocking));
    return std::shared_ptr<KQDatabaseQueue>(new KQDatabaseQueue(
        std::move(db), platform::DispatchQueue::createSerial(QString::fromLatin1(kQueueLabel))));
}

KQDatabaseQueue::KQDatabaseQueue(std::unique_ptr<KQDatabase> db,
                                 std::shared_ptr<platform::DispatchQueue> queue)
    : db_(std::move(db))
    , queue_(std::move(queue)) {}

KQDatabaseQueue::~KQDatabaseQueue() {
    // The last block may still be running on another thread; close once it is done.
    queue_->sync([this] { db_->close(); });
}

QString KQDatabaseQueue::path() const {
    return db_->databasePath();
}

void KQDatabaseQueue::inDatabase(const Block& block) {
    queue_->sync([this, &block] { block(*db_); });
}

void KQDatabaseQueue::inDatabaseLater(Block block) {
    bool first = false;
    {
        const std::lock_guard lock(gatheredMutex_);
        first = gathered_.empty();
        gathered_.push_back(std::move(block));
    }
    // One run per gathering: the writes given before it starts join it. The queue is destroyed
    // only after the blocks queued on it have run, so `this` outlives the run.
    if (first) {
        queue_->async([this] { runGatheredWrites(); });
    }
}

void KQDatabaseQueue::runGatheredWrites() {
    std::vector<Block> blocks;
    {
        const std::lock_guard lock(gatheredMutex_);
        blocks.swap(gathered_);
    }
    if (blocks.empty()) {
        return;
    }
    const bool own = !db_->inTransaction() && db_->beginTransaction();
    for (const Block& block : blocks) {
        block(*db_);
    }
    if (own && !db_->commit()) {
        qCWarning(lcDatabaseQueue) << "gathered writes not committed:" << db_->lastErrorMessage();
        db_->rollback();
    }
}
