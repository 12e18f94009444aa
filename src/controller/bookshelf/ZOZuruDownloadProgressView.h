#pragma once
// The progress bar of a shelf cover's download overlay: a pause or start icon on the left, a
// rounded bar in the theme colour filled from the left, and the percentage against the right
// edge. Main thread.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ZOZuruDownloadProgressView : public platform::View {
    Q_OBJECT

public:
    explicit ZOZuruDownloadProgressView(const QRectF& frame = QRectF());
    ~ZOZuruDownloadProgressView() override;

    // Percent, 0 to 100.
    double progress() const { return progress_; }
    void setProgress(double progress);
    bool paused() const { return paused_; }
    void setPaused(bool paused);

    // Fills the bar to the progress and writes the percentage.
    void updateProgressLayers();
    // The start icon while paused, else the pause icon.
    void setupTintColors();

    platform::ImageView* stateIndicator() const { return stateIndicator_; }
    platform::Label* progressLabel() const { return progressLabel_; }
    // The grey track, which clips the filled part inside it.
    platform::View* progressUnderLayer() const { return progressUnderLayer_; }
    platform::View* progressLayer() const { return progressLayer_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> stateIndicator_;
    QPointer<platform::Label> progressLabel_;
    QPointer<platform::View> progressUnderLayer_;
    QPointer<platform::View> progressLayer_;
    bool paused_ = false;
    double progress_ = 0;
};
