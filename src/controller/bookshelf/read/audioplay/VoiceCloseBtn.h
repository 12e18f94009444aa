#pragma once
// The read-aloud panel's exit row: an icon, the label "退出朗读" and an invisible button over
// the whole view.

#include "platform/views/View.h"

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class VoiceCloseBtn : public platform::View {
    Q_OBJECT

public:
    explicit VoiceCloseBtn(const QRectF& frame);

    platform::ImageView* closeImageView() const { return closeImageView_; }
    platform::Label* closeLabel() const { return closeLabel_; }
    platform::Button* closeButton() const { return closeButton_; }

protected:
    void layoutSubviews() override;

private:
    platform::ImageView* closeImageView_ = nullptr;
    platform::Label* closeLabel_ = nullptr;
    platform::Button* closeButton_ = nullptr;
};
