#include "pdf/PdfContext.h"

#include "pdf/fontmap.h"
#include "util/UIDeviceAddition.h"

#include <mupdf/fitz.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace pdf {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The mutexes MuPDF asks for by number, shared by a context and all its clones.
std::array<std::mutex, FZ_LOCK_MAX>& libraryLocks() {
    // Never destroyed: renders still running while the process exits take them.
    static auto* const locks = new std::array<std::mutex, FZ_LOCK_MAX>;
    return *locks;
}

void lockLibrary(void* user, int lock) {
    static_cast<std::array<std::mutex, FZ_LOCK_MAX>*>(user)->at(size_t(lock)).lock();
}

void unlockLibrary(void* user, int lock) {
    static_cast<std::array<std::mutex, FZ_LOCK_MAX>*>(user)->at(size_t(lock)).unlock();
}

// round(physical memory in MiB / 64) x 8 MiB. Unreadable memory gives MuPDF's default: a
// size of 0 would mean a store without limit.
size_t storeSize() {
    const qint64 physical = UIDeviceAddition::physicalMemoryBytes();
    const qint64 size = std::llround(double(physical / kMiB) / 64.0) * 8 * kMiB;
    return size > 0 ? size_t(size) : size_t(FZ_STORE_DEFAULT);
}

// The clones this thread made, by base; dropped when the thread ends.
class ThreadClones {
public:
    ThreadClones() = default;
    ThreadClones(const ThreadClones&) = delete;
    ThreadClones& operator=(const ThreadClones&) = delete;
    ~ThreadClones() {
        for (const auto& [base, clone] : clones_) {
            fz_drop_context(clone);
        }
    }

    fz_context* cloneOf(fz_context* base) {
        auto found = clones_.find(base);
        if (found != clones_.end()) {
            return found->second;
        }
        fz_context* clone = fz_clone_context(base);
        if (clone) {
            clones_.emplace(base, clone);
        }
        return clone;
    }

private:
    std::map<fz_context*, fz_context*> clones_;
};

} // namespace

fz_context* sharedContext() {
    static std::mutex creating;
    static fz_context* shared = nullptr;
    const std::lock_guard lock(creating);
    if (!shared) {
        const fz_locks_context locks{&libraryLocks(), lockLibrary, unlockLibrary};
        shared = fz_new_context(nullptr, &locks, storeSize());
        if (shared) {
            fontmap_install_hooks(shared);
        }
    }
    return shared;
}

fz_context* threadContext(fz_context* base) {
    if (!base) {
        return nullptr;
    }
    // Plain pointers, so a call made after the thread's own objects have been destroyed (the
    // main thread letting a document go while the process exits) still finds valid state; the
    // clones made after that are left to the process's end.
    thread_local ThreadClones* clones = nullptr;
    thread_local bool reaped = false;
    if (!clones) {
        clones = new ThreadClones;
        if (!reaped) {
            struct Reaper {
                ~Reaper() {
                    delete clones;
                    clones = nullptr;
                    reaped = true;
                }
            };
            thread_local Reaper reaper;
        }
    }
    return clones->cloneOf(base);
}

std::recursive_mutex& fontTableMutex() {
    // Never destroyed, like the tables it guards.
    static auto* const mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace pdf
