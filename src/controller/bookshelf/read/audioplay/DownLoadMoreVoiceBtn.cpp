/*
 * Places a fixed-size icon at the view's left edge, centred vertically, and covers the whole view
 * with a button. Both frames are set once, from the frame given at construction.
 */
#include "controller/bookshelf/read/audioplay/DownLoadMoreVoiceBtn.h"

#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

namespace {
constexpr char kMoreIcon[] = "voice-downLoadMore";
constexpr qreal kMoreIconSide = 20;
} // namespace

DownLoadMoreVoiceBtn::DownLoadMoreVoiceBtn(const QRectF& frame)
    : platform::View(frame) {
    imageView_ = new platform::ImageView(
        QRectF(0, (frame.height() - kMoreIconSide) / 2, kMoreIconSide, kMoreIconSide));
    imageView_->setImage(platform::Image::named(QString::fromLatin1(kMoreIcon)));
    addSubview(imageView_);
    // Added after the icon so that it lies on top and takes taps anywhere in the view, not just on
    // the icon.
    downLoadButton_ = new platform::Button(platform::Button::Type::Custom, bounds());
    addSubview(downLoadButton_);
}
