#include "platform/core/DispatchQueue.h"

#include "platform/core/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QtGlobal>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Where the code on a thread runs: the queue of the innermost block and, through the sync()
// that led there, the frames of the callers waiting on it (possibly on another thread, which
// is blocked for as long as this frame lives).
struct Frame {
    const DispatchQueue::Core* queue;
    const Frame* caller;
};

const Frame*& currentFrame() {
    thread_local const Frame* frame = nullptr;
    return frame;
}

class FrameScope {
public:
    FrameScope(const DispatchQueue::Core* queue, const Frame* caller)
        : frame_{queue, caller}
        , saved_(currentFrame()) {
        currentFrame() = &frame_;
    }
    ~FrameScope() { currentFrame() = saved_; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    const Frame frame_;
    const Frame* const saved_;
};

void runInFrame(const DispatchQueue::Core* queue, const Frame* caller,
                const DispatchQueue::Block& fn) {
    const FrameScope scope(queue, caller);
    fn();
}

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Deadlock detection. Each serial queue knows the thread that holds it (runs one of its
// blocks), each thread the queue it waits for in sync(); the main thread always holds the
// main queue. A new wait whose chain of holders and waits leads back to the waiting thread
// can never end. Every wait registers under one lock, so the wait that closes a cycle sees it.
struct Waiter {
    const DispatchQueue::Core* waitingFor = nullptr;
};

std::mutex& graphMutex() {
    static std::mutex mutex;
    return mutex;
}

Waiter& thisThreadWaiter() {
    thread_local Waiter waiter;
    return waiter;
}

// The main thread's waiter, once the main thread has waited on anything; under graphMutex().
Waiter*& mainThreadWaiter() {
    static Waiter* waiter = nullptr;
    return waiter;
}

} // namespace

class DispatchQueue::Core {
public:
    Core(QString label, bool serial)
        : label(std::move(label))
        , serial(serial) {}
    virtual ~Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    virtual void async(Block fn) = 0;
    virtual void sync(const Block& fn) = 0;
    virtual void shutdown() {}
    virtual bool isCurrent() const {
        for (const Frame* frame = currentFrame(); frame; frame = frame->caller) {
            if (frame->queue == this) {
                return true;
            }
        }
        return false;
    }
    // The waiter of the thread holding this queue, if any; read under graphMutex().
    virtual const Waiter* holderLocked() const { return nullptr; }

    // Registers that the calling thread is about to wait for this queue; aborts when that wait
    // could never end.
    void beginWait() const {
        const std::lock_guard lock(graphMutex());
        Waiter& me = thisThreadWaiter();
        if (isMainThread()) {
            mainThreadWaiter() = &me;
        }
        for (const Core* queue = this; queue;) {
            const Waiter* holder = queue->holderLocked();
            if (!holder) {
                break;
            }
            if (holder == &me) {
                qFatal("DispatchQueue: sync onto serial queue \"%s\" from code that runs in it, "
                       "or that it waits for, would never return",
                       qUtf8Printable(label));
            }
            queue = holder->waitingFor;
        }
        me.waitingFor = this;
    }

    static void endWait() {
        const std::lock_guard lock(graphMutex());
        thisThreadWaiter().waitingFor = nullptr;
    }

    const QString label;
    const bool serial;
};

namespace {

using Core = DispatchQueue::Core;
using Block = DispatchQueue::Block;

class MainCore final : public Core {
public:
    MainCore()
        : Core(QStringLiteral("main"), true) {}

    void async(Block fn) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            qWarning("DispatchQueue: no application object; a main-queue block is dropped");
            return;
        }
        QMetaObject::invokeMethod(
            app, [this, fn = std::move(fn)] { runInFrame(this, nullptr, fn); },
            Qt::QueuedConnection);
    }

    void sync(const Block& fn) override {
        if (isMainThread()) {
            runInFrame(this, currentFrame(), fn);
            return;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            qWarning("DispatchQueue: no application object; a main-queue block is dropped");
            return;
        }
        beginWait();
        const Frame* caller = currentFrame();
        QMetaObject::invokeMethod(
            app, [this, caller, &fn] { runInFrame(this, caller, fn); },
            Qt::BlockingQueuedConnection);
        endWait();
    }

