// The shelf's helpers on the book entity: open-error texts and their storing, and the
// unpacking time stamp with its observers.

#include "src/data/BookModel.h"

#include "src/data/RXDBManager.h"

#include <vector>

namespace {

constexpr char kUnknownError[] = "未知错误";
constexpr char kUnzipFailed[] = "解压失败";
constexpr char kParseFailed[] = "解析失败";
constexpr char kReplaced[] = "已变更";

} // namespace

// Code 0 has no case of its own, so a book without any error also gets the unknown-error text;
// check openErrorCode() before showing it.
QString BookModel::openErrorDescription() const {
    switch (openErrorCode_) {
    case OpenErrorUnzip:
        return QString::fromUtf8(kUnzipFailed);
    case OpenErrorParse:
        return QString::fromUtf8(kParseFailed);
    case OpenErrorReplaced:
        return QString::fromUtf8(kReplaced);
    default:
        return QString::fromUtf8(kUnknownError);
    }
}

// The field is set before the database call because the manager is handed the entity, not the
// code.
void BookModel::syncOpenErrorCode(qint8 code) {
    openErrorCode_ = code;
    RXDBManager::sharedInstance().syncOpenBookErrorCode(*this);
}

double BookModel::unzippedTime() const {
    const std::lock_guard lock(unzippedMutex_);
    return unzippedTime_;
}

void BookModel::setUnzippedTime(double time) {
    // The observers are copied under the lock and called outside it. The mutex is not recursive,
    // so an observer that reads unzippedTime() or removes itself would otherwise deadlock. Both
    // rounds use this one copy, so an observer added in between hears neither call.
    std::vector<UnzippedTimeObserver> observers;
    {
        const std::lock_guard lock(unzippedMutex_);
        for (const auto& [id, observer] : unzippedObservers_) {
            observers.push_back(observer);
        }
    }
    for (const UnzippedTimeObserver& observer : observers) {
        observer(true);
    }
    {
        const std::lock_guard lock(unzippedMutex_);
        unzippedTime_ = time;
    }
    for (const UnzippedTimeObserver& observer : observers) {
        observer(false);
    }
}

std::uint64_t BookModel::addUnzippedTimeObserver(UnzippedTimeObserver observer) {
    const std::lock_guard lock(unzippedMutex_);
    const std::uint64_t id = nextObserverId_++;
    unzippedObservers_.emplace(id, std::move(observer));
    return id;
}

// An unknown id is ignored. A setUnzippedTime() already running on another thread holds its own
// copy and may still call the removed observer.
void BookModel::removeUnzippedTimeObserver(std::uint64_t id) {
    const std::lock_guard lock(unzippedMutex_);
    unzippedObservers_.erase(id);
}
