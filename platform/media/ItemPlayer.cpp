/*
 * Drives a QMediaPlayer for one item and turns its signals into the item's status, duration and
 * end notices. load() starts an item as Unknown; once the media has loaded, a probe timer nudges
 * the position until a duration arrives or the tries run out, and makeReady() then applies a
 * waiting seek and marks the item ready. Handlers check item_ and its status first, since player
 * signals can come late or more than once. The time comes from the waiting seek, the held time or
 * the player, in that order. Time observers run apart from this, on timers that each firing
 * renews.
 */
#include "platform/media/ItemPlayer.h"

#include "platform/media/PlayerItem.h"

#include <QtCore/QTimer>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>

#include <cmath>

namespace platform {

namespace {

// A double, so that dividing whole milliseconds keeps the fraction: 1500 ms gives 1.5 s.
constexpr double kMsPerSecond = 1000.0;
// How often and how many times the duration is asked for after an item loaded.
constexpr int kProbeMs = 100;

// Supplies the reason text that goes with the player's own message when an item fails to load;
// errors without a case of their own get the general sentence.
QString failureReasonOf(QMediaPlayer::Error error) {
    switch (error) {
    case QMediaPlayer::ResourceError:
        return QStringLiteral("The media could not be read.");
    case QMediaPlayer::FormatError:
        return QStringLiteral("The media is not in a format that can be played.");
    case QMediaPlayer::NetworkError:
        return QStringLiteral("The media could not be loaded over the network.");
    case QMediaPlayer::AccessDeniedError:
        return QStringLiteral("The media may not be read.");
    default:
        return QStringLiteral("The media cannot be played.");
    }
}

} // namespace

ItemPlayer::ItemPlayer(std::shared_ptr<PlayerItem> item, QObject* parent)
    : QObject(parent)
    , output_(std::make_unique<QAudioOutput>())
    , player_(std::make_unique<QMediaPlayer>())
    , probe_(std::make_unique<QTimer>()) {
    player_->setAudioOutput(output_.get());
    probe_->setInterval(kProbeMs);
    connect(probe_.get(), &QTimer::timeout, this, [this] { probeDuration(); });
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onMediaStatusChanged(status); });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& message) { onError(error, message); });
    connect(player_.get(), &QMediaPlayer::durationChanged, this, [this](qint64) { becomeReady(); });
    // Comes last: loading can already raise signals, and the handlers must be connected by then.
    // Without an item this returns at once, as item_ is still null.
    replaceCurrentItem(std::move(item));
}

ItemPlayer::~ItemPlayer() {
    // The timers belong to the platform clock and their callbacks capture this player, so none may
    // stay behind.
    for (const auto& [id, observer] : observers_) {
        Clock::current().cancel(observer.timer);
    }
    // The player goes before its output.
    player_.reset();
}

void ItemPlayer::replaceCurrentItem(std::shared_ptr<PlayerItem> item) {
    // Setting the same item again does not reload it: position, rate and waiting seek stay as they
    // are.
    if (item == item_) {
        return;
    }
    item_ = std::move(item);
    // A seek that waited for the earlier item must not move the new one.
    pendingSeek_.reset();
    load();
}

void ItemPlayer::load() {
    probe_->stop();
    player_->stop();
    if (!item_) {
        player_->setSource(QUrl());
        return;
    }
    // Back to Unknown even if the item was ready or failed before, because the probe and
    // becomeReady() only act on an item in that status.
    item_->setStatus(PlayerItem::Status::Unknown);
    loaded_ = false;
    heldTime_ = 0;
    player_->setSource(item_->url());
    // Loaded paused, as an item waits at its start: the position can then be set at once.
    if (rate_ > 0) {
        // The rate outlives the item: if it was above 0 before the change, the new item plays
        // without another play().
        player_->play();
    } else {
        player_->pause();
    }
}

void ItemPlayer::play() {
    setRate(1);
}

void ItemPlayer::pause() {
    setRate(0);
}

