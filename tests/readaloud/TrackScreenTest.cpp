// The track screen over the player: its time texts, its rows by state (current, needs
// download, downloading), the two rows refreshed when the track changes, and the header's
// play button.

#include "tests/readaloud/PlayerTestSupport.h"

#include "controller/bookshelf/read/audioplay/AudioControlSectionView.h"
#include "controller/bookshelf/read/audioplay/AudioControlVC.h"
#include "controller/bookshelf/read/audioplay/BookAudioDownloadingCell.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrackCell.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "platform/views/TableView.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace trackscreentest {

using namespace playertest;

namespace {

// The screen shown in the book's window, as the reading screen presents it.
struct ShownTrackScreen {
    explicit ShownTrackScreen(PlayerBook& book) {
        root.view()->setFrame(book.window.bounds());
        book.window.setRootViewController(&root);
        book.window.addSubview(root.view());
        screen = new AudioControlVC();
        root.presentViewController(screen, false);
        testsupport::processEvents();
        screen->tableView()->layoutIfNeeded();
    }
    ~ShownTrackScreen() {
        root.dismissViewControllerAnimated(false);
        testsupport::processEvents();
    }
    BookAudioTrackCell* row(int index) const {
        return qobject_cast<BookAudioTrackCell*>(
            screen->tableView()->cellForRow(platform::IndexPath(0, index)));
    }
    platform::ViewController root;
    QPointer<AudioControlVC> screen;
};

} // namespace

TEST(TrackScreen, TimeTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{59.9, "0:59"}, Case{65, "1:05"}, Case{600, "10:00"},
                          Case{610, "10:10"}, Case{3600, "1:0:0"}, Case{3725, "1:2:5"}}) {
        EXPECT_EQ(AudioControlVC::getTimePresentation(c.seconds), QString::fromLatin1(c.text))
            << c.seconds;
    }
}

TEST(TrackScreen, RowsFollowThePlayerAndTheDownloads) {
    testsupport::LoopbackHttpServer server;
    testsupport::LoopbackHttpServer::Reply held = testsupport::LoopbackHttpServer::Reply::ok(
        testsupport::Mp3Fixture::tone(0.5), "audio/mpeg");
    held.hold = true;
    server.setReply(QStringLiteral("/r.mp3"), held);
    PlayerBook book(server.url(), {QStringLiteral("/r.mp3")});
    ShownTrackScreen shown(book);
    ReadAudioPlayManager& player = PlayerBook::player();
    ASSERT_EQ(player.delegate(), shown.screen.data());
    ASSERT_EQ(shown.screen->tableView()->numberOfRows(0), 3);
    EXPECT_EQ(shown.screen->nowPlayingIdx(), AudioControlVC::kNotFound);
    // Nothing plays: the header reads 0:00 with an empty bar.
    AudioControlSectionView* header = shown.screen->audioControlView();
    EXPECT_EQ(header->totalTimeLbl()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(header->progressView()->progress(), 0.0F);
    ASSERT_NE(shown.row(2), nullptr);
    EXPECT_NE(qobject_cast<BookAdioTrackNeedDownloadCell*>(shown.row(2)), nullptr);

    // A tap on the first row plays it; it becomes the current row.
    shown.screen->didSelectRow(shown.screen->tableView(), platform::IndexPath(0, 0));
    ASSERT_TRUE(book.waitReady());
    EXPECT_EQ(shown.screen->nowPlayingIdx(), 0);
    EXPECT_TRUE(shown.row(0)->isCurrentTrack());
    EXPECT_TRUE(header->playBtn()->isSelected());
    EXPECT_EQ(header->titleLbl()->text(), QStringLiteral("One"));

    // Switching reloads exactly the old and the new row.
    QPointer<BookAudioTrackCell> third = shown.row(2);
    player.playTrack(QStringLiteral("l2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.screen->nowPlayingIdx() == 1; }, 10000));
    EXPECT_FALSE(shown.row(0)->isCurrentTrack());
    EXPECT_TRUE(shown.row(1)->isCurrentTrack());
    EXPECT_EQ(shown.row(2), third.data());

    // A tap on a row that needs downloading turns it into a downloading row; it does not play.
    shown.screen->didSelectRow(shown.screen->tableView(), platform::IndexPath(0, 2));
    testsupport::processEvents();
    EXPECT_NE(qobject_cast<BookAudioDownloadingCell*>(shown.row(2)), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !player.isDownloadingTrack(QStringLiteral("r1")); }, 15000));
    testsupport::processEvents();
    EXPECT_EQ(qobject_cast<BookAudioDownloadingCell*>(shown.row(2)), nullptr);
    EXPECT_EQ(qobject_cast<BookAdioTrackNeedDownloadCell*>(shown.row(2)), nullptr);
    EXPECT_EQ(player.currentTrack()->trackID(), QStringLiteral("l2"));

    // The header's button pauses and resumes.
    header->playBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(header->playBtn()->isSelected());
    header->playBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(player.isPlaying());
}

} // namespace trackscreentest
