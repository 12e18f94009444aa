// The desktop's media controls over the program's own session bus, routed by the app
// delegate as remote-control events: Next steps a sentence while a book is attached to
// read-aloud and is dropped without one; PlayPause resumes a paused track; the track's
// metadata carries a readable artwork PNG.

#include "tests/readaloud/PlayerTestSupport.h"
#include "tests/readaloud/ReadAloudScreen.h"

#include "app/AppDelegate.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/views/Application.h"
#include "tests/support/DesktopServices.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusReply>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace mpristest {

namespace {

using Center = platform::NowPlayingInfoCenter;

// The app delegate routes the remote-control events while the case runs.
struct RoutedByAppDelegate {
    RoutedByAppDelegate() {
        ShellManagers::install(std::make_shared<ReadAloudShellManagers>());
        platform::Application::shared().setDelegate(std::make_shared<AppDelegate>());
    }
    ~RoutedByAppDelegate() {
        ShellManagers::install(nullptr);
        platform::Application::shared().setDelegate(nullptr);
    }
};

std::unique_ptr<QDBusInterface> mprisPlayer() {
    return std::make_unique<QDBusInterface>(
        QString::fromLatin1(Center::kServiceName), QString::fromLatin1(Center::kObjectPath),
        QString::fromLatin1(Center::kPlayerInterface), QDBusConnection::sessionBus());
}

// Calls a method of the published player and lets the events run.
void callPlayer(const char* method) {
    const auto player = mprisPlayer();
    ASSERT_TRUE(player->isValid())
        << qPrintable(QDBusConnection::sessionBus().lastError().message());
    QDBusPendingCall call = player->asyncCall(QString::fromLatin1(method));
    testsupport::waitUntil([&] { return call.isFinished(); }, 5000);
    testsupport::processEvents();
}

bool needsBus() {
    return testsupport::DesktopServices::shared().hasBus();
}

} // namespace

TEST(Mpris, NextStepsASentenceOnlyWithABookAttached) {
    if (!needsBus()) {
        GTEST_SKIP() << "no session bus";
    }
    RoutedByAppDelegate routed;
    readaloudtest::Session session;
    ASSERT_TRUE(session.opened);
    session.openAndStart();
    ASSERT_TRUE(testsupport::waitUntil([] { return Center::defaultCenter().isPublished(); }));
    EXPECT_TRUE(Center::defaultCenter().canSkip());
    readaloudtest::advance(400);
    callPlayer("Next");
    readaloudtest::advance(60);
    EXPECT_EQ(session.lastSpoken(), QStringLiteral("First page two."));

    // Detached: Next is dropped.
    readaloudtest::readAloud().closeReading();
    readaloudtest::advance(400);
    readaloudtest::readAloud().setScrollView(nullptr);
    EXPECT_FALSE(Center::defaultCenter().canSkip());
    const int spoken = session.spokenCount();
    platform::Application::shared().beginReceivingRemoteControlEvents();
    callPlayer("Next");
    readaloudtest::advance(400);
    EXPECT_EQ(session.spokenCount(), spoken);
}

TEST(Mpris, PlayPauseResumesATrackAndMetadataCarriesTheArtwork) {
    if (!needsBus()) {
        GTEST_SKIP() << "no session bus";
    }
    RoutedByAppDelegate routed;
    playertest::PlayerBook book;
    ReadAudioPlayManager& player = playertest::PlayerBook::player();
    QImage cover(60, 80, QImage::Format_RGB32);
    cover.fill(QColor(30, 90, 160));
    player.setEpubCoverImg(platform::Image(cover));
    player.playTrack(QStringLiteral("l1"));
    ASSERT_TRUE(book.waitReady());
    player.pause();
    ASSERT_TRUE(testsupport::waitUntil([] { return Center::defaultCenter().isPublished(); }));
    EXPECT_EQ(Center::defaultCenter().mprisPlaybackStatus(), QStringLiteral("Paused"));

    callPlayer("PlayPause");
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(Center::defaultCenter().mprisPlaybackStatus(), QStringLiteral("Playing"));

    const QVariantMap metadata = Center::defaultCenter().mprisMetadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("One"));
    const QUrl art(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile());
    const QImage written(art.toLocalFile());
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), cover.size());
}

} // namespace mpristest
