/*
 * Builds an epub in memory, loads its track list into the process-wide ReadAudioPlayManager and
 * gathers what the player reports back. The PlayerBook constructor does all the setup, after which
 * a test calls player() directly, lets events run through waitReady() and reads the counters, the
 * recorder and the dialog. Because the player and the reachability override are shared by the
 * whole process, the destructor unloads one and lifts the other, and two PlayerBooks must not be
 * alive together.
 */
#pragma once
// The audio-track player over a book of real MP3 tracks: a key window for its dialogs, a
// recording delegate, the start and end notifications counted, and a loopback server for the
// remote tracks.

#include "tests/readaloud/AudioBookFixture.h"
#include "tests/support/Mp3Fixture.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QDir>

#include <memory>
#include <vector>

namespace playertest {

// Each download event is kept as a verb and the track id, such as "will r1" then "did r1", so one
// comparison covers both order and track.
struct Recorder : ReadAudioPlayDelegate {
    std::vector<QString> events;
    int remainCalls = 0;
    // -1 tells "nothing reported yet" from a reported remainder of 0.
    double lastRemain = -1;
    void willDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override {
        events.push_back(QStringLiteral("will ") + track->trackID());
    }
    void didDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override {
        events.push_back(QStringLiteral("did ") + track->trackID());
    }
    void didFailedToDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override {
        events.push_back(QStringLiteral("failed ") + track->trackID());
    }
    void remainDurationChangedOfCurrentTrack(const std::shared_ptr<BookAudioTrack>&,
                                             double remain) override {
        ++remainCalls;
        lastRemain = remain;
    }
};

// A book with local tracks l1 (1.2 s) and l2 (0.8 s), and remote tracks under `base`.
struct PlayerBook {
    explicit PlayerBook(const QUrl& base = QUrl(QStringLiteral("http://127.0.0.1:9/")),
                        const QStringList& remotePaths = {}) {
        QString tracks =
            audiobook::trackElement(QStringLiteral("l1"), QStringLiteral("One"),
                                    QStringLiteral("Reader"), QStringLiteral("c.xhtml"),
                                    QStringLiteral("../audio/l1.mp3")) +
            audiobook::trackElement(QStringLiteral("l2"), QStringLiteral("Two"), QString(),
                                    QStringLiteral("c.xhtml"), QStringLiteral("../audio/l2.mp3"));
        int n = 0;
        // Ids follow the order of `remotePaths` from 1, so the second path becomes r2. A path such
        // as "/a.mp3" takes the host and port of `base`.
        for (const QString& path : remotePaths) {
            ++n;
            tracks += audiobook::trackElement(
                QStringLiteral("r%1").arg(n), QStringLiteral("Remote %1").arg(n), QString(),
                QStringLiteral("c.xhtml"), base.resolved(QUrl(path)).toString());
        }
        // The track document lies in Text/, so its "../audio/l1.mp3" leads to the audio/l1.mp3
        // packed here.
        epub = audiobook::open(
            QStringLiteral("player"),
            {audiobook::handlerItem(),
             audiobook::binding(),
             {{QStringLiteral("Text/tracks.xhtml"),
               audiobook::handlerDocument(audiobook::playList(tracks)).toUtf8()},
              {QStringLiteral("audio/l1.mp3"), testsupport::Mp3Fixture::tone(1.2)},
              {QStringLiteral("audio/l2.mp3"), testsupport::Mp3Fixture::tone(0.8)}}});
        window.makeKeyAndVisible();
        // Fixed to WiFi so that the outcome does not hang on the network of the machine running
        // the tests.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        player().setupTrackListWithEpub(epub);
        player().allTrackList();
        player().setDelegate(&recorder);
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        // Both callbacks capture `this`, so a PlayerBook must stay where it was built.
        center.addObserver(
            QString::fromLatin1(ReadAudioPlayManager::kDidStartPlayTrackNotification), nullptr,
            [this](const platform::Notification&) { ++starts; }, &window);
        center.addObserver(
            QString::fromLatin1(ReadAudioPlayManager::kDidEndPlayTrackNotification), nullptr,
            [this](const platform::Notification& note) {
                // A pause counts as an end too: its info has the status "pause", while a track
                // played out leaves the map empty.
                ++ends;
                lastEndInfo = note.userInfo;
            },
            &window);
    }
    // The members are still alive in this body, so the unload and the events it leaves pending can
    // reach the recorder and the window.
    ~PlayerBook() {
        player().unload();
        platform::Reachability::shared().setOverride(std::nullopt);
        testsupport::processEvents();
    }
    static ReadAudioPlayManager& player() { return ReadAudioPlayManager::sharedInstance(); }

    // The files in the cache folder.
    QStringList cached() const {
        return QDir(player().cachedAudioDirURL().toLocalFile())
            .entryList(QDir::Files | QDir::Hidden);
    }
    QVOptionalToastView* dialog() const {
        QVOptionalToastView* found = nullptr;
        for (platform::View* view : window.subviews()) {
            // Views already taken off their parent are passed over, and with several dialogs up
            // the last one in the list wins.
            if (auto* shown = qobject_cast<QVOptionalToastView*>(view);
                shown && shown->superview()) {
                found = shown;
            }
        }
        return found;
    }
    // A duration above 0 is the sign of a loaded track. If it is already above 0, there is nothing
    // to wait for.
    bool waitReady() {
        return testsupport::waitUntil([] { return player().currentTrackDuration() > 0; }, 10000);
    }

    std::shared_ptr<EPub> epub;
    platform::Window window;
    Recorder recorder;
    int starts = 0;
    int ends = 0;
    QVariantMap lastEndInfo;
};

} // namespace playertest