void ItemPlayer::setRate(double rate) {
    // Negative, infinite and NaN rates all count as 0, so they pause.
    rate_ = std::isfinite(rate) && rate > 0 ? rate : 0;
    if (rate_ > 0) {
        player_->setPlaybackRate(rate_);
        // Without an item only the rate is kept; load() acts on it when an item comes.
        if (item_) {
            player_->play();
        }
    } else if (item_) {
        // Read before pausing, and only while playing: in another state the position may read 0
        // and would overwrite the time kept by a seek.
        if (player_->playbackState() == QMediaPlayer::PlayingState) {
            heldTime_ = player_->position() / kMsPerSecond;
        }
        player_->pause();
    }
}

double ItemPlayer::currentTime() const {
    if (!item_) {
        return 0;
    }
    // A waiting seek already counts as the time: after seekToTime(12) on a loading item this
    // answers 12.
    if (pendingSeek_) {
        return *pendingSeek_;
    }
    // While paused the backend may read 0 after a seek: the time is the one kept then.
    if (player_->playbackState() != QMediaPlayer::PlayingState) {
        return heldTime_;
    }
    return player_->position() / kMsPerSecond;
}

void ItemPlayer::seekToTime(double seconds) {
    if (!item_) {
        return;
    }
    // NaN and infinity go to the start, as negative times do.
    const double target = std::isfinite(seconds) ? qMax(0.0, seconds) : 0.0;
    if (item_->status() != PlayerItem::Status::ReadyToPlay) {
        pendingSeek_ = target;
        return;
    }
    // With a duration of 90, a seek to 120 ends at 90, or 90000 ms. Without a known duration there
    // is no upper limit.
    const double clamped = qMin(target, item_->duration().value_or(target));
    // Kept for currentTime(), which does not ask the player while it is paused.
    heldTime_ = clamped;
    player_->setPosition(static_cast<qint64>(std::llround(clamped * kMsPerSecond)));
}

ItemPlayer::TimeObserver ItemPlayer::addPeriodicTimeObserver(double intervalSeconds,
                                                             TimeCallback callback) {
    // Ids count up and are not reused, so an old id cannot remove a newer observer.
    const TimeObserver id = nextObserver_++;
    Observer observer;
    // 0.25 s becomes 250 ms; 0.0004 s would round to 0 and is raised to 1 ms.
    observer.intervalMs = qMax<qint64>(1, std::llround(intervalSeconds * kMsPerSecond));
    observer.callback = std::move(callback);
    observers_.emplace(id, std::move(observer));
    // The observer must be in the map by now, since schedule() looks it up with at(), which throws
    // for an unknown id.
    schedule(id);
    return id;
}

void ItemPlayer::removeTimeObserver(TimeObserver observer) {
    const auto found = observers_.find(observer);
    if (found == observers_.end()) {
        return;
    }
    Clock::current().cancel(found->second.timer);
    observers_.erase(found);
}

// Arms one firing; the callback arms the next, and the new timer id replaces the old one so that
// removal cancels the right timer.
void ItemPlayer::schedule(TimeObserver id) {
    Observer& observer = observers_.at(id);
    observer.timer = Clock::current().schedule(
        observer.intervalMs,
        [this, id] {
            // Looked up by id at each firing, not captured, so a removed observer is noticed.
            const auto found = observers_.find(id);
            if (found == observers_.end()) {
                return;
            }
            // Scheduled again first: the callback may remove its own observer.
            schedule(id);
            // A copy, because an observer that removes itself destroys the stored function while
            // it is still running.
            const TimeCallback callback = found->second.callback;
            callback(currentTime());
        },
        this);
}

void ItemPlayer::setVolume(float volume) {
    // Values outside the range are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    output_->setVolume(qBound(0.0f, volume, 1.0f));
}

