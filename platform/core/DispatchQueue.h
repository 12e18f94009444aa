#pragma once
// Queues that run blocks: the main queue (the Qt main thread), named serial queues (one worker
// thread each, blocks one at a time in FIFO order) and global concurrent queues by priority.
//
// sync() runs the block on the calling thread once the queue is free, as the mobile platform
// does, so code that waits on a serial queue from the main thread may still sync back onto the
// main queue. A sync that can never return (onto a serial queue the calling code already runs
// in, directly or through a chain of syncs it waits on) is a programming error: the process
// logs the queue's label and aborts, in every build type.

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

class DispatchQueue {
public:
    using Block = std::function<void()>;

    enum class Priority { High, Default, Low, Background };

    // The queue of the Qt main thread. async() posts to the event loop; sync() from the main
    // thread runs inline, from another thread it waits for the main thread to run it.
    static std::shared_ptr<DispatchQueue> main();
    // A concurrent queue on a thread pool of its own per priority; blocks may run in parallel.
    // When the application object goes, the blocks still running are waited for (a while) and
    // the pools' threads end: their thread-local state (OpenSSL's, ICU's) is let go while those
    // libraries still stand, not after their exit handlers have taken them down.
    static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
    // The global queue for helpers of the block running now: the pool that runs it, so that
    // threads helping background work never take the threads of urgent work; High elsewhere
    // (the main thread, serial queues).
    static std::shared_ptr<DispatchQueue> helpers();
    // Whether no block of the global queues waits or runs now (a test waits for it before the
    // next case, so that no work of one case runs into the next).
    static bool globalQueuesIdle();
    // A new serial queue with its own worker thread. Destroying the last handle lets the blocks
    // already queued run to the end, then joins the thread (from inside one of its own blocks,
    // the thread finishes them and exits on its own).
    static std::shared_ptr<DispatchQueue> createSerial(const QString& label);

    // Runs fn on `queue` after `delayMs` of clock time. The queue is kept alive until then.
    // Main-queue blocks run at the clock's firing on the main thread.
    static void after(qint64 delayMs, std::shared_ptr<DispatchQueue> queue, Block fn);

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Queues fn and returns at once. Safe from any thread.
    void async(Block fn);
    // Runs fn and returns when it has run: on a serial queue after every block queued before it
    // and with no other block of the queue running meanwhile.
    void sync(const Block& fn);

    QString label() const;
    bool isSerial() const;
    // True while the calling code runs inside a block of this queue, also when it got there
    // through sync() calls from such a block. Every code on the main thread is on the main queue.
    bool isCurrent() const;

    // The workings of one kind of queue; defined in the source.
    class Core;

private:
    explicit DispatchQueue(std::shared_ptr<Core> core);
    // Ends the global queues' threads (run as the application object goes).
    static void endGlobalThreads();

    std::shared_ptr<Core> core_;
};

} // namespace platform
