#pragma once
// The speaker icon of an audio track in a page: still while its track is not playing, lit and
// animated while it plays. It follows the player's start and end notifications and the app
// becoming active.

#include "controller/bookshelf/read/LocalUIImageView.h"

class AudioPlayControlImgView : public LocalUIImageView {
    Q_OBJECT

public:
    static constexpr char kStillImage[] = "icon_audiobooks.png";

    explicit AudioPlayControlImgView(const QRectF& frame = QRectF());
    ~AudioPlayControlImgView() override;

    const QString& trackID() const { return trackID_; }
    void setTrackID(const QString& trackID) { trackID_ = trackID; }
    // Lit and animated exactly while the player plays this icon's track.
    void syncPlayStatus();

private:
    QString trackID_;
};