    bool isCurrent() const override { return isMainThread() || Core::isCurrent(); }

    const Waiter* holderLocked() const override { return mainThreadWaiter(); }
};

class SerialCore final : public Core {
public:
    explicit SerialCore(QString label)
        : Core(std::move(label), true) {}

    static std::shared_ptr<SerialCore> create(QString label) {
        auto core = std::make_shared<SerialCore>(std::move(label));
        core->thread_ = std::thread([core] { core->loop(); });
        return core;
    }

    void async(Block fn) override {
        {
            const std::lock_guard lock(mutex_);
            items_.push_back(Item{std::move(fn), nullptr});
        }
        cv_.notify_all();
    }

    void sync(const Block& fn) override {
        std::unique_lock lock(mutex_);
        if (running_ || !items_.empty()) {
            lock.unlock();
            beginWait();
            lock.lock();
            // The worker hands the queue over when it reaches this place in the line.
            Handoff handoff{&thisThreadWaiter()};
            items_.push_back(Item{{}, &handoff});
            cv_.notify_all();
            cv_.wait(lock, [&handoff] { return handoff.granted; });
        } else {
            running_ = true;
            setHolder(&thisThreadWaiter());
        }
        lock.unlock();
        const Release release(*this);
        runInFrame(this, currentFrame(), fn);
    }

    void shutdown() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach(); // the loop drains what is left, then the thread ends
        } else if (thread_.joinable()) {
            thread_.join();
        }
    }

    const Waiter* holderLocked() const override { return holder_; }

private:
    struct Handoff {
        Waiter* caller;
        bool granted = false;
    };
    struct Item {
        Block fn;
        Handoff* handoff; // set for a sync() waiting its turn
    };

    // Gives the queue back after a block of sync() has run.
    class Release {
    public:
        explicit Release(SerialCore& core)
            : core_(core) {}
        ~Release() {
            bool wake;
            {
                const std::lock_guard lock(core_.mutex_);
                core_.setHolder(nullptr);
                core_.running_ = false;
                // The worker only waits for work; waking it for none costs every sync().
                wake = !core_.items_.empty() || core_.stopping_;
            }
            if (wake) {
                core_.cv_.notify_all();
            }
        }
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;

    private:
        SerialCore& core_;
    };

    void setHolder(const Waiter* holder) {
        const std::lock_guard lock(graphMutex());
        holder_ = holder;
    }

    void loop() {
        nameThread();
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return !running_ && (!items_.empty() || stopping_); });
            if (items_.empty()) {
                return;
            }
            Item item = std::move(items_.front());
            items_.pop_front();
            running_ = true;
            if (item.handoff) {
                {
                    const std::lock_guard graph(graphMutex());
                    holder_ = item.handoff->caller;
                    item.handoff->caller->waitingFor = nullptr;
                }
                item.handoff->granted = true;
                cv_.notify_all();
                continue;
            }
            setHolder(&thisThreadWaiter());
            lock.unlock();
            runInFrame(this, nullptr, item.fn);
            item.fn = nullptr; // the block's captures go before the next block starts
            lock.lock();
            setHolder(nullptr);
            running_ = false;
        }
    }

    void nameThread() const {
        // Linux keeps 15 bytes of a thread name.
        const QByteArray name = label.toUtf8().left(15);
        pthread_setname_np(pthread_self(), name.constData());
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> items_;
    bool running_ = false;
    bool stopping_ = false;
    const Waiter* holder_ = nullptr; // under graphMutex()
    std::thread thread_;
};

// The priority of the global pool whose block runs on this thread; High elsewhere.
thread_local DispatchQueue::Priority runningPriority = DispatchQueue::Priority::High;

class ConcurrentCore final : public Core {
public:
    explicit ConcurrentCore(const QString& label)
        : Core(label, false) {
        pool_.setObjectName(label);
        // Blocks of a concurrent queue may wait on each other, so even a one-core machine
        // gets two threads.
        pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    }

