/*
 * Shares a fixed number of source bytes among chapters converting at once. reserve() blocks until
 * its bytes fit, and the Reservation returns them when destroyed or overwritten, through a raw
 * pointer, so the budget must outlive it.
 */
#include "epub/ChapterConversionBudget.h"

#include <algorithm>

ChapterConversionBudget::Reservation&
ChapterConversionBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        if (budget_) {
            budget_->release(bytes_);
        }
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = other.bytes_;
    }
    return *this;
}

ChapterConversionBudget::Reservation::~Reservation() {
    if (budget_) {
        budget_->release(bytes_);
    }
}

ChapterConversionBudget::Reservation ChapterConversionBudget::reserve(qint64 bytes) {
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(mutex_);
    // With a budget of 8 MB and 6 MB taken, 2 MB enters and 3 MB waits; 20 MB enters only when
    // nothing is in flight.
    room_.wait(lock, [&] { return inFlight_ == 0 || inFlight_ + bytes <= bytes_; });
    inFlight_ += bytes;
    ++chapters_;
    return Reservation(this, bytes);
}

qint64 ChapterConversionBudget::bytesInFlight() const {
    const std::lock_guard lock(mutex_);
    return inFlight_;
}

int ChapterConversionBudget::chaptersInFlight() const {
    const std::lock_guard lock(mutex_);
    return chapters_;
}

void ChapterConversionBudget::release(qint64 bytes) {
    {
        const std::lock_guard lock(mutex_);
        inFlight_ -= bytes;
        --chapters_;
    }
    // Waiters ask for different sizes, so all of them wake and test again.
    room_.notify_all();
}
