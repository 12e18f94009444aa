/*
 * Draws the exit row as an icon and a label centred as one group, under a button that covers the
 * whole row and gets its action from ReadVoiceSettingView.
 */
#include "controller/bookshelf/read/audioplay/VoiceCloseBtn.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {
constexpr char kExitTitle[] = "退出朗读";
constexpr char kExitIcon[] = "voice-exit";
constexpr qreal kExitIconSide = 20;
constexpr qreal kExitLabelWidth = 70;
constexpr qreal kExitGap = 10;
} // namespace

VoiceCloseBtn::VoiceCloseBtn(const QRectF& frame)
    : platform::View(frame) {
    closeImageView_ = new platform::ImageView();
    closeImageView_->setImage(platform::Image::named(QString::fromLatin1(kExitIcon)));
    addSubview(closeImageView_);
    closeLabel_ = new platform::Label();
    closeLabel_->setText(QString::fromUtf8(kExitTitle));
    closeLabel_->setTextColor(ReadAloudPanelStyle::normalText());
    addSubview(closeLabel_);
    closeButton_ = new platform::Button(platform::Button::Type::Custom);
    addSubview(closeButton_);
    layoutSubviews();
}

void VoiceCloseBtn::layoutSubviews() {
    const QSizeF size = bounds().size();
    // Icon, gap and label together take 20 + 10 + 70 = 100. In a row 320 wide x is 110, the icon
    // spans 110 to 130 and the label 140 to 210, leaving 110 on the right.
    const qreal x = (size.width() - kExitLabelWidth - kExitIconSide - kExitGap) / 2;
    closeImageView_->setFrame(
        QRectF(x, (size.height() - kExitIconSide) / 2, kExitIconSide, kExitIconSide));
    closeLabel_->setFrame(QRectF(x + kExitIconSide + kExitGap, 0, kExitLabelWidth, size.height()));
    closeButton_->setFrame(bounds());
}
