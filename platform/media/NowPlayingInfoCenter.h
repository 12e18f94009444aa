#pragma once
// The now-playing display and its remote control, in the desktop's form: the information the app
// sets (title, artist, album, duration, elapsed time, artwork) and a playing state, published
// over MPRIS 2 on the session bus as "org.mpris.MediaPlayer2.zozuru" while the application
// receives remote-control events. The desktop's Play, Pause, PlayPause, Next and Previous come
// back as the application's remote-control events 100, 101, 100 or 101 (by the playing state),
// 104 and 105. Next and previous are offered (CanGoNext, CanGoPrevious) only while the app says
// skipping is possible. The artwork is written as a PNG under the caches folder and published
// by its file URL. Every change is announced with PropertiesChanged. Without a session bus
// nothing is published and nothing fails. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class QDBusConnection;

namespace platform {

class NowPlayingInfoCenter : public QObject {
    Q_OBJECT

public:
    // Information keys and the types of their values.
    static constexpr char kTitle[] = "title";                             // QString
    static constexpr char kArtist[] = "artist";                           // QString
    static constexpr char kAlbumTitle[] = "albumTitle";                   // QString
    static constexpr char kPlaybackDuration[] = "playbackDuration";       // seconds, number
    static constexpr char kElapsedPlaybackTime[] = "elapsedPlaybackTime"; // seconds, number
    static constexpr char kArtwork[] = "artwork";                         // QImage
    // MPRIS names.
    static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.zozuru";
    static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
    static constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
    static constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
    // The folder under the caches folder where the artwork's PNG is written.
    static constexpr char kArtworkFolder[] = "NowPlaying";

    enum class PlaybackState { Stopped, Playing, Paused };

    // The centre of the app, on the session bus; made on first use.
    static NowPlayingInfoCenter& defaultCenter();
    // Forgets the default centre's information and state (tests); it stays published as it is.
    static void reset();

    // A centre on the bus connection made earlier under `connectionName` (tests use buses of
    // their own); it follows the application's remote-control receiving as the default does.
    explicit NowPlayingInfoCenter(QString connectionName, QObject* parent = nullptr);
    ~NowPlayingInfoCenter() override;

    QVariantMap nowPlayingInfo() const { return info_; }
    // Replaces the information (an empty map clears it).
    void setNowPlayingInfo(const QVariantMap& info);

    PlaybackState playbackState() const { return state_; }
    void setPlaybackState(PlaybackState state);

    // Whether next and previous are offered (read-aloud attached to a book).
    bool canSkip() const { return canSkip_; }
    void setCanSkip(bool canSkip);

    // Where the published position comes from, in seconds (default: the information's
    // elapsed time).
    void setPositionProvider(std::function<double()> provider);
    double position() const;

    // Whether the service is on the bus now.
    bool isPublished() const { return published_; }
    // The file URL of the artwork's PNG ("" without artwork).
    QString artUrl() const { return artUrl_; }

    // What the MPRIS adaptors read and call.
    QVariantMap mprisMetadata() const;
    QString mprisPlaybackStatus() const;
    void mprisCommand(int subtype);

Q_SIGNALS:
    // After every change of information, state or skipping.
    void changed();

private:
    QDBusConnection bus() const;
    // Follows the application in use now (it may have been replaced since).
    void followApplication();
    void onRemoteControlReceivingChanged(bool receiving);
    void publish();
    void unpublish();
    void writeArtwork();
    // PropertiesChanged of the player interface, while published.
    void announce(const QVariantMap& changedProperties);

    QString connectionName_;
    QVariantMap info_;
    PlaybackState state_ = PlaybackState::Stopped;
    bool canSkip_ = false;
    std::function<double()> positionProvider_;
    bool published_ = false;
    QString artUrl_;
    QByteArray artDigest_;
    quint64 trackNumber_ = 0;
    std::unique_ptr<QObject> exported_;
    QPointer<QObject> followed_;
};

} // namespace platform
