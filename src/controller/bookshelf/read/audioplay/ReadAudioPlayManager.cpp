#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "epub/EPub.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/ItemPlayer.h"
#include "platform/media/PlayerItem.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "util/NetworkUtil.h"
#include "util/ZODOdevUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

namespace {

constexpr char kAudioMimeType[] = "audio/mpeg";
constexpr char kDownloadingMessage[] = "现在正在下载%1，请稍后";
constexpr char kCannotPlayMessage[] = "无法播放该曲目";
constexpr char kNoNetworkMessage[] = "没有网络链接，无法加载该曲目";
constexpr char kDownloadTitle[] = "是否下载";
constexpr char kDownloadQuestion[] = "该曲目需要下载才能播放，是否现在立刻下载？";
constexpr char kCancel[] = "取消";
constexpr char kDownload[] = "下载";
constexpr int kHttpOk = 200;

} // namespace

ReadAudioPlayManager& ReadAudioPlayManager::sharedInstance() {
    // Allocated once and not deleted, so the player is not torn down among other static objects at
    // exit.
    static ReadAudioPlayManager* const player = new ReadAudioPlayManager;
    return *player;
}

ReadAudioPlayManager::ReadAudioPlayManager() = default;

// Defined here and not in the header, because destroying the unique_ptr to ItemPlayer needs the
// complete type, which the header only forward-declares.
ReadAudioPlayManager::~ReadAudioPlayManager() = default;

// ---- Binding ----

void ReadAudioPlayManager::setupTrackListWithEpub(const std::shared_ptr<EPub>& epub) {
    if (!epub) {
        return;
    }
    currentEpub_ = epub;
    opfURL_ = epub->opfURL();
    cachedAudioDirURL_ =
        epub->ebookBaseURL().resolved(QUrl(QString::fromLatin1(kCachedAudioFolder)));
    // A folder that cannot be made leaves every remote track needing a download; the download
    // then fails to write and reports it.
    const QString folder = cachedAudioDirURL_.toLocalFile();
    if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
    }
    endBackgroundTask();
}

const ReadAudioPlayManager::Tracks& ReadAudioPlayManager::allTrackList() {
    // Parsed on the first call and then kept, even when empty, until unload() drops it. The
    // returned reference is valid only that long.
    if (!allTracks_) {
        allTracks_ = std::make_unique<Tracks>(parseTrackListFromOPF());
    }
    return *allTracks_;
}

std::shared_ptr<BookAudioTrack>
ReadAudioPlayManager::trackWithTrackID(const QString& trackID) const {
    if (!allTracks_) {
        return nullptr;
    }
    // If several tracks share an id, the first in the list is found.
    for (const auto& track : *allTracks_) {
        if (track->trackID() == trackID) {
            return track;
        }
    }
    return nullptr;
}

// ---- Cache ----

QString ReadAudioPlayManager::cachePathForTrack(const BookAudioTrack& track) const {
    const QString folder = cachedAudioDirURL_.toLocalFile();
    if (folder.isEmpty() || track.srcURL().isEmpty()) {
        return {};
    }
    // The whole address names the copy, so two addresses ending in one file name keep two
    // copies, and no name taken from the address can leave the folder.
    static const QRegularExpression kPlainSuffix(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // The suffix is added only if it is 1 to 8 plain letters or digits, in lower case: "Intro.MP3"
    // gives the hash plus ".mp3", while a name without a suffix gives the bare hash.
    const QString suffix = QFileInfo(track.srcURL().fileName()).suffix();
    QString name = ZODOdevUtils::MD5Encode(track.srcURL().toString(QUrl::FullyEncoded));
    if (kPlainSuffix.match(suffix).hasMatch()) {
        name += QLatin1Char('.') + suffix.toLower();
    }
    return QDir(folder).filePath(name);
}

QUrl ReadAudioPlayManager::cachedDiskURLForURL(const BookAudioTrack& track) const {
    const QString path = cachePathForTrack(track);
    // Checked on disk at each call, so a copy that is removed counts as missing at once. A folder
    // of that name does not count as a copy.
    return !path.isEmpty() && QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

bool ReadAudioPlayManager::isNeedDownloadTrack(const QString& trackID) const {
    const auto track = trackWithTrackID(trackID);
    // An id that is not in the list also reports true.
    return !track || (!track->isLocal() && cachedDiskURLForURL(*track).isEmpty());
}

bool ReadAudioPlayManager::isDownloadingTrack(const QString& trackID) const {
    // Holds from the moment the download question is put, before any request is sent, until the
    // track is stored, fails or is cancelled.
    return toDownloadTrack_ && toDownloadTrack_->trackID() == trackID;
}

// ---- Downloads ----

void ReadAudioPlayManager::downloadTrack(const QString& trackID) {
    if (toDownloadTrack_) {
        platform::ProgressHud::showErrorWithStatus(
            QString::fromUtf8(kDownloadingMessage).arg(toDownloadTrack_->trackTitle()));
        return;
    }
    const auto track = trackWithTrackID(trackID);
    if (!track) {
        return;
    }
    if (track->srcURL().isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kCannotPlayMessage));
        return;
    }
    toDownloadTrack_ = track;
    startDownload();
}

