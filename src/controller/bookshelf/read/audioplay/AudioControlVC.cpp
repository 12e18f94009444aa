/*
 * Shows the shared player's track list as a one-section table under a play/pause header, and keeps
 * both in step with the player. The table callbacks read the player's list afresh instead of a
 * copy, so changes to it have to be followed by a reload. viewDidLoad subscribes to the start and
 * end notifications and takes the player's delegate slot; the destructor gives both up. Starts and
 * ends go through followPlayer, time reports through refreshTimes, and download changes through a
 * full reload. nowPlayingIdx_ remembers the row last marked as current, so that followPlayer can
 * tell when it moves.
 */
#include "controller/bookshelf/read/audioplay/AudioControlVC.h"

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/AudioControlSectionView.h"
#include "controller/bookshelf/read/audioplay/BookAudioDownloadingCell.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "controller/bookshelf/read/audioplay/BookAudioTrackCell.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/ProgressView.h"
#include "ui/NaviBarItem.h"
#include "ui/PopupNavigationBar.h"

#include <cmath>

namespace {

constexpr char kTrackScreenBack[] = "返回";
constexpr char kTrackScreenBar[] = "BG_Bar_Top";
// %1 takes the track's title. The text is not Latin-1, so it has to be read with fromUtf8, as does
// the back title.
constexpr char kTrackDownloadFailed[] = "下载%1失败";
// Leaves the tapped row highlighted for a quarter of a second.
constexpr qint64 kTrackDeselectDelayMs = 250;

ReadAudioPlayManager& trackPlayer() {
    return ReadAudioPlayManager::sharedInstance();
}

QColor screenColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

} // namespace

AudioControlVC::AudioControlVC(platform::TableView::Style style, QObject* parent)
    : RightSlideTableViewController(style, parent) {
    setObjectName(QStringLiteral("AudioControlVC"));
}

// The player outlives this screen, so it must not keep a pointer to it. The slot is cleared just
// when it still holds this screen; another object may have taken it since. The observers have to
// go as well, because their lambdas capture `this`.
AudioControlVC::~AudioControlVC() {
    if (trackPlayer().delegate() == this) {
        trackPlayer().setDelegate(nullptr);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

ReadBookViewController* AudioControlVC::delegate() const {
    return delegate_;
}

// The header copies this value when it is built, so set it before the first call of
// audioControlView; a later change does not reach an existing header.
void AudioControlVC::setDelegate(ReadBookViewController* delegate) {
    delegate_ = delegate;
}

// Fractions of a second are cut off, not rounded. Under an hour the seconds are padded to two
// digits: 65.4 gives m = 1 and s = 5, so "1:05", and 75 gives "1:15".
QString AudioControlVC::getTimePresentation(double seconds) {
    const qint64 h = qint64(seconds / 3600);
    const double r = seconds - 3600.0 * double(h);
    const qint64 m = qint64(r) / 60;
    const qint64 s = qint64(r - 60.0 * double(m));
    if (h >= 1) {
        return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
    }
    return s <= 9 ? QStringLiteral("%1:0%2").arg(m).arg(s) : QStringLiteral("%1:%2").arg(m).arg(s);
}

// Matches by track ID, not by pointer. The index doubles as the table row, since there is one
// section. kNotFound covers both no current track and a current track outside the list.
qint64 AudioControlVC::getIdxOfTrack() const {
    const auto& current = trackPlayer().currentTrack();
    if (!current) {
        return kNotFound;
    }
    const auto& tracks = trackPlayer().allTrackList();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i]->trackID() == current->trackID()) {
            return qint64(i);
        }
    }
    return kNotFound;
}

void AudioControlVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    // 1. The bar.
    if (platform::NavigationController* navigation = navigationController()) {
        // The background image needs the popup kind of bar; the title colour below applies to
        // whichever bar there is.
        if (auto* bar = qobject_cast<PopupNavigationBar*>(navigation->navigationBar())) {
            bar->setBGImage(ReaderManager::imageNamed(QString::fromLatin1(kTrackScreenBar),
                                                      ReaderManager::ReaderColorKeyBackground));
        }
        navigation->navigationBar()->setTitleColor(screenColor(ReaderManager::ReaderColorKeyText));
    }
    setTitle(QString::fromUtf8(kTitle));
    auto* back = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { dismiss(); },
        QString::fromUtf8(kTrackScreenBack), QString());
    back->customView()->setTintColor(screenColor(ReaderManager::ReaderColorKeyText));
    back->customView()->setTitleColor(screenColor(ReaderManager::ReaderColorKeyText));
    navigationItem()->setLeftBarButtonItem(back);
    // 2. The table.
    if (platform::TableView* table = tableView()) {
        table->setBackgroundColor(screenColor(ReaderManager::ReaderColorKeyFill));
    }
    platform::Application::shared().setStatusBarHidden(
        false, platform::Application::StatusBarAnimation::Slide);
    // 3.-4. The player.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Both observers are registered with `this`, which the destructor passes to removeObserver.
    center.addObserver(
        QString::fromLatin1(ReadAudioPlayManager::kDidStartPlayTrackNotification), nullptr,
        [this](const platform::Notification&) { onTrackStarted(); }, this);
    center.addObserver(
        QString::fromLatin1(ReadAudioPlayManager::kDidEndPlayTrackNotification), nullptr,
        [this](const platform::Notification&) { onTrackEnded(); }, this);
    trackPlayer().setDelegate(this);
    scrollToPlaying_ = true;
    // Taken at load, so the first player event is compared with the row that was current when the
    // screen opened.
    nowPlayingIdx_ = getIdxOfTrack();
}

// Scrolls here and not in viewDidLoad, once the table is on screen. With the player paused, or no
// current row known, the list stays where it is.
void AudioControlVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // 5.
    if (scrollToPlaying_ && trackPlayer().isPlaying() && nowPlayingIdx_ != kNotFound &&
        nowPlayingIdx_ >= 0 && tableView()) {
        tableView()->scrollToRow(platform::IndexPath(0, int(nowPlayingIdx_)),
                                 platform::TableView::ScrollPosition::Bottom, true);
    }
}

// Asks the presenter first and falls back to the navigation controller; with neither, nothing
// happens.
void AudioControlVC::dismiss() {
    if (platform::ViewController* presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true);
    } else if (platform::NavigationController* navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
    }
}

// The jump comes before the dismissal. Without a reader the screen still closes.
void AudioControlVC::gotoBookPositionWithURL(const QUrl& url) {
    if (ReadBookViewController* reader = delegate_) {
        reader->jumpToBookPositionWithInnerURL(url);
    }
    dismiss();
}

// ---- Sections and rows ----

int AudioControlVC::numberOfSections(platform::TableView*) {
    return 1;
}

int AudioControlVC::numberOfRows(platform::TableView*, int) {
    return int(trackPlayer().allTrackList().size());
}

std::optional<qreal> AudioControlVC::heightForRow(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    const auto& tracks = trackPlayer().allTrackList();
    // Guards against a row that the list no longer has, as the list is read live; cellForRow makes
    // the same check.
    if (indexPath.row() < 0 || size_t(indexPath.row()) >= tracks.size()) {
        return 0;
    }
    return BookAudioTrackCell::cellHeightForTrack(*tracks[size_t(indexPath.row())]);
}

