#pragma once
// The track screen: the open book's audio tracks under a header with the current track, its
// times and a play/pause button. Rows show the current track, the tracks that must be
// downloaded first and the one downloading. While it exists it is the player's delegate and
// follows the player's start and end notifications; closing it stops nothing. Main thread.

#include "app/RightSlideTableViewController.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <limits>

class AudioControlSectionView;
class ReadBookViewController;

class AudioControlVC : public RightSlideTableViewController, public ReadAudioPlayDelegate {
    Q_OBJECT

public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
    static constexpr char kTitle[] = "曲目";
    static constexpr char kTrackCellIdentifier[] = "trackCell";
    static constexpr char kDownloadingCellIdentifier[] = "downloadingCell";
    static constexpr char kToDownloadCellIdentifier[] = "toDownloadCell";

    explicit AudioControlVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                            QObject* parent = nullptr);
    ~AudioControlVC() override;

    ReadBookViewController* delegate() const;
    void setDelegate(ReadBookViewController* delegate);
    AudioControlSectionView* audioControlView();
    bool scrollToPlaying() const { return scrollToPlaying_; }
    qint64 nowPlayingIdx() const { return nowPlayingIdx_; }

    // "1:05", "10:10", "1:2:5".
    static QString getTimePresentation(double seconds);
    // Row of the player's current track; kNotFound when none.
    qint64 getIdxOfTrack() const;
    void dismiss();
    // Jumps the reading screen to a place in the book, then closes the screen.
    void gotoBookPositionWithURL(const QUrl& url);
    void onTapPlayBtn();

    // ---- The player ----
    void willDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override;
    void didDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override;
    void didFailedToDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) override;
    void remainDurationChangedOfCurrentTrack(const std::shared_ptr<BookAudioTrack>& track,
                                             double remainDuration) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void onTrackStarted();
    void onTrackEnded();
    void followPlayer(bool started);
    // The header's track, times and progress.
    void refreshTimes();
    void deselectSelectedRow();
    void reloadAfterDownloadChange();

    QPointer<ReadBookViewController> delegate_;
    QPointer<AudioControlSectionView> audioControlView_;
    bool scrollToPlaying_ = false;
    qint64 nowPlayingIdx_ = kNotFound;
};