void ItemPlayer::onMediaStatusChanged(int status) {
    if (!item_) {
        return;
    }
    switch (static_cast<QMediaPlayer::MediaStatus>(status)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Both statuses can come for one load, and again later; only the first starts the probe.
        if (!loaded_) {
            loaded_ = true;
            startReadyProbe();
        }
        // The duration may be known already; then the item is ready now and the probe just started
        // is stopped.
        becomeReady();
        break;
    case QMediaPlayer::EndOfMedia: {
        rate_ = 0;
        // The player is no longer playing, so currentTime() answers with this: the full duration,
        // or 0 if it is unknown.
        heldTime_ = item_->duration().value_or(0);
        // A local reference keeps the item alive if a listener replaces it during the signal.
        const std::shared_ptr<PlayerItem> item = item_;
        Q_EMIT item->didPlayToEndTime();
        break;
    }
    case QMediaPlayer::InvalidMedia:
        // The player may report the same failure through errorOccurred too; onError() leaves an
        // item alone that is already Failed.
        onError(QMediaPlayer::FormatError, player_->errorString());
        break;
    default:
        break;
    }
}

void ItemPlayer::startReadyProbe() {
    // The GStreamer backend tells the duration only once the position has moved after it has
    // loaded (a seek to where it stands is dropped, and so are seeks made too early): the
    // position steps a millisecond and back to where the item starts until it tells, for a
    // while; an item whose duration never comes (a stream) is ready without one.
    probeTicks_ = 0;
    probe_->start();
}

void ItemPlayer::probeDuration() {
    // The item may have become ready or failed since the last tick.
    if (!item_ || !loaded_ || item_->status() != PlayerItem::Status::Unknown) {
        probe_->stop();
        return;
    }
    // Fifty ticks move the position; the 51st, about 5.1 seconds after the start, gives up and
    // makes the item ready without a duration.
    if (++probeTicks_ > kProbeTicks) {
        probe_->stop();
        makeReady(std::nullopt);
        return;
    }
    // The steps are made around the waiting seek, if any: for 12 s the position goes to 12001 ms
    // and back to 12000.
    const auto startMs = static_cast<qint64>(std::llround(pendingSeek_.value_or(0) * kMsPerSecond));
    player_->setPosition(startMs + 1);
    player_->setPosition(startMs);
}

// Called both when the media has loaded and when the duration changes, as either can come first;
// it acts once both are there and the item is still Unknown.
void ItemPlayer::becomeReady() {
    const qint64 ms = player_->duration();
    if (!item_ || !loaded_ || item_->status() != PlayerItem::Status::Unknown || ms <= 0) {
        return;
    }
    makeReady(ms / kMsPerSecond);
}

void ItemPlayer::makeReady(std::optional<double> duration) {
    probe_->stop();
    // Applied before the item is told ready, so a listener that asks for the time gets the sought
    // one.
    if (pendingSeek_) {
        player_->setPosition(static_cast<qint64>(std::llround(*pendingSeek_ * kMsPerSecond)));
        heldTime_ = *pendingSeek_;
        pendingSeek_.reset();
    }
    // Set before the status, so the duration can be read as soon as the item reports ready.
    item_->setDuration(duration);
    // Whoever hears of it may replace the item.
    const std::shared_ptr<PlayerItem> item = item_;
    item->setStatus(PlayerItem::Status::ReadyToPlay);
}

void ItemPlayer::onError(int error, const QString& message) {
    if (!item_ || error == QMediaPlayer::NoError) {
        return;
    }
    const std::shared_ptr<PlayerItem> item = item_;
    const auto kind = static_cast<QMediaPlayer::Error>(error);
    // The status decides what an error means: before ready, loading failed; after it, playback
    // broke off; a failed item keeps its first error.
    switch (item->status()) {
    case PlayerItem::Status::Unknown:
        item->fail(message.isEmpty() ? QStringLiteral("The operation could not be completed")
                                     : message,
                   failureReasonOf(kind));
        break;
    case PlayerItem::Status::ReadyToPlay:
        // Set before the signal, so listeners already see the player stopped.
        rate_ = 0;
        Q_EMIT item->failedToPlayToEndTime(message);
        break;
    case PlayerItem::Status::Failed:
        break;
    }
}

} // namespace platform