// Picks one of three cell kinds by the track's download state. Each kind has its own reuse
// identifier, so a dequeued cell has the expected class, and a failed cast leads to a new cell.
// Downloading is asked first, so it wins if the player also reports the track as needing a
// download.
platform::TableViewCell* AudioControlVC::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    const auto& tracks = trackPlayer().allTrackList();
    if (indexPath.row() < 0 || size_t(indexPath.row()) >= tracks.size()) {
        return nullptr;
    }
    const std::shared_ptr<BookAudioTrack>& track = tracks[size_t(indexPath.row())];
    const qreal width = tableView->bounds().width();
    BookAudioTrackCell* cell = nullptr;
    if (trackPlayer().isDownloadingTrack(track->trackID())) {
        const QString id = QString::fromLatin1(kDownloadingCellIdentifier);
        auto* row = qobject_cast<BookAudioDownloadingCell*>(tableView->dequeueReusableCell(id));
        if (!row) {
            row = new BookAudioDownloadingCell(width, id, false);
        }
        // Done for reused cells as well as new ones, so the spinner runs whatever state the cell
        // was left in.
        row->loadingView()->setHidden(false);
        row->loadingView()->startAnimating();
        row->updateTrackPlayingInfo(track->trackID(), false);
        row->setIsCurrentTrack(false);
        cell = row;
    } else if (trackPlayer().isNeedDownloadTrack(track->trackID())) {
        const QString id = QString::fromLatin1(kToDownloadCellIdentifier);
        auto* row =
            qobject_cast<BookAdioTrackNeedDownloadCell*>(tableView->dequeueReusableCell(id));
        if (!row) {
            row = new BookAdioTrackNeedDownloadCell(width, id, false);
        }
        // A row still to be downloaded is not marked as current or playing, even if its ID is the
        // current track's; the same holds for the downloading row above.
        row->updateTrackPlayingInfo(track->trackID(), false);
        row->setIsCurrentTrack(false);
        cell = row;
    } else {
        const QString id = QString::fromLatin1(kTrackCellIdentifier);
        cell = qobject_cast<BookAudioTrackCell*>(tableView->dequeueReusableCell(id));
        if (!cell) {
            cell = new BookAudioTrackCell(width, id, false);
        }
        const auto& current = trackPlayer().currentTrack();
        // Current and playing are separate: a paused current track keeps its current mark but is
        // shown as not playing.
        const bool isCurrent = current && current->trackID() == track->trackID();
        cell->updateTrackPlayingInfo(track->trackID(), isCurrent && trackPlayer().isPlaying());
        cell->setIsCurrentTrack(isCurrent);
    }
    cell->showTrack(*track);
    return cell;
}

void AudioControlVC::didSelectRow(platform::TableView* tableView,
                                  const platform::IndexPath& indexPath) {
    const auto& tracks = trackPlayer().allTrackList();
    if (indexPath.row() >= 0 && size_t(indexPath.row()) < tracks.size()) {
        // A copy, not a reference, so it stays valid even if the player changes its list during
        // the call below.
        const QString id = tracks[size_t(indexPath.row())]->trackID();
        // A tap on a track that needs a download starts just that; when it finishes, this screen
        // reloads the table and does not ask for playback.
        if (trackPlayer().isNeedDownloadTrack(id)) {
            trackPlayer().downloadTrack(id);
        } else {
            trackPlayer().playTrack(id);
        }
    }
    // The table may be destroyed before the delay ends; the QPointer then turns null and the
    // deselection is skipped.
    QPointer<platform::TableView> table(tableView);
    platform::Clock::current().schedule(
        kTrackDeselectDelayMs,
        [table, indexPath] {
            if (table) {
                table->deselectRow(indexPath, true);
            }
        },
        this);
}

// ---- Header ----

AudioControlSectionView* AudioControlVC::audioControlView() {
    if (!audioControlView_) {
        const qreal width = tableView() ? tableView()->bounds().width() : view()->bounds().width();
        auto* header = new AudioControlSectionView(
            QRectF(0, 0, width, AudioControlSectionView::sectionViewHeight()));
        header->setDelegate(delegate_);
        header->setParent(this);
        header->playBtn()->addTarget(this, &AudioControlVC::onTapPlayBtn,
                                     platform::Control::TouchUpInside);
        // Must be stored before refreshTimes below, which reads this field and returns early while
        // it is null.
        audioControlView_ = header;
        header->updateCurrentAudioTrack(trackPlayer().currentTrack());
        refreshTimes();
        header->playBtn()->setSelected(trackPlayer().isPlaying());
    }
    return audioControlView_;
}

std::optional<qreal> AudioControlVC::heightForHeader(platform::TableView*, int) {
    return AudioControlSectionView::sectionViewHeight();
}

platform::View* AudioControlVC::viewForHeader(platform::TableView*, int) {
    return audioControlView();
}

// Played time is derived from what remains: a total of 200 with 150 left gives 50, so the labels
// read "3:20" and "0:50" and the bar stands at 0.25. Before the header exists there is nothing to
// do, as building it calls this again.
void AudioControlVC::refreshTimes() {
    AudioControlSectionView* header = audioControlView_;
    if (!header) {
        return;
    }
    const double total = trackPlayer().currentTrackDuration();
    const double played = total - trackPlayer().currentTrackRemainDuration();
    header->totalTimeLbl()->setText(getTimePresentation(total));
    header->playedTimeLbl()->setText(getTimePresentation(played));
    // An unknown duration shows an empty bar.
    header->progressView()->setProgress(total > 0 ? float(played / total) : 0.0F);
}

