#pragma once
// The read-aloud settings panel: the mode row (offline, online), the speed, voice and sleep-
// timer rows and the exit row, 244 points high. It keeps no settings of its own: it reads the
// controller's lists and mode, stores the speed and the chosen voices in user defaults and
// reports every other choice to the controller. Main thread only.

#include "platform/views/View.h"

class ReadModelSettingBtn;
class SpeedViewContainerScrollView;
class TimeContainerScrollView;
class VoiceCloseBtn;
class VoiceContainerScrollView;

class ReadVoiceSettingView : public platform::View {
    Q_OBJECT

public:
    explicit ReadVoiceSettingView(const QRectF& frame);

    platform::View* readModelSettingContainer() const { return readModelSettingContainer_; }
    ReadModelSettingBtn* offlineReadBtn() const { return offlineReadBtn_; }
    ReadModelSettingBtn* onlineReadBtn() const { return onlineReadBtn_; }
    SpeedViewContainerScrollView* speedScrollView() const { return speedScrollView_; }
    VoiceContainerScrollView* voiceScrollView() const { return voiceScrollView_; }
    TimeContainerScrollView* timeScrollView() const { return timeScrollView_; }
    VoiceCloseBtn* closeBtn() const { return closeBtn_; }

    // The slider moved: 0.1 s later the speed is stored and applied.
    void sliderDidChangeValue();

protected:
    void layoutSubviews() override;

private:
    void applyThemeColor();

    platform::View* readModelSettingContainer_ = nullptr;
    platform::View* lineview_[6] = {};
    ReadModelSettingBtn* offlineReadBtn_ = nullptr;
    ReadModelSettingBtn* onlineReadBtn_ = nullptr;
    SpeedViewContainerScrollView* speedScrollView_ = nullptr;
    VoiceContainerScrollView* voiceScrollView_ = nullptr;
    TimeContainerScrollView* timeScrollView_ = nullptr;
    VoiceCloseBtn* closeBtn_ = nullptr;
};
