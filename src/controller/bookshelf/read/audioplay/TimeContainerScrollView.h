#pragma once
// The read-aloud panel's sleep-timer row: one choice per entry of the controller's timer list
// ("15分钟" …); choosing one hands it to the controller, choosing it again cancels the timer.

#include "controller/bookshelf/read/audioplay/LeftLabelScrollView.h"

#include <vector>

namespace platform {
class Button;
} // namespace platform

class TimeSettingBtn;

class TimeContainerScrollView : public LeftLabelScrollView {
    Q_OBJECT

public:
    explicit TimeContainerScrollView(const QRectF& frame);

    // The choices in order.
    std::vector<TimeSettingBtn*> timeButtons() const;
    void TapButton(platform::Button* sender);
    void makeAllTapButtonUnselect();
};
