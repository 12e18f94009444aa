#include "src/data/KQDatabaseQueue.h"

#include "src/data/KQDatabase.h"

#include "platform/core/DispatchQueue.h"

namespace {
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
