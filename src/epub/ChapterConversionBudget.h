#pragma once
// How much chapter source the pagination runs of one queue convert at once. A chapter's styled
// text and its shaping take several times its bytes, so with as many runs as cores a few large
// chapters at once would take the memory of the whole process: a run waits until the chapters
// converting beside it leave room for its own. A chapter larger than the whole budget runs once
// the others have finished, alone. Safe from any thread.

#include <QtCore/QtGlobal>

#include <condition_variable>
#include <mutex>
#include <utility>

class ChapterConversionBudget {
public:
    // Source bytes in flight that keep a process with as many runs as cores under 150 MB.
    static constexpr qint64 kDefaultBytes = 8 * 1024 * 1024;

    explicit ChapterConversionBudget(qint64 bytes = kDefaultBytes)
        : bytes_(bytes) {}

    // Room for one chapter, held until it goes.
    class Reservation {
    public:
        Reservation() = default;
        Reservation(ChapterConversionBudget* budget, qint64 bytes)
            : budget_(budget)
            , bytes_(bytes) {}
        Reservation(Reservation&& other) noexcept
            : budget_(std::exchange(other.budget_, nullptr))
            , bytes_(other.bytes_) {}
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        ChapterConversionBudget* budget_ = nullptr;
        qint64 bytes_ = 0;
    };

    // Waits until `bytes` fit beside the chapters converting now (at once when none is).
    Reservation reserve(qint64 bytes);

    qint64 bytesInFlight() const;
    // The chapters holding room now.
    int chaptersInFlight() const;

private:
    void release(qint64 bytes);

    const qint64 bytes_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    qint64 inFlight_ = 0;
    int chapters_ = 0;
};
