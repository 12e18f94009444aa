// The item player on MP3 files the tests encode, played through the program's own sound
// server: readiness and duration, play and pause, seeking (also before the item is ready),
// the rate, the end of an item, failures of what is not audio, replacing the item, and the
// periodic observers on the platform clock.

#include "platform/media/ItemPlayer.h"
#include "platform/media/PlayerItem.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

#include "tests/support/DesktopServices.h"
#include "tests/support/Mp3Fixture.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace itemplayertest {

namespace {

using platform::ItemPlayer;
using platform::PlayerItem;

// Loading and playing take real time (the decoder and the sound device): waits are in real
// time, with room for a loaded machine.
constexpr int kLoadMs = 20000;

class ItemPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::DesktopServices::shared().hasSound()) {
            if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
                FAIL() << "the program's sound server did not start";
            }
            GTEST_SKIP() << "pulseaudio is not installed";
        }
    }

    // A file URL of a fresh MP3 tone.
    static QUrl tone(const QString& name, double seconds) {
        const QString path = platform::Paths::home() + u'/' + name;
        EXPECT_TRUE(testsupport::Mp3Fixture::writeTone(path, seconds));
        return QUrl::fromLocalFile(path);
    }

    static bool waitForStatus(const PlayerItem& item, PlayerItem::Status status) {
        return testsupport::waitUntil([&] { return item.status() == status; }, kLoadMs);
    }
};

TEST_F(ItemPlayerTest, AnItemBecomesReadyWithItsDuration) {
    auto item = std::make_shared<PlayerItem>(tone(QStringLiteral("three.mp3"), 3.0));
    std::vector<PlayerItem::Status> reported;
    QObject::connect(item.get(), &PlayerItem::statusChanged,
                     [&](PlayerItem::Status status) { reported.push_back(status); });
    EXPECT_EQ(item->status(), PlayerItem::Status::Unknown);
    EXPECT_FALSE(item->duration().has_value());

    ItemPlayer player(item);
    EXPECT_EQ(player.currentItem(), item);
    ASSERT_TRUE(waitForStatus(*item, PlayerItem::Status::ReadyToPlay));
    ASSERT_TRUE(item->duration().has_value());
    EXPECT_NEAR(*item->duration(), 3.0, 0.1);
    EXPECT_EQ(reported, std::vector<PlayerItem::Status>{PlayerItem::Status::ReadyToPlay});
    EXPECT_EQ(player.rate(), 0.0);
    EXPECT_NEAR(player.currentTime(), 0.0, 0.01);
}

// Played, the time moves on; paused, it holds; at the end the rate falls to 0 and the end is
// told once.
TEST_F(ItemPlayerTest, PlaysPausesAndEnds) {
    auto item = std::make_shared<PlayerItem>(tone(QStringLiteral("two.mp3"), 2.0));
    int ends = 0;
    QObject::connect(item.get(), &PlayerItem::didPlayToEndTime, [&] { ++ends; });
    ItemPlayer player(item);
    player.play();
    EXPECT_EQ(player.rate(), 1.0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player.currentTime() > 0.5; }, kLoadMs));

    player.pause();
    EXPECT_EQ(player.rate(), 0.0);
    testsupport::waitUntil([] { return false; }, 200);
    const double held = player.currentTime();
    testsupport::waitUntil([] { return false; }, 700);
    EXPECT_NEAR(player.currentTime(), held, 0.05);
    EXPECT_EQ(ends, 0);

    player.play();
    const double resumedAt = player.currentTime();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ends > 0; }, kLoadMs))
        << "resumed at " << resumedAt << " s, now at " << player.currentTime() << " s, rate "
        << player.rate() << ", item status " << int(item->status());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.rate(), 0.0);
    EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
}

// A seek moves the time there; one asked before the item is ready applies once it is.
TEST_F(ItemPlayerTest, SeeksAlsoBeforeTheItemIsReady) {
    auto item = std::make_shared<PlayerItem>(tone(QStringLiteral("four.mp3"), 4.0));
    ItemPlayer player(item);
    player.seekToTime(2.5);
    EXPECT_NEAR(player.currentTime(), 2.5, 0.01);
    ASSERT_TRUE(waitForStatus(*item, PlayerItem::Status::ReadyToPlay));
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(player.currentTime() - 2.5) < 0.1; },
                                       kLoadMs));

    player.seekToTime(1.0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(player.currentTime() - 1.0) < 0.1; },
                                       kLoadMs));
    int ends = 0;
    QObject::connect(item.get(), &PlayerItem::didPlayToEndTime, [&] { ++ends; });
    player.seekToTime(3.6);
    player.play();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ends > 0; }, kLoadMs));
}

