// Remote tracks from the store server's media area: the download dialog and its two buttons,
// downloads from the track screen that do not play, the replies that count (status 200, exactly
// "audio/mpeg", the whole body) and those that leave nothing in "cached_audio/", one download at
// a time, and cache names that two addresses never share.

#include "tests/readaloud/PlayerTestSupport.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/Button.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

namespace readalouddownloadtest {

using namespace playertest;
using testsupport::StoreServer;

namespace {

// The track the store server seeds in its media area.
const QString kTrack = QStringLiteral("/media/seed-track.mp3");

bool downloadEnded(const PlayerBook& book, size_t events) {
    return book.recorder.events.size() >= events;
}

// The requests of `path` the server has answered (a held one counts once released).
int requestsOf(const StoreServer& server, const QString& path) {
    int count = 0;
    for (const QVariant& entry : server.requestLog()) {
        count += entry.toMap().value(QStringLiteral("path")).toString() == path ? 1 : 0;
    }
    return count;
}

// The next request of `path` waits until the server releases it.
bool holdNext(const StoreServer& server, const QString& path) {
    return server.queueFault(
        {{QStringLiteral("path"), path}, {QStringLiteral("kind"), QStringLiteral("hold")}});
}

int heldCount(const StoreServer& server) {
    return server.hook("GET", QStringLiteral("/held")).json.value(QStringLiteral("held")).toInt();
}

} // namespace

TEST(AudioDownload, RepliesThatAreNotWholeMpegAudioLeaveNothing) {
    StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    struct Case {
        const char* name;
        QString address;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"audio/mpeg", kTrack, true},
        {"audio/mpeg with a parameter", kTrack + u"?type=audio/mpeg%3B%20charset%3Dx", false},
        {"audio/mp3", kTrack + u"?type=audio/mp3", false},
        {"a page", kTrack + u"?type=text/html", false},
        {"not found", QStringLiteral("/media/missing.mp3"), false},
        {"a truncated body", kTrack + u"?truncate=100", false},
        {"a dropped connection", kTrack + u"?drop=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerBook book(server.httpUrl(), {c.address});
        ReadAudioPlayManager& player = PlayerBook::player();
        ASSERT_TRUE(player.isNeedDownloadTrack(QStringLiteral("r1")));
        player.downloadTrack(QStringLiteral("r1"));
        EXPECT_TRUE(player.isDownloadingTrack(QStringLiteral("r1")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return downloadEnded(book, 2); }, 15000));
        EXPECT_EQ(book.recorder.events.back(),
                  (c.kept ? QStringLiteral("did ") : QStringLiteral("failed ")) + u"r1");
        EXPECT_FALSE(player.isDownloadingTrack(QStringLiteral("r1")));
        EXPECT_EQ(player.isNeedDownloadTrack(QStringLiteral("r1")), !c.kept);
        // A screen download does not play.
        EXPECT_EQ(player.currentTrack(), nullptr);
        if (c.kept) {
            ASSERT_EQ(book.cached().size(), 1);
            EXPECT_TRUE(book.cached().front().endsWith(u".mp3"));
            EXPECT_EQ(book.cached().front().size(), 32 + 4);
        } else {
            EXPECT_TRUE(book.cached().isEmpty()) << book.cached().join(u',').toStdString();
        }
    }
}

TEST(AudioDownload, TheDialogDownloadsThenPlaysOrCancels) {
    StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    PlayerBook book(server.httpUrl(), {kTrack});
    ReadAudioPlayManager& player = PlayerBook::player();

    // Cancel: nothing pending, nothing asked of the server.
    player.playTrack(QStringLiteral("r1"));
    QVOptionalToastView* dialog = book.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(player.isDownloadingTrack(QStringLiteral("r1")));
    dialog->cancelButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    testsupport::processEvents();
    EXPECT_FALSE(player.isDownloadingTrack(QStringLiteral("r1")));
    EXPECT_EQ(requestsOf(server, kTrack), 0);

    // Confirm: the download, then the track plays from the cache without another tap.
    testsupport::waitUntil([&] { return book.dialog() == nullptr; }, 3000);
    player.playTrack(QStringLiteral("r1"));
    dialog = book.dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_TRUE(book.waitReady());
    EXPECT_EQ(player.currentTrack()->trackID(), QStringLiteral("r1"));
    EXPECT_TRUE(player.currentTrack()->srcURL().scheme().startsWith(u"http"));
    EXPECT_EQ(book.recorder.events,
              (std::vector<QString>{QStringLiteral("will r1"), QStringLiteral("did r1")}));
    EXPECT_FALSE(player.isNeedDownloadTrack(QStringLiteral("r1")));
}

TEST(AudioDownload, OneDownloadAtATimeAndOneCopyPerAddress) {
    StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(holdNext(server, kTrack));
    // Two addresses of one file name.
    PlayerBook book(server.httpUrl(), {kTrack, kTrack + u"?type=audio/mpeg"});
    ReadAudioPlayManager& player = PlayerBook::player();

    player.downloadTrack(QStringLiteral("r1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return heldCount(server) == 1; }));
    // A second download, from the screen or by playing, is refused while the first runs.
    for (const auto& call :
         {&ReadAudioPlayManager::downloadTrack, &ReadAudioPlayManager::playTrack}) {
        (player.*call)(QStringLiteral("r2"));
        EXPECT_EQ(platform::ProgressHud::sharedView()->status(),
                  QStringLiteral("现在正在下载Remote 1，请稍后"));
        EXPECT_TRUE(player.isDownloadingTrack(QStringLiteral("r1")));
        EXPECT_EQ(book.dialog(), nullptr);
    }
    server.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return downloadEnded(book, 2); }, 15000));
    EXPECT_EQ(book.recorder.events.back(), QStringLiteral("did r1"));

    // Two addresses ending in one file name keep two copies.
    EXPECT_FALSE(player.isNeedDownloadTrack(QStringLiteral("r1")));
    EXPECT_TRUE(player.isNeedDownloadTrack(QStringLiteral("r2")));
    player.downloadTrack(QStringLiteral("r2"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return downloadEnded(book, 4); }, 15000));
    EXPECT_EQ(book.cached().size(), 2);
    EXPECT_NE(player.cachePathForTrack(*player.trackWithTrackID(QStringLiteral("r1"))),
              player.cachePathForTrack(*player.trackWithTrackID(QStringLiteral("r2"))));
}

TEST(AudioDownload, UnloadCancelsADownloadAndKeepsNoPart) {
    StoreServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    ASSERT_TRUE(holdNext(server, kTrack));
    PlayerBook book(server.httpUrl(), {kTrack});
    ReadAudioPlayManager& player = PlayerBook::player();
    const QString folder = player.cachedAudioDirURL().toLocalFile();
    player.downloadTrack(QStringLiteral("r1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return heldCount(server) == 1; }));
    player.unload();
    server.releaseHeld();
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(book.recorder.events, (std::vector<QString>{QStringLiteral("will r1")}));
}

} // namespace readalouddownloadtest
