/*
 * Keeps what is playing and shows it on D-Bus as an MPRIS player. The setters store a value,
 * announce the changed properties and emit changed(); property reads are built from the same
 * fields, so both tell the same. The object and bus name exist only while the application receives
 * remote control events: followApplication() watches for that and leads to publish() or
 * unpublish(). Commands from the desktop arrive in mprisCommand(), which filters them and passes
 * on the rest as remote control events.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/core/Paths.h"
#include "platform/core/StoredFile.h"
#include "platform/media/MprisPlayerAdaptor.h"
#include "platform/media/MprisRootAdaptor.h"
#include "platform/views/Application.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtGui/QImage>

#include <cmath>

namespace platform {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
constexpr char kPropertiesChanged[] = "PropertiesChanged";
// Track ids: this followed by a number that changes with the title, artist or album.
constexpr char kTrackPathPrefix[] = "/org/zozuru/track/";
constexpr double kMicroseconds = 1e6;

// Only these three keys tell tracks apart; a new elapsed time, duration or artwork leaves the
// track the same. A key missing on both sides counts as equal.
bool sameTrack(const QVariantMap& a, const QVariantMap& b) {
    for (const char* key : {NowPlayingInfoCenter::kTitle, NowPlayingInfoCenter::kArtist,
                            NowPlayingInfoCenter::kAlbumTitle}) {
        if (a.value(QLatin1String(key)) != b.value(QLatin1String(key))) {
            return false;
        }
    }
    return true;
}

} // namespace

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
    // Made once and never deleted, so the destructor does not run for it at exit.
    static NowPlayingInfoCenter* center = new NowPlayingInfoCenter(QString());
    // The constructor has done this already; on later calls it picks up an application object that
    // has changed since.
    center->followApplication();
    return *center;
}

void NowPlayingInfoCenter::reset() {
    NowPlayingInfoCenter& center = defaultCenter();
    // Cleared first, so the position no longer comes from the old provider while the setters below
    // notify listeners. The track number is not set back, so ids go on counting.
    center.positionProvider_ = nullptr;
    center.setCanSkip(false);
    center.setPlaybackState(PlaybackState::Stopped);
    center.setNowPlayingInfo({});
}

NowPlayingInfoCenter::NowPlayingInfoCenter(QString connectionName, QObject* parent)
    : QObject(parent)
    , connectionName_(std::move(connectionName)) {
    followApplication();
}

NowPlayingInfoCenter::~NowPlayingInfoCenter() {
    unpublish();
}

QDBusConnection NowPlayingInfoCenter::bus() const {
    // A given name must be that of a connection already opened under it; without one the session
    // bus is used.
    return connectionName_.isEmpty() ? QDBusConnection::sessionBus()
                                     : QDBusConnection(connectionName_);
}

void NowPlayingInfoCenter::followApplication() {
    Application* application = &Application::shared();
    // Cheap to repeat, which lets the setters call it each time.
    if (followed_ == application) {
        return;
    }
    if (followed_) {
        disconnect(followed_, nullptr, this, nullptr);
    }
    followed_ = application;
    connect(application, &Application::remoteControlReceivingChanged, this,
            [this](bool receiving) { onRemoteControlReceivingChanged(receiving); });
    // The signal tells only of changes, so the present state is applied by hand.
    onRemoteControlReceivingChanged(application->isReceivingRemoteControlEvents());
}

void NowPlayingInfoCenter::onRemoteControlReceivingChanged(bool receiving) {
    if (receiving) {
        publish();
    } else {
        unpublish();
    }
}

void NowPlayingInfoCenter::publish() {
    if (published_) {
        return;
    }
    QDBusConnection connection = bus();
    // Without a bus the centre stays unpublished but works on; the next call of publish() tries
    // again.
    if (!connection.isConnected()) {
        return;
    }
    // A bare object carries the adaptors: it owns them as their parent, and resetting it deletes
    // both.
    exported_ = std::make_unique<QObject>();
    new MprisRootAdaptor(exported_.get());
    new MprisPlayerAdaptor(*this, exported_.get());
    // The object goes up before the name, so a client that sees the name appear finds the player
    // behind it.
    if (!connection.registerObject(QString::fromLatin1(kObjectPath), exported_.get(),
                                   QDBusConnection::ExportAdaptors)) {
        exported_.reset();
        return;
    }
    // Fails, for one, when another process holds the name; the object is then taken down again so
    // that nothing is left half published.
    if (!connection.registerService(QString::fromLatin1(kServiceName))) {
        connection.unregisterObject(QString::fromLatin1(kObjectPath));
        exported_.reset();
        return;
    }
    published_ = true;
}

void NowPlayingInfoCenter::unpublish() {
    if (!published_) {
        return;
    }
    published_ = false;
    QDBusConnection connection = bus();
    // The reverse of publish(): the name goes first, and the adaptors are deleted once the bus no
    // longer reaches them.
    connection.unregisterService(QString::fromLatin1(kServiceName));
    connection.unregisterObject(QString::fromLatin1(kObjectPath));
    exported_.reset();
}

void NowPlayingInfoCenter::setNowPlayingInfo(const QVariantMap& info) {
    followApplication();
    // Compared before info_ is overwritten. A new title moves the id from, say, 4 to 5, while an
    // update of the elapsed time alone keeps 4.
    if (!sameTrack(info_, info)) {
        ++trackNumber_;
    }
    info_ = info;
    // Must come before the announcement, as the metadata carries the artwork URL set here.
    writeArtwork();
    announce({{QStringLiteral("Metadata"), mprisMetadata()}});
    Q_EMIT changed();
}

void NowPlayingInfoCenter::setPlaybackState(PlaybackState state) {
    followApplication();
    // An unchanged state sends no signal, neither on the bus nor to listeners.
    if (state == state_) {
        return;
    }
    state_ = state;
    announce({{QStringLiteral("PlaybackStatus"), mprisPlaybackStatus()}});
    Q_EMIT changed();
}

void NowPlayingInfoCenter::setCanSkip(bool canSkip) {
    followApplication();
    if (canSkip == canSkip_) {
        return;
    }
    canSkip_ = canSkip;
    announce({{QStringLiteral("CanGoNext"), canSkip}, {QStringLiteral("CanGoPrevious"), canSkip}});
    Q_EMIT changed();
}

void NowPlayingInfoCenter::setPositionProvider(std::function<double()> provider) {
    // Nothing is announced: the position is asked for when someone reads it.
    positionProvider_ = std::move(provider);
}

double NowPlayingInfoCenter::position() const {
    // A provider wins over the elapsed time in the info, which stands still between updates.
    const double seconds = positionProvider_
                               ? positionProvider_()
                               : info_.value(QLatin1String(kElapsedPlaybackTime)).toDouble();
    // NaN, infinite and negative values become 0, so callers can convert the result to whole
    // microseconds.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Turns the artwork image into a PNG file in the caches folder and its URL, since the metadata
// names a picture by URL. Without an image, or when the file cannot be written, the URL is empty
// and the metadata leaves it out.
void NowPlayingInfoCenter::writeArtwork() {
    const QImage image = info_.value(QLatin1String(kArtwork)).value<QImage>();
    if (image.isNull()) {
        artUrl_.clear();
        artDigest_.clear();
        return;
    }
    QByteArray png;
    {
        // The inner block ends the buffer before the bytes are hashed.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The digest of the content names the file: the same picture keeps its URL and another one
    // gets a new URL. It only tells pictures apart.
    const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex();
    const QString folder = Paths::caches() + QLatin1Char('/') + QLatin1String(kArtworkFolder);
    const QString path =
        folder + QStringLiteral("/artwork-") + QString::fromLatin1(digest) + QStringLiteral(".png");
    // The file is checked too, because a caches folder can be emptied while the app runs; the
    // picture is then written again.
    if (digest == artDigest_ && QFile::exists(path)) {
        return;
    }
    if (!Paths::ensureDirectory(folder)) {
        artUrl_.clear();
        return;
    }
    if (!StoredFile::writeAtomically(png, path, nullptr)) {
        artUrl_.clear();
        return;
    }
    // One picture at a time: the earlier one goes.
    const QString previous = QUrl(artUrl_).toLocalFile();
    // The paths are equal when a vanished file was just rewritten, and removing it would delete
    // the new one. For the first picture there is no previous path.
    if (!previous.isEmpty() && previous != path) {
        QFile::remove(previous);
    }
    artDigest_ = digest;
    artUrl_ = QUrl::fromLocalFile(path).toString();
}

QVariantMap NowPlayingInfoCenter::mprisMetadata() const {
    QVariantMap metadata;
    // Sent as a D-Bus object path, not a string, as MPRIS asks: track 5 is /org/zozuru/track/5.
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kTrackPathPrefix) +
                                                        QString::number(trackNumber_))));
    const QString title = info_.value(QLatin1String(kTitle)).toString();
    if (!title.isEmpty()) {
        metadata.insert(QStringLiteral("xesam:title"), title);
    }
    const QString artist = info_.value(QLatin1String(kArtist)).toString();
    if (!artist.isEmpty()) {
        // MPRIS defines the artist as a list, so the single name is wrapped in one.
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    }
    const QString album = info_.value(QLatin1String(kAlbumTitle)).toString();
    if (!album.isEmpty()) {
        metadata.insert(QStringLiteral("xesam:album"), album);
    }
    const double duration = info_.value(QLatin1String(kPlaybackDuration)).toDouble();
    // Left out when unknown. In microseconds: 215.5 s becomes 215500000.
    if (std::isfinite(duration) && duration > 0) {
        metadata.insert(QStringLiteral("mpris:length"),
                        static_cast<qlonglong>(std::llround(duration * kMicroseconds)));
    }
    if (!artUrl_.isEmpty()) {
        metadata.insert(QStringLiteral("mpris:artUrl"), artUrl_);
    }
    return metadata;
}

QString NowPlayingInfoCenter::mprisPlaybackStatus() const {
    switch (state_) {
    case PlaybackState::Playing:
        return QStringLiteral("Playing");
    case PlaybackState::Paused:
        return QStringLiteral("Paused");
    case PlaybackState::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

void NowPlayingInfoCenter::mprisCommand(int subtype) {
    auto event = static_cast<Event::Subtype>(subtype);
    switch (event) {
    case Event::Subtype::RemoteControlTogglePlayPause:
        // Resolved here, so the app gets a plain play or pause: Playing gives pause, while Paused
        // and Stopped give play.
        event = state_ == PlaybackState::Playing ? Event::Subtype::RemoteControlPause
                                                 : Event::Subtype::RemoteControlPlay;
        break;
    case Event::Subtype::RemoteControlNextTrack:
    case Event::Subtype::RemoteControlPreviousTrack:
        // Offered only while skipping is possible; a desktop that asks anyway is not heard.
        if (!canSkip_) {
            return;
        }
        break;
    case Event::Subtype::RemoteControlPlay:
    case Event::Subtype::RemoteControlPause:
        break;
    default:
        return;
    }
    Application::shared().sendRemoteControlEvent(event);
}

void NowPlayingInfoCenter::announce(const QVariantMap& changedProperties) {
    // Changes made while unpublished are not lost: a client that comes later reads the current
    // values through the adaptors.
    if (!published_) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QString::fromLatin1(kPropertiesInterface),
                                                     QString::fromLatin1(kPropertiesChanged));
    // The signal's arguments in their fixed order: the interface, the new values, and the names of
    // properties changed without a value, of which there are none.
    signal << QString::fromLatin1(kPlayerInterface) << changedProperties << QStringList();
    bus().send(signal);
}

} // namespace platform