    void async(Block fn) override {
        pool_.start([this, fn = std::move(fn)] {
            const DispatchQueue::Priority outer = std::exchange(runningPriority, priority_);
            runInFrame(this, nullptr, fn);
            runningPriority = outer;
        });
    }
    void setPriority(DispatchQueue::Priority priority) { priority_ = priority; }

    void sync(const Block& fn) override { runInFrame(this, currentFrame(), fn); }

    // Ends the pool's threads once their blocks have run. A block that waits for the main
    // thread, which no longer runs its events here, would never end: the wait is bounded, and
    // the pool's destructor waits for what is left.
    void shutdown() override { pool_.waitForDone(kShutdownWaitMs); }

    // A block queued is taken by a thread at once unless all are busy, so no thread busy means
    // nothing queued either.
    bool isIdle() const { return pool_.activeThreadCount() == 0; }

private:
    static constexpr int kShutdownWaitMs = 10000;
    // A pool per priority, so that background work never takes the threads of urgent work.
    QThreadPool pool_;
    DispatchQueue::Priority priority_ = DispatchQueue::Priority::Default;
};

} // namespace

DispatchQueue::DispatchQueue(std::shared_ptr<Core> core)
    : core_(std::move(core)) {}

DispatchQueue::~DispatchQueue() {
    core_->shutdown();
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    static const std::shared_ptr<DispatchQueue> queue(
        new DispatchQueue(std::make_shared<MainCore>()));
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
    static const std::array<std::shared_ptr<DispatchQueue>, 4> queues = [] {
        // Work on these queues hands its results to the main queue, also while the process
        // exits: made first, the main queue is destroyed after them.
        main();
        const auto make = [](const char* label, Priority priority) {
            auto core = std::make_shared<ConcurrentCore>(QString::fromLatin1(label));
            core->setPriority(priority);
            return std::shared_ptr<DispatchQueue>(new DispatchQueue(std::move(core)));
        };
        // The exit handlers of libraries set up after this point (OpenSSL's) run before these
        // queues would be destroyed; their threads end with the application object instead.
        qAddPostRoutine(&endGlobalThreads);
        return std::array<std::shared_ptr<DispatchQueue>, 4>{
            make("global.high", Priority::High), make("global.default", Priority::Default),
            make("global.low", Priority::Low), make("global.background", Priority::Background)};
    }();
    return queues[static_cast<std::size_t>(priority)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::helpers() {
    return global(runningPriority);
}

bool DispatchQueue::globalQueuesIdle() {
    for (const Priority priority :
         {Priority::High, Priority::Default, Priority::Low, Priority::Background}) {
        if (!static_cast<const ConcurrentCore&>(*global(priority)->core_).isIdle()) {
            return false;
        }
    }
    return true;
}

void DispatchQueue::endGlobalThreads() {
    for (const Priority priority :
         {Priority::High, Priority::Default, Priority::Low, Priority::Background}) {
        global(priority)->core_->shutdown();
    }
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const QString& label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(SerialCore::create(label)));
}

void DispatchQueue::after(qint64 delayMs, std::shared_ptr<DispatchQueue> queue, Block fn) {
    if (!queue) {
        return;
    }
    if (queue == main()) {
        Clock::current().schedule(
            delayMs,
            [queue = std::move(queue), fn = std::move(fn)] {
                runInFrame(queue->core_.get(), nullptr, fn);
            },
            QCoreApplication::instance());
        return;
    }
    Clock::current().schedule(delayMs,
                              [queue = std::move(queue), fn = std::move(fn)] { queue->async(fn); });
}

void DispatchQueue::async(Block fn) {
    core_->async(std::move(fn));
}

void DispatchQueue::sync(const Block& fn) {
    core_->sync(fn);
}

QString DispatchQueue::label() const {
    return core_->label;
}

bool DispatchQueue::isSerial() const {
    return core_->serial;
}

bool DispatchQueue::isCurrent() const {
    return core_->isCurrent();
}

} // namespace platform
