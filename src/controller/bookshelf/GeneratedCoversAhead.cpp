/*
 * Draws placeholder covers on one serial queue and hands them out by title and size. Each cover is
 * shared between the list and its queued task, so dropping it from the list only marks it
 * forgotten and the task can still finish with it. take blocks until its cover is drawn. The list
 * itself has no lock and belongs to the calling thread; only the state inside a cover is guarded.
 */
#include "src/controller/bookshelf/GeneratedCoversAhead.h"

#include "src/controller/bookshelf/BookShelfCellLook.h"

#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

// Latin and Chinese, as titles are.
constexpr char kPreparingTitle[] = "Cover 封面";

const std::shared_ptr<platform::DispatchQueue>& generatedCoverQueue() {
    static const std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::createSerial(QStringLiteral("zozuru.bookcover.generated"));
    return queue;
}

} // namespace

// Title and size never change, so both threads read them without the lock; the mutex guards the
// two flags and the image.
struct GeneratedCoversAhead::Cover {
    Cover(QString t, const QSizeF& s)
        : title(std::move(t))
        , size(s) {}

    // Draws the cover unless it was forgotten first (cover thread).
    void draw() {
        {
            const std::lock_guard lock(mutex);
            if (forgotten) {
                return;
            }
        }
        // Drawn without the lock, so forget() does not wait for a drawing. A cover forgotten from
        // here on is still drawn to the end.
        platform::Image drawn = BookShelfCellLook::generatedCover(title, size);
        {
            const std::lock_guard lock(mutex);
            image = std::move(drawn);
            done = true;
        }
        ready.notify_all();
    }
    platform::Image wait() {
        std::unique_lock lock(mutex);
        // The predicate covers a drawing that finished before the wait began. A forgotten cover
        // may never become done, so only covers still in the list may be waited for.
        ready.wait(lock, [this] { return done; });
        return image;
    }
    void forget() {
        const std::lock_guard lock(mutex);
        forgotten = true;
    }

    const QString title;
    const QSizeF size;
    std::mutex mutex;
    std::condition_variable ready;
    bool forgotten = false;
    bool done = false;
    platform::Image image;
};

GeneratedCoversAhead::~GeneratedCoversAhead() {
    clear();
}

void GeneratedCoversAhead::prepare(const QSizeF& size) {
    generatedCoverQueue()->async(
        [size] { BookShelfCellLook::generatedCover(QString::fromUtf8(kPreparingTitle), size); });
}

void GeneratedCoversAhead::add(const QString& title, const QSizeF& size) {
    auto cover = std::make_shared<Cover>(title, size);
    covers_.push_back(cover);
    generatedCoverQueue()->async([cover] { cover->draw(); });
}

void GeneratedCoversAhead::want(const QStringList& titles, const QSizeF& size) {
    std::vector<std::shared_ptr<Cover>> kept;
    for (const std::shared_ptr<Cover>& cover : covers_) {
        if (cover->size == size && titles.contains(cover->title)) {
            kept.push_back(cover);
        } else {
            cover->forget();
        }
    }
    covers_ = std::move(kept);
    for (const QString& title : titles) {
        // The title is enough here because the covers kept all have this size. A title listed
        // twice finds its first entry and is queued once.
        const bool queued = std::any_of(covers_.begin(), covers_.end(),
                                        [&](const auto& cover) { return cover->title == title; });
        if (!queued) {
            add(title, size);
        }
    }
}

platform::Image GeneratedCoversAhead::take(const QString& title, const QSizeF& size) {
    for (const std::shared_ptr<Cover>& cover : covers_) {
        if (cover->title == title && cover->size == size) {
            // The cover stays in the list, so taking it again returns the same image without
            // waiting.
            return cover->wait();
        }
    }
    return {};
}

void GeneratedCoversAhead::clear() {
    for (const std::shared_ptr<Cover>& cover : covers_) {
        cover->forget();
    }
    covers_.clear();
}
