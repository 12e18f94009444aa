#pragma once
// One sleep-timer choice of the read-aloud panel: its text ("15分钟") and, once chosen, a pill
// below it with a clock and the countdown ("15:00", seconds always two digits), which the
// controller reads and rewrites each second; an invisible button over the whole view.

#include "platform/views/View.h"

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class TimeSettingBtn : public platform::View {
    Q_OBJECT

public:
    TimeSettingBtn(const QRectF& frame, const QString& title);

    qreal labelHight() const { return labelHight_; }
    qreal margin() const { return margin_; }
    platform::Label* topLabel() const { return topLabel_; }
    platform::View* bottomView() const { return bottomView_; }
    platform::ImageView* bottomImageView() const { return bottomImageView_; }
    platform::Label* bottomLabel() const { return bottomLabel_; }
    platform::Button* timebutton() const { return timebutton_; }
    // The minutes before "分" with ":00".
    QString startCountdown() const;

    void selectedTimeSettingBtn();
    void unSelectedTimeSettingBtn();
    bool isSelected() const { return !bottomView_->isHidden(); }

private:
    const qreal labelHight_ = 12;
    const qreal margin_ = 2;
    platform::Label* topLabel_ = nullptr;
    platform::View* bottomView_ = nullptr;
    platform::ImageView* bottomImageView_ = nullptr;
    platform::Label* bottomLabel_ = nullptr;
    platform::Button* timebutton_ = nullptr;
};
