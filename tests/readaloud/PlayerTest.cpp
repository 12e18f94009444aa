// The audio-track player on real MP3 files: preparing, remaining time, the end and a replay
// from zero, pause and stop, and the cases that must do nothing.

#include "tests/readaloud/PlayerTestSupport.h"

#include "platform/components/ProgressHud.h"

#include <gtest/gtest.h>

namespace readaloudplayertest {

using namespace playertest;

TEST(AudioPlayer, PlaysALocalTrackToItsEndAndAgainFromZero) {
    PlayerBook book;
    ReadAudioPlayManager& player = PlayerBook::player();
    player.playTrack(QStringLiteral("l1"));
    ASSERT_TRUE(book.waitReady());
    ASSERT_NE(player.currentTrack(), nullptr);
    EXPECT_EQ(player.currentTrack()->trackID(), QStringLiteral("l1"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GE(book.starts, 1);
    EXPECT_NEAR(player.currentTrackDuration(), 1.2, 0.15);
    // The remaining time reaches the delegate every 0.1 s of clock time.
    testsupport::testClock().advance(300);
    testsupport::processEvents();
    EXPECT_EQ(player.currentTrack()->trackLen(), 1.0);
    EXPECT_GE(book.recorder.remainCalls, 2);
    EXPECT_GT(book.recorder.lastRemain, 0);
    EXPECT_LE(book.recorder.lastRemain, player.currentTrackDuration());

    // Played to its end: the track stays current, nothing advances.
    const int endsBefore = book.ends;
    ASSERT_TRUE(testsupport::waitUntil([&] { return book.ends > endsBefore; }, 10000));
    EXPECT_EQ(player.currentTrack()->trackID(), QStringLiteral("l1"));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(book.lastEndInfo.isEmpty());

    // The same id plays again from zero.
    const int startsBefore = book.starts;
    player.playTrack(QStringLiteral("l1"));
    EXPECT_EQ(book.starts, startsBefore + 1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.currentTrackDuration() - player.currentTrackRemainDuration(), 0.5);
}

TEST(AudioPlayer, PauseStopAndTheCallsThatDoNothing) {
    PlayerBook book;
    ReadAudioPlayManager& player = PlayerBook::player();
    // Nothing to pause, stop or play yet.
    player.pause();
    player.stop();
    player.playTrack(QStringLiteral("nope"));
    EXPECT_EQ(book.starts + book.ends, 0);
    EXPECT_EQ(player.currentTrack(), nullptr);

    player.playTrack(QStringLiteral("l2"));
    ASSERT_TRUE(book.waitReady());
    // A tap on the playing track posts the start again and keeps playing.
    const int starts = book.starts;
    player.playTrack(QStringLiteral("l2"));
    EXPECT_EQ(book.starts, starts + 1);
    EXPECT_TRUE(player.isPlaying());

    player.pause();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(book.lastEndInfo.value(QStringLiteral("status")).toString(), QStringLiteral("pause"));
    const int ends = book.ends;
    player.pause();
    player.stop();
    EXPECT_EQ(book.ends, ends);

    player.playTrack(QStringLiteral("l2"));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_EQ(player.currentTrack(), nullptr);
    EXPECT_EQ(book.ends, ends + 1);
    EXPECT_EQ(player.currentTrackDuration(), 0);

    // After a stop the same id is a new item from zero.
    player.playTrack(QStringLiteral("l2"));
    ASSERT_TRUE(book.waitReady());
    EXPECT_EQ(player.currentTrack()->trackID(), QStringLiteral("l2"));

    // Unloading twice is harmless and posts nothing.
    const int all = book.starts + book.ends;
    player.unload();
    player.unload();
    EXPECT_EQ(book.starts + book.ends, all);
    EXPECT_EQ(player.currentTrack(), nullptr);
    EXPECT_TRUE(player.allTrackList().empty());
}

TEST(AudioPlayer, ATrackWithoutASourceSaysItCannotPlay) {
    const auto epub = audiobook::open(
        QStringLiteral("nosource"),
        {audiobook::handlerItem(),
         audiobook::binding(),
         {{QStringLiteral("Text/tracks.xhtml"),
           audiobook::handlerDocument(audiobook::playList(audiobook::trackElement(
                                          QStringLiteral("t"), QStringLiteral("T"), QString(),
                                          QStringLiteral("c.xhtml"), QStringLiteral("/etc/x.mp3"))))
               .toUtf8()}}});
    platform::Window window;
    window.makeKeyAndVisible();
    ReadAudioPlayManager& player = ReadAudioPlayManager::sharedInstance();
    player.setupTrackListWithEpub(epub);
    ASSERT_EQ(player.allTrackList().size(), 1u);
    for (const auto& call :
         {&ReadAudioPlayManager::playTrack, &ReadAudioPlayManager::downloadTrack}) {
        platform::ProgressHud::dismiss();
        testsupport::processEvents();
        (player.*call)(QStringLiteral("t"));
        ASSERT_NE(platform::ProgressHud::sharedView(), nullptr);
        EXPECT_EQ(platform::ProgressHud::sharedView()->status(), QStringLiteral("无法播放该曲目"));
        EXPECT_FALSE(player.isDownloadingTrack(QStringLiteral("t")));
        EXPECT_EQ(player.currentTrack(), nullptr);
    }
    player.unload();
}

} // namespace readaloudplayertest
