#pragma once
// The track screen's header: the current track's title and author, the played and total time
// around a progress bar, and the play/pause button.

#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

namespace platform {
class Button;
class Label;
class ProgressView;
} // namespace platform

class BookAudioTrack;

class AudioControlSectionView : public platform::View {
    Q_OBJECT

public:
    static qreal sectionViewHeight();
    explicit AudioControlSectionView(const QRectF& frame);

    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* authorLbl() const { return authorLbl_; }
    platform::Label* playedTimeLbl() const { return playedTimeLbl_; }
    platform::Label* totalTimeLbl() const { return totalTimeLbl_; }
    platform::ProgressView* progressView() const { return progressView_; }
    platform::Button* playBtn() const { return playBtn_; }
    const std::shared_ptr<BookAudioTrack>& audioTrack() const { return audioTrack_; }
    QObject* delegate() const { return delegate_; }
    void setDelegate(QObject* delegate) { delegate_ = delegate; }

    // Shows another track (or none); the same track again changes nothing.
    void updateCurrentAudioTrack(const std::shared_ptr<BookAudioTrack>& track);

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    platform::Label* titleLbl_ = nullptr;
    platform::Label* authorLbl_ = nullptr;
    platform::Label* playedTimeLbl_ = nullptr;
    platform::Label* totalTimeLbl_ = nullptr;
    platform::ProgressView* progressView_ = nullptr;
    platform::Button* playBtn_ = nullptr;
    std::shared_ptr<BookAudioTrack> audioTrack_;
    QPointer<QObject> delegate_;
};
