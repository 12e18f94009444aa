#pragma once
// A row of a track being downloaded: both lines secondary and a spinner at the right.

#include "controller/bookshelf/read/audioplay/BookAudioTrackCell.h"

namespace platform {
class ActivityIndicator;
} // namespace platform

class BookAudioDownloadingCell : public BookAudioTrackCell {
    Q_OBJECT

public:
    BookAudioDownloadingCell(qreal width, const QString& identifier, bool isNightMode);

    platform::ActivityIndicator* loadingView() const { return loadingView_; }

protected:
    void layoutSubviews() override;
    void applyRestingColors() override;

private:
    platform::ActivityIndicator* loadingView_ = nullptr;
};