// A rate above 1 plays faster; the rate reads back as set, and 0 pauses.
TEST_F(ItemPlayerTest, PlaysAtTheRateSet) {
    auto item = std::make_shared<PlayerItem>(tone(QStringLiteral("rate.mp3"), 3.0));
    ItemPlayer player(item);
    ASSERT_TRUE(waitForStatus(*item, PlayerItem::Status::ReadyToPlay));
    int ends = 0;
    QObject::connect(item.get(), &PlayerItem::didPlayToEndTime, [&] { ++ends; });
    player.setRate(2.0);
    EXPECT_EQ(player.rate(), 2.0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return ends > 0; }, kLoadMs));
    player.setRate(-1);
    EXPECT_EQ(player.rate(), 0.0);
}

// What is not audio, or not there, fails to load: the item says why and never becomes ready.
TEST_F(ItemPlayerTest, WhatIsNotAudioFails) {
    const QString text = platform::Paths::home() + QStringLiteral("/not-audio.mp3");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QUrl urls[] = {
        QUrl::fromLocalFile(text),
        QUrl::fromLocalFile(platform::Paths::home() + QStringLiteral("/missing.mp3")),
    };
    for (const QUrl& url : urls) {
        auto item = std::make_shared<PlayerItem>(url);
        ItemPlayer player(item);
        player.play();
        ASSERT_TRUE(waitForStatus(*item, PlayerItem::Status::Failed))
            << url.toString().toStdString();
        EXPECT_FALSE(item->errorDescription().isEmpty());
        EXPECT_FALSE(item->failureReason().isEmpty());
        EXPECT_FALSE(item->duration().has_value());
    }
}

// A new item replaces the current one and loads from its start; the old one is left as it was.
TEST_F(ItemPlayerTest, ReplacingTheItemLoadsTheNewOne) {
    auto first = std::make_shared<PlayerItem>(tone(QStringLiteral("first.mp3"), 2.0));
    ItemPlayer player(first);
    ASSERT_TRUE(waitForStatus(*first, PlayerItem::Status::ReadyToPlay));
    player.seekToTime(1.0);

    auto second = std::make_shared<PlayerItem>(tone(QStringLiteral("second.mp3"), 5.0));
    player.replaceCurrentItem(second);
    EXPECT_EQ(player.currentItem(), second);
    ASSERT_TRUE(waitForStatus(*second, PlayerItem::Status::ReadyToPlay));
    EXPECT_NEAR(*second->duration(), 5.0, 0.1);
    EXPECT_NEAR(player.currentTime(), 0.0, 0.05);
    EXPECT_EQ(first->status(), PlayerItem::Status::ReadyToPlay);

    player.replaceCurrentItem(nullptr);
    EXPECT_EQ(player.currentItem(), nullptr);
    EXPECT_EQ(player.currentTime(), 0.0);
}

// Observers run on the platform clock at their interval, each with the time, until removed;
// one may remove itself.
TEST_F(ItemPlayerTest, PeriodicObserversFollowTheClock) {
    auto& clock = testsupport::testClock();
    auto item = std::make_shared<PlayerItem>(tone(QStringLiteral("observed.mp3"), 2.0));
    ItemPlayer player(item);
    int tenths = 0;
    int halves = 0;
    std::vector<double> times;
    const ItemPlayer::TimeObserver tenth = player.addPeriodicTimeObserver(0.1, [&](double time) {
        ++tenths;
        times.push_back(time);
    });
    ItemPlayer::TimeObserver half = 0;
    half = player.addPeriodicTimeObserver(0.5, [&](double) {
        if (++halves == 2) {
            player.removeTimeObserver(half);
        }
    });
    EXPECT_NE(tenth, half);
    EXPECT_EQ(player.timeObserverCount(), 2u);
    clock.advance(1000);
    EXPECT_EQ(tenths, 10);
    EXPECT_EQ(halves, 2);
    EXPECT_EQ(player.timeObserverCount(), 1u);
    EXPECT_EQ(times.size(), 10u);

    player.removeTimeObserver(tenth);
    player.removeTimeObserver(tenth);
    clock.advance(1000);
    EXPECT_EQ(tenths, 10);
    EXPECT_EQ(player.timeObserverCount(), 0u);
}

} // namespace

} // namespace itemplayertest