// With no current track the first of the list starts, and an empty list does nothing. The button's
// picture is not touched here; followPlayer sets it from the player's state.
void AudioControlVC::onTapPlayBtn() {
    ReadAudioPlayManager& audio = trackPlayer();
    if (audio.isPlaying()) {
        audio.pause();
    } else if (audio.currentTrack()) {
        audio.playTrack(audio.currentTrack()->trackID());
    } else if (!audio.allTrackList().empty()) {
        audio.playTrack(audio.allTrackList().front()->trackID());
    }
}

// ---- Following the player ----

void AudioControlVC::deselectSelectedRow() {
    if (platform::TableView* table = tableView()) {
        const platform::IndexPath selected = table->indexPathForSelectedRow();
        if (selected.isValid()) {
            table->deselectRow(selected, true);
        }
    }
}

void AudioControlVC::onTrackStarted() {
    followPlayer(true);
}

void AudioControlVC::onTrackEnded() {
    followPlayer(false);
}

// Common path for starts and ends. If the current track has no row, the whole table is reloaded;
// otherwise the rows that changed are enough.
void AudioControlVC::followPlayer(bool started) {
    platform::TableView* table = tableView();
    if (!table) {
        return;
    }
    deselectSelectedRow();
    const qint64 row = getIdxOfTrack();
    if (row == kNotFound) {
        table->reloadData();
    } else {
        // On an end the header keeps the title it has; a start brings in the new track.
        if (started) {
            audioControlView()->updateCurrentAudioTrack(trackPlayer().currentTrack());
        }
        // When the current track moves from row 2 to row 3, both are reloaded: one loses its mark,
        // the other gains it. The old index is checked against the table's row count, because the
        // list may have become shorter.
        if (row != nowPlayingIdx_) {
            std::vector<platform::IndexPath> rows;
            if (nowPlayingIdx_ != kNotFound && nowPlayingIdx_ >= 0 &&
                nowPlayingIdx_ < table->numberOfRows(0)) {
                rows.emplace_back(0, int(nowPlayingIdx_));
            }
            rows.emplace_back(0, int(row));
            // The block borrows `rows` by reference, so it has to run before this function
            // returns.
            table->performBatchUpdates(
                [&] { table->reloadRows(rows, platform::TableView::RowAnimation::None); });
        }
        // Updated last, since the code above needs the old row.
        nowPlayingIdx_ = row;
    }
    // Reads the field instead of calling audioControlView, so an end event does not build a header
    // nobody has asked for.
    if (AudioControlSectionView* header = audioControlView_) {
        header->playBtn()->setSelected(trackPlayer().isPlaying());
    }
}

// Ignores the values passed in and asks the player again through refreshTimes. Updating the
// header's track each time is cheap, since the same ID returns early.
void AudioControlVC::remainDurationChangedOfCurrentTrack(const std::shared_ptr<BookAudioTrack>&,
                                                         double) {
    if (nowPlayingIdx_ == kNotFound) {
        return;
    }
    const auto& tracks = trackPlayer().allTrackList();
    if (nowPlayingIdx_ >= 0 && size_t(nowPlayingIdx_) < tracks.size()) {
        audioControlView()->updateCurrentAudioTrack(tracks[size_t(nowPlayingIdx_)]);
    }
    refreshTimes();
}

// ---- Downloads ----

void AudioControlVC::reloadAfterDownloadChange() {
    deselectSelectedRow();
    if (platform::TableView* table = tableView()) {
        table->reloadData();
    }
}

void AudioControlVC::willDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>&) {
    reloadAfterDownloadChange();
}

void AudioControlVC::didDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>&) {
    reloadAfterDownloadChange();
}

// The table is brought up to date before the message appears. A null track leaves the title empty,
// so the message reads "下载失败".
void AudioControlVC::didFailedToDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) {
    reloadAfterDownloadChange();
    platform::ProgressHud::showErrorWithStatus(
        QString::fromUtf8(kTrackDownloadFailed).arg(track ? track->trackTitle() : QString()));
}
