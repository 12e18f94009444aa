#pragma once
// The app's one player of a book's audio tracks: binds to the open book, lists its tracks,
// plays, pauses and stops them, downloads remote tracks into the book's "cached_audio/"
// folder first, publishes the now-playing information, tells the track screen the remaining
// time every 0.1 s and posts a start and an end notification that the track screen and the
// speaker icons in pages follow. Main thread only.

#include "controller/bookshelf/read/audioplay/ReadAudioPlayDelegate.h"
#include "epub/EPubXml.h"
#include "platform/core/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Image.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <vector>

class BookAudioTrack;
class EPub;

namespace platform {
class ItemPlayer;
class PlayerItem;
} // namespace platform

class ReadAudioPlayManager : public QObject {
    Q_OBJECT

public:
    using Tracks = std::vector<std::shared_ptr<BookAudioTrack>>;

    static constexpr char kDidStartPlayTrackNotification[] =
        "Read audio manager did start to play track";
    static constexpr char kDidEndPlayTrackNotification[] =
        "Read audio manager did end to play track";
    // The end notification's key and value when the user paused.
    static constexpr char kStatusKey[] = "status";
    static constexpr char kStatusPause[] = "pause";
    static constexpr char kCachedAudioFolder[] = "cached_audio/";

    static ReadAudioPlayManager& sharedInstance();
    ~ReadAudioPlayManager() override;

    // ---- Binding ----
    void setupTrackListWithEpub(const std::shared_ptr<EPub>& epub);
    void unload();
    const std::shared_ptr<EPub>& currentEpub() const { return currentEpub_; }
    const QUrl& cachedAudioDirURL() const { return cachedAudioDirURL_; }

    // ---- The track list ----
    const Tracks& allTrackList();
    std::shared_ptr<BookAudioTrack> trackWithTrackID(const QString& trackID) const;
    Tracks parseTrackListFromOPF();
    static EPubXml::Nodes nodesWithNodeName(const QString& step,
                                            const EPubXml::Namespaces& namespaces,
                                            _xmlDoc* document);

    // ---- Playing ----
    void playTrack(const QString& trackID);
    void pause();
    void stop();
    bool isPlaying() const;
    const std::shared_ptr<BookAudioTrack>& currentTrack() const { return currentTrack_; }
    double currentTrackDuration() const;
    double currentTrackRemainDuration() const;
    void configPlayingInfo();
    void setEpubCoverImg(const platform::Image& cover) { epubCoverImg_ = cover; }
    const platform::Image& epubCoverImg() const { return epubCoverImg_; }

    // ---- Downloads ----
    bool isNeedDownloadTrack(const QString& trackID) const;
    bool isDownloadingTrack(const QString& trackID) const;
    void downloadTrack(const QString& trackID);
    // Where a remote track's copy lives in the cache folder (whether or not it is there).
    QString cachePathForTrack(const BookAudioTrack& track) const;
    // The copy's URL when it is there, else empty.
    QUrl cachedDiskURLForURL(const BookAudioTrack& track) const;

    ReadAudioPlayDelegate* delegate() const { return delegate_; }
    void setDelegate(ReadAudioPlayDelegate* delegate) { delegate_ = delegate; }

    // Where a track's source text leads: inside the unpacked book or over http(s); empty
    // for anything else (other schemes, paths leaving the book).
    static QUrl trackSourceURL(const EPub& epub, const QString& source, const QUrl& document);

private:
    ReadAudioPlayManager();

    // Plays `url` as a new item for `track`.
    void startNewItem(const std::shared_ptr<BookAudioTrack>& track, const QUrl& url);
    void prepareToPlayItem(std::shared_ptr<platform::PlayerItem> item);
    void onItemStatus(int status);
    void activatePlaybackSession();
    void askToDownload(const std::shared_ptr<BookAudioTrack>& track);
    void startDownload();
    void onDownloadFinished(const platform::HttpResponse& response);
    void cancelDownloadRequest();
    void releaseObservedItem();
    void removePlayerTimeObserver();
    void initScrubberTimer();
    void syncScrubber();
    void onItemEnded();
    void postStart();
    // The desktop's media controls follow the player's state.
    void publishPlaybackState();
    void postEnd(bool paused);
    void endBackgroundTask();

    std::shared_ptr<EPub> currentEpub_;
    QUrl opfURL_;
    QUrl cachedAudioDirURL_;
    std::unique_ptr<Tracks> allTracks_;
    std::shared_ptr<BookAudioTrack> currentTrack_;
    platform::Image epubCoverImg_;
    std::unique_ptr<platform::ItemPlayer> player_;
    std::shared_ptr<platform::PlayerItem> mPlayerItem_;
    quint64 mTimeObserver_ = 0;
    quint64 bgTaskId_ = 0;
    bool seekToZeroBeforePlay_ = false;
    std::shared_ptr<BookAudioTrack> toDownloadTrack_;
    platform::HttpClient::RequestId downloadReq_ = 0;
    bool playOnceDownloaded_ = false;
    ReadAudioPlayDelegate* delegate_ = nullptr;
};
