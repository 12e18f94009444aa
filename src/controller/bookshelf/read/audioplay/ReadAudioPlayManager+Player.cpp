// The player's playing side: items over the platform's item player, the periodic remaining
// time, the end of a track, pause and stop, the now-playing information and unloading.

#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "platform/components/BlockAlertView.h"
#include "platform/components/ProgressHud.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ItemPlayer.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/PlayerItem.h"
#include "platform/views/Application.h"

#include <cmath>

namespace {

constexpr char kNoSourceMessage[] = "无法播放该曲目";
constexpr char kBusyDownloadingMessage[] = "现在正在下载%1，请稍后";
constexpr char kAlertButton[] = "OK";
constexpr double kScrubberInterval = 0.1;

} // namespace

// Runs before each play() in these methods, both when the current track resumes and when a new
// item starts, so the session is in the Playback category and active before sound is asked for.
void ReadAudioPlayManager::activatePlaybackSession() {
    platform::AudioSession& session = platform::AudioSession::sharedInstance();
    session.setCategory(platform::AudioSession::Category::Playback);
    session.setActive(true);
}

void ReadAudioPlayManager::playTrack(const QString& trackID) {
    // 1. The current track resumes (from 0 after its end or a stop).
    if (currentTrack_ && currentTrack_->trackID() == trackID && player_) {
        // Runs before the flag is cleared: after the track's end the player still stands at the
        // end, and only the set flag makes the published elapsed time 0.
        configPlayingInfo();
        if (seekToZeroBeforePlay_) {
            seekToZeroBeforePlay_ = false;
            player_->seekToTime(0);
        }
        // Resuming creates no new item, so no ready status will announce the start; this branch
        // posts it itself through postStart().
        activatePlaybackSession();
        platform::Application::shared().beginReceivingRemoteControlEvents();
        player_->play();
        postStart();
        return;
    }
    // 2. The track waiting for its download waits on.
    if (isDownloadingTrack(trackID)) {
        return;
    }
    // 3. The source: the book's file, else the cached copy, else a download first.
    const auto track = trackWithTrackID(trackID);
    // The lookup does not parse the book: until allTrackList() has built the list, every id gives
    // null here and the call does nothing.
    if (!track) {
        return;
    }
    if (track->srcURL().isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kNoSourceMessage));
        return;
    }
    // A local track plays from the book directly; a remote one gets an empty URL here when its
    // copy is not in the cache folder.
    QUrl source = track->isLocal() ? track->srcURL() : cachedDiskURLForURL(*track);
    if (source.isEmpty()) {
        // One download at a time: a play that needs another one is refused as a download is.
        if (toDownloadTrack_) {
            // The waiting track is a different one, since a play of that same track already
            // returned in step 2.
            platform::ProgressHud::showErrorWithStatus(
                QString::fromUtf8(kBusyDownloadingMessage).arg(toDownloadTrack_->trackTitle()));
            return;
        }
        askToDownload(track);
        return;
    }
    // 4. A new item.
    startNewItem(track, source);
}

// The start notification is not posted here: it follows from onItemStatus() once the item is
// ready. The track is set first, because that handler writes the length to currentTrack_ and
// publishes its title.
void ReadAudioPlayManager::startNewItem(const std::shared_ptr<BookAudioTrack>& track,
                                        const QUrl& url) {
    currentTrack_ = track;
    prepareToPlayItem(std::make_shared<platform::PlayerItem>(url));
    activatePlaybackSession();
    player_->seekToTime(0);
    player_->play();
}

// Swaps the observed item and creates the player on first use; later tracks reuse that player. The
// signals are connected before the player receives the item, so no status change made by loading
// it is missed.
void ReadAudioPlayManager::prepareToPlayItem(std::shared_ptr<platform::PlayerItem> item) {
    releaseObservedItem();
    mPlayerItem_ = std::move(item);
    platform::PlayerItem* observed = mPlayerItem_.get();
    connect(observed, &platform::PlayerItem::statusChanged, this,
            [this](platform::PlayerItem::Status status) { onItemStatus(int(status)); });
    connect(observed, &platform::PlayerItem::didPlayToEndTime, this, [this] { onItemEnded(); });
    // An item that breaks off midway is treated as one that ended: the next play of the track
    // starts from 0 and the same end notification goes out.
    connect(observed, &platform::PlayerItem::failedToPlayToEndTime, this,
            [this](const QString&) { onItemEnded(); });
    // A new item reports its unknown status first: the previous item's observer goes.
    onItemStatus(int(platform::PlayerItem::Status::Unknown));
    // A rewind still pending from the previous item must not carry over to this one.
    seekToZeroBeforePlay_ = false;
    if (!player_) {
        player_ = std::make_unique<platform::ItemPlayer>(mPlayerItem_);
    } else if (player_->currentItem() != mPlayerItem_) {
        player_->replaceCurrentItem(mPlayerItem_);
    }
}

