/*
 * Builds a translucent black button with a centred, wrapping title and puts a smaller close button
 * inside it. The constructor fixes the look once and sets no title text; promptTitleWithSize only
 * formats that text. Each layout pass moves the close button to the right edge, so the banner can
 * be created with an empty frame and sized later.
 */
#include "reader-tools/FontDownloadPromptView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "ui/Tint.h"

namespace {

constexpr int kTitleGrey = 252;
constexpr int kPressedTitleGrey = 191;
constexpr int kCloseTint = 242;
constexpr qreal kPadTitleSize = 14;
constexpr qreal kPhoneTitleSize = 12;

} // namespace

FontDownloadPromptView::FontDownloadPromptView(const QRectF& frame)
    : Button(Type::Custom, frame) {
    // The alpha is 255 * 0.8 = 204. It belongs to the background colour alone, so the title and
    // the close picture are not dimmed with it.
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * kBackgroundAlpha)));
    setCornerRadius(kCornerRadius);
    setMaskedCorners(TopLeftCorner | TopRightCorner);
    setClipsToBounds(true);

    platform::Label* title = titleLabel();
    title->setNumberOfLines(0);
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(
        platform::DeviceProfile::current().isPad() ? kPadTitleSize : kPhoneTitleSize));
    setTitleColor(QColor(kTitleGrey, kTitleGrey, kTitleGrey), StateNormal);
    setTitleColor(QColor(kPressedTitleGrey, kPressedTitleGrey, kPressedTitleGrey),
                  StateHighlighted);

    // Of the 52-point square, the 36-point left and bottom insets leave 16 by 16 points for the
    // picture.
    auto* close =
        new platform::Button(Type::Custom, QRectF(0, 0, kCloseButtonSide, kCloseButtonSide));
    close->setImage(Tint::imageWithTintColor(platform::Image::named(QLatin1String(kCloseImage)),
                                             QColor(kCloseTint, kCloseTint, kCloseTint)));
    // The picture keeps to the top-right corner while the whole square takes the taps.
    close->setContentEdgeInsets(platform::EdgeInsets{0, kCloseImageInset, kCloseImageInset, 0});
    addSubview(close);
    closeButton_ = close;
}

QString FontDownloadPromptView::promptTitleWithSize(const QString& size) {
    return QString::fromUtf8(kPromptTitleFormat).arg(size);
}

void FontDownloadPromptView::layoutSubviews() {
    Button::layoutSubviews();
    if (closeButton_) {
        QRectF frame = closeButton_->frame();
        // In a banner 320 points wide the square starts at 320 - 52 = 268.
        frame.moveLeft(bounds().width() - kCloseButtonSide);
        frame.moveTop(0);
        closeButton_->setFrame(frame);
    }
}
