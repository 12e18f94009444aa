#pragma once
// A row of the track screen: the track's title and author lines on the reader's colours; the
// current track's row is filled with the accent. The downloading and needs-download rows are
// its subclasses.

#include "ui/CustomSeperatorLineCell.h"

namespace platform {
class Label;
} // namespace platform

class BookAudioTrack;

class BookAudioTrackCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static qreal cellHeightForTrack(const BookAudioTrack& track);
    BookAudioTrackCell(qreal width, const QString& identifier, bool isNightMode);

    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* descLbl() const { return descLbl_; }
    const QString& trackID() const { return trackID_; }
    bool isCurrentTrack() const { return isCurrentTrack_; }
    bool isNowPlaying() const { return isNowPlaying_; }
    bool isNightMode() const { return isNightMode_; }

    // Shows the track's two lines.
    void showTrack(const BookAudioTrack& track);
    void updateTrackPlayingInfo(const QString& trackID, bool isNowPlaying);
    void setIsCurrentTrack(bool isCurrent);

protected:
    void layoutSubviews() override;
    // The labels' colours when the row is not the current one.
    virtual void applyRestingColors();

private:
    platform::Label* titleLbl_ = nullptr;
    platform::Label* descLbl_ = nullptr;
    QString trackID_;
    bool isCurrentTrack_ = false;
    bool isNowPlaying_ = false;
    const bool isNightMode_;
};

// A row of a track that needs downloading first: both lines secondary.
class BookAdioTrackNeedDownloadCell : public BookAudioTrackCell {
    Q_OBJECT

public:
    using BookAudioTrackCell::BookAudioTrackCell;

protected:
    void applyRestingColors() override;
};
