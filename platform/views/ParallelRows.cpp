#include "platform/views/ParallelRows.h"

#include "platform/core/DispatchQueue.h"

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <memory>

namespace platform {

namespace {

// One call's bands. Shared with the workers: one that starts after every band is taken finds
// nothing left and never calls `draw`, which may be gone by then.
struct Bands {
    const std::function<void(int, int)>* draw = nullptr;
    int rows = 0;
    int bandRows = 1;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    void work() {
        for (int band = next.fetch_add(1); band < count; band = next.fetch_add(1)) {
            const int first = band * bandRows;
            (*draw)(first, std::min(rows, first + bandRows) - 1);
            if (done.fetch_add(1) + 1 == count) {
                done.notify_all();
            }
        }
    }
};

} // namespace

void ParallelRows::forEachBand(int rows, int bandRows, const std::function<void(int, int)>& draw) {
    if (rows <= 0) {
        return;
    }
    const int size = std::max(1, bandRows);
    const int count = (rows + size - 1) / size;
    const int helpers = std::min(count, QThread::idealThreadCount()) - 1;
    if (helpers <= 0) {
        draw(0, rows - 1);
        return;
    }
    auto bands = std::make_shared<Bands>();
    bands->draw = &draw;
    bands->rows = rows;
    bands->bandRows = size;
    bands->count = count;
    const std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::global(DispatchQueue::Priority::High);
    for (int i = 0; i < helpers; ++i) {
        queue->async([bands] { bands->work(); });
    }
    bands->work();
    // The bands the workers took may still be drawing.
    for (int done = bands->done.load(); done < count; done = bands->done.load()) {
        bands->done.wait(done);
    }
}

} // namespace platform
