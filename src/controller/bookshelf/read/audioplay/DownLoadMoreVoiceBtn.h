#pragma once
// The icon at the end of an offline voice list that opens the voice app for more voices, with
// an invisible button over the whole view.

#include "platform/views/View.h"

namespace platform {
class Button;
class ImageView;
} // namespace platform

class DownLoadMoreVoiceBtn : public platform::View {
    Q_OBJECT

public:
    explicit DownLoadMoreVoiceBtn(const QRectF& frame);

    platform::ImageView* imageView() const { return imageView_; }
    platform::Button* downLoadButton() const { return downLoadButton_; }

private:
    platform::ImageView* imageView_ = nullptr;
    platform::Button* downLoadButton_ = nullptr;
};