void ReadAudioPlayManager::askToDownload(const std::shared_ptr<BookAudioTrack>& track) {
    if (!NetworkUtil::IsEnableNetwork()) {
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kNoNetworkMessage));
        return;
    }
    // Claimed before the user answers: while the question is open, playing the same track again is
    // ignored and another download is refused.
    toDownloadTrack_ = track;
    playOnceDownloaded_ = true;
    auto cancel = [this] {
        // Once a request is running, a late cancel from the dialog must not take the track away
        // from it.
        if (!downloadReq_) {
            toDownloadTrack_.reset();
            playOnceDownloaded_ = false;
        }
    };
    auto confirm = [this] {
        // The state may have changed while the dialog was open: unload() clears the track, and a
        // running request must not be started a second time.
        if (toDownloadTrack_ && !downloadReq_) {
            startDownload();
        }
    };
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kDownloadTitle), QString::fromUtf8(kDownloadQuestion),
        QVToastButtonItem{QString::fromUtf8(kCancel), cancel},
        QVToastButtonItem{QString::fromUtf8(kDownload), confirm}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void ReadAudioPlayManager::startDownload() {
    // Keeps at most one request alive, as downloadReq_ can hold the id of just one.
    cancelDownloadRequest();
    const std::shared_ptr<BookAudioTrack> track = toDownloadTrack_;
    platform::HttpRequest request(track->srcURL());
    downloadReq_ = platform::HttpClient::shared().send(
        std::move(request),
        [this](const platform::HttpResponse& response) { onDownloadFinished(response); });
    if (delegate_) {
        delegate_->willDownloadAudioTrack(track);
    }
}

void ReadAudioPlayManager::cancelDownloadRequest() {
    if (downloadReq_) {
        platform::HttpClient::shared().cancel(downloadReq_);
        downloadReq_ = 0;
    }
}

namespace {

// Only a whole MPEG audio body is kept: status 200, the type exactly "audio/mpeg", and as many
// bytes as the server announced. The copy is written beside its place and renamed into it,
// so no partial file ever counts as cached.
bool keepDownloadedTrack(const platform::HttpResponse& response, const QString& path) {
    if (response.error.isError() || response.statusCode != kHttpOk || path.isEmpty() ||
        response.headers.valueOr("Content-Type") != kAudioMimeType) {
        return false;
    }
    if (const auto length = response.headers.value("Content-Length")) {
        bool ok = false;
        // The comparison runs first because toLongLong() sets `ok`. A length that is not a number
        // reads as 0 and would equal an empty body, which the test of `ok` then refuses. A
        // response without this header skips the check.
        if (length->trimmed().toLongLong(&ok) != response.body.size() || !ok) {
            return false;
        }
    }
    QSaveFile file(path);
    // If the write falls short, commit() is not reached and QSaveFile discards its temporary file,
    // leaving an earlier copy untouched.
    return file.open(QIODevice::WriteOnly) && file.write(response.body) == response.body.size() &&
           file.commit();
}

} // namespace

void ReadAudioPlayManager::onDownloadFinished(const platform::HttpResponse& response) {
    // The request is over, so its id is cleared first; otherwise a download started from the calls
    // below would try to cancel it.
    downloadReq_ = 0;
    const std::shared_ptr<BookAudioTrack> track = toDownloadTrack_;
    if (!track) {
        return;
    }
    const bool kept = keepDownloadedTrack(response, cachePathForTrack(*track));
    // Released before the delegate and playTrack() are called: playTrack() would otherwise take
    // the track for one still downloading and return. The local pointer keeps the track alive
    // meanwhile.
    toDownloadTrack_.reset();
    if (!kept) {
        // The wish to play ends with the failed download, so a later plain download does not start
        // playing by itself.
        playOnceDownloaded_ = false;
        if (delegate_) {
            delegate_->didFailedToDownloadAudioTrack(track);
        }
        return;
    }
    if (delegate_) {
        delegate_->didDownloadAudioTrack(track);
    }
    if (playOnceDownloaded_) {
        // Cleared before the call, since playTrack() may ask for a download again and set it anew.
        playOnceDownloaded_ = false;
        playTrack(track->trackID());
    }
}

// ---- Notifications ----

void ReadAudioPlayManager::postStart() {
    // The state goes out before the notification, so observers that react to it find the media
    // controls already up to date.
    publishPlaybackState();
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidStartPlayTrackNotification));
}

void ReadAudioPlayManager::postEnd(bool paused) {
    publishPlaybackState();
    QVariantMap userInfo;
    // Only a pause carries the status key; a track that ended or was stopped sends an empty map,
    // which is how observers tell them apart.
    if (paused) {
        userInfo.insert(QString::fromLatin1(kStatusKey), QString::fromLatin1(kStatusPause));
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidEndPlayTrackNotification), {}, userInfo);
}
