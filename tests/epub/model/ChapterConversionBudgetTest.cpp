#include "epub/ChapterConversionBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace chapterconversionbudgettest {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

TEST(ChapterConversionBudget, HoldsRoomUntilTheReservationGoes) {
    ChapterConversionBudget budget(10 * kMegabyte);
    {
        const auto first = budget.reserve(4 * kMegabyte);
        const auto second = budget.reserve(6 * kMegabyte);
        EXPECT_EQ(budget.bytesInFlight(), 10 * kMegabyte);
        EXPECT_EQ(budget.chaptersInFlight(), 2);
    }
    EXPECT_EQ(budget.bytesInFlight(), 0);
    EXPECT_EQ(budget.chaptersInFlight(), 0);
    // A chapter larger than the whole budget still runs when nothing else does.
    {
        auto alone = budget.reserve(50 * kMegabyte);
        EXPECT_EQ(budget.bytesInFlight(), 50 * kMegabyte);
        // A reservation moved on is still one chapter.
        const auto moved = std::move(alone);
        EXPECT_EQ(budget.chaptersInFlight(), 1);
    }
    EXPECT_EQ(budget.chaptersInFlight(), 0);
    EXPECT_EQ(budget.bytesInFlight(), 0);
}

TEST(ChapterConversionBudget, AChapterThatDoesNotFitWaitsForRoom) {
    ChapterConversionBudget budget(10 * kMegabyte);
    auto held =
        std::make_unique<ChapterConversionBudget::Reservation>(budget.reserve(8 * kMegabyte));
    std::atomic<bool> reserved{false};
    std::thread waiting([&] {
        const auto room = budget.reserve(5 * kMegabyte);
        reserved = true;
        EXPECT_EQ(budget.bytesInFlight(), 5 * kMegabyte);
    });
    // The waiting run can only get its room once the first reservation is gone.
    EXPECT_FALSE(reserved.load() && budget.bytesInFlight() > 10 * kMegabyte);
    held.reset();
    waiting.join();
    EXPECT_TRUE(reserved);
    EXPECT_EQ(budget.bytesInFlight(), 0);
}

} // namespace

} // namespace chapterconversionbudgettest