// The player may still hold the item after the reset, so the signals are cut explicitly; otherwise
// a late status or end of the old item would be taken for the new one's.
void ReadAudioPlayManager::releaseObservedItem() {
    if (mPlayerItem_) {
        disconnect(mPlayerItem_.get(), nullptr, this, nullptr);
        mPlayerItem_.reset();
    }
}

// The status travels as an int because the header only forward-declares PlayerItem and so cannot
// name its nested enum.
void ReadAudioPlayManager::onItemStatus(int status) {
    switch (platform::PlayerItem::Status(status)) {
    case platform::PlayerItem::Status::Unknown:
        removePlayerTimeObserver();
        break;
    case platform::PlayerItem::Status::ReadyToPlay: {
        // Calls for remaining time begin here and not at play(), since the duration is read from a
        // ready item.
        initScrubberTimer();
        if (currentTrack_ && mPlayerItem_ && mPlayerItem_->duration()) {
            // The length is kept in whole seconds, rounded down: a duration of 183.7 is stored as
            // 183. configPlayingInfo() below needs it, as it publishes times only for a length
            // above 0.
            currentTrack_->setTrackLen(std::floor(*mPlayerItem_->duration()));
        }
        configPlayingInfo();
        postStart();
        platform::Application& application = platform::Application::shared();
        // Becoming ready while the app is in the background takes a background task, at most one
        // at a time: a task already held is kept. It ends on expiry, when a book is bound or in
        // unload().
        if (application.applicationState() == platform::Application::State::Background &&
            bgTaskId_ == platform::Application::kBackgroundTaskInvalid) {
            bgTaskId_ = application.beginBackgroundTaskWithExpirationHandler(
                [this] { endBackgroundTask(); });
        }
        break;
    }
    case platform::PlayerItem::Status::Failed: {
        removePlayerTimeObserver();
        auto alert = std::make_unique<platform::BlockAlertView>(
            mPlayerItem_ ? mPlayerItem_->errorDescription() : QString(),
            mPlayerItem_ ? mPlayerItem_->failureReason() : QString());
        alert->setCancelButtonWithTitle(QString::fromLatin1(kAlertButton));
        // The alert is shown only over a key window. Without one the unique_ptr deletes it at the
        // end of this case; with one, release() hands it over so that it outlives this scope.
        if (platform::Application::shared().keyWindow() != nullptr) {
            alert.release()->show();
        }
        break;
    }
    }
}

void ReadAudioPlayManager::initScrubberTimer() {
    // The duration may come a little after the item is ready; each tick asks for it.
    if (!player_ || !mPlayerItem_) {
        return;
    }
    // A second ready status would otherwise leave two observers running, with the id of the first
    // one lost.
    removePlayerTimeObserver();
    mTimeObserver_ =
        player_->addPeriodicTimeObserver(kScrubberInterval, [this](double) { syncScrubber(); });
}

void ReadAudioPlayManager::syncScrubber() {
    if (!mPlayerItem_ || !mPlayerItem_->duration()) {
        return;
    }
    // Fills in the length when it was still unknown at the ready status; once it is above 0, later
    // ticks leave it alone.
    if (currentTrack_ && currentTrack_->trackLen() <= 0) {
        currentTrack_->setTrackLen(std::floor(*mPlayerItem_->duration()));
    }
    if (!delegate_) {
        return;
    }
    // The delegate is a raw pointer called on every tick, so its owner must clear it with
    // setDelegate(nullptr) before it goes away.
    delegate_->remainDurationChangedOfCurrentTrack(currentTrack_, currentTrackRemainDuration());
}

// The id belongs to the current player, so this must run before player_ is reset. An id of 0 means
// that no observer is registered, which makes repeated calls harmless.
void ReadAudioPlayManager::removePlayerTimeObserver() {
    if (mTimeObserver_ && player_) {
        player_->removeTimeObserver(mTimeObserver_);
    }
    mTimeObserver_ = 0;
}

void ReadAudioPlayManager::onItemEnded() {
    // Set before the information is published, so that the elapsed time goes out as 0 and not as
    // the end position. The track stays current, and playing it again takes the resume path.
    seekToZeroBeforePlay_ = true;
    configPlayingInfo();
    postEnd(false);
}

bool ReadAudioPlayManager::isPlaying() const {
    return player_ && player_->rate() != 0;
}

namespace {

// Gives a duration only while the item is the player's current one and ready, so an old or still
// loading item yields nothing. The callers turn that into 0.
std::optional<double> readyDuration(const std::shared_ptr<platform::PlayerItem>& item,
                                    const platform::ItemPlayer* player) {
    if (!item || !player || player->currentItem() != item ||
        item->status() != platform::PlayerItem::Status::ReadyToPlay) {
        return std::nullopt;
    }
    return item->duration();
}

} // namespace

double ReadAudioPlayManager::currentTrackDuration() const {
    return readyDuration(mPlayerItem_, player_.get()).value_or(0);
}

double ReadAudioPlayManager::currentTrackRemainDuration() const {
    const auto duration = readyDuration(mPlayerItem_, player_.get());
    // Uses the exact duration and not the floored track length: 183.7 with the player at 60.2
    // gives 123.5.
    return duration ? *duration - player_->currentTime() : 0;
}

void ReadAudioPlayManager::pause() {
    if (!player_ || player_->rate() <= 0) {
        return;
    }
    // Published while the rate is still above 0, so the state goes out as playing for a moment;
    // postEnd(true) publishes it again after the pause.
    configPlayingInfo();
    seekToZeroBeforePlay_ = false;
    player_->pause();
    postEnd(true);
}

// Acts only during playback, so a paused track stays current and can still resume. After a real
// stop the track is no longer current, and the next play builds a new item.
void ReadAudioPlayManager::stop() {
    if (!isPlaying()) {
        return;
    }
    player_->pause();
    seekToZeroBeforePlay_ = true;
    releaseObservedItem();
    // Dropped before postEnd(), because publishPlaybackState() reports Paused as long as there is
    // a current track and Stopped without one.
    currentTrack_.reset();
    removePlayerTimeObserver();
    postEnd(false);
}

// Builds the whole map afresh on each call, leaving out what is empty. A pending rewind counts as
// position 0, so callers must set or clear seekToZeroBeforePlay_ with this call in mind.
void ReadAudioPlayManager::configPlayingInfo() {
    using Center = platform::NowPlayingInfoCenter;
    QVariantMap info;
    if (currentTrack_) {
        if (!currentTrack_->trackTitle().isEmpty()) {
            info.insert(QString::fromLatin1(Center::kTitle), currentTrack_->trackTitle());
        }
        if (!currentTrack_->trackDesc().isEmpty()) {
            info.insert(QString::fromLatin1(Center::kArtist), currentTrack_->trackDesc());
        }
        if (currentTrack_->trackLen() > 0) {
            const double elapsed = seekToZeroBeforePlay_ || !player_ ? 0.0 : player_->currentTime();
            info.insert(QString::fromLatin1(Center::kElapsedPlaybackTime), elapsed);
            info.insert(QString::fromLatin1(Center::kPlaybackDuration),
                        qint64(currentTrack_->trackLen()));
        }
    }
    if (!epubCoverImg_.isNull()) {
        info.insert(QString::fromLatin1(Center::kArtwork), epubCoverImg_.qimage());
    }
    Center::defaultCenter().setNowPlayingInfo(info);
    publishPlaybackState();
    platform::Application::shared().beginReceivingRemoteControlEvents();
}

void ReadAudioPlayManager::publishPlaybackState() {
    using Center = platform::NowPlayingInfoCenter;
    // A running player wins over everything else; the current track only decides between Paused
    // and Stopped.
    Center::defaultCenter().setPlaybackState(
        isPlaying()
            ? Center::PlaybackState::Playing
            : (currentTrack_ ? Center::PlaybackState::Paused : Center::PlaybackState::Stopped));
}

// Clearing the id makes a second call do nothing, which matters because expiry, binding a book and
// unload() can each get here.
void ReadAudioPlayManager::endBackgroundTask() {
    if (bgTaskId_ != platform::Application::kBackgroundTaskInvalid) {
        platform::Application::shared().endBackgroundTask(bgTaskId_);
        bgTaskId_ = platform::Application::kBackgroundTaskInvalid;
    }
}

// Returns the player to its unbound state without posting an end notification. The delegate is
// dropped too, so a screen that wants further calls must set itself again.
void ReadAudioPlayManager::unload() {
    currentEpub_.reset();
    opfURL_ = QUrl();
    cachedAudioDirURL_ = QUrl();
    epubCoverImg_ = platform::Image();
    cancelDownloadRequest();
    toDownloadTrack_.reset();
    playOnceDownloaded_ = false;
    allTracks_.reset();
    currentTrack_.reset();
    releaseObservedItem();
    // Must come before player_.reset(), since the observer can only be taken off the player that
    // issued its id.
    removePlayerTimeObserver();
    if (player_) {
        player_->pause();
        player_.reset();
    }
    seekToZeroBeforePlay_ = false;
    delegate_ = nullptr;
    endBackgroundTask();
}
