/*
 * Builds a tag from a picture and a title and places both by plain frame arithmetic, at
 * construction and again on every layout. Both subviews ignore touches, so that a tap anywhere on
 * the tag belongs to the control itself.
 */
#include "src/enterprise/store/QEBImageTagView.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

QEBImageTagView::QEBImageTagView(const QRectF& frame)
    : QEBImageTagView(frame, suggestedImageSize()) {}

QEBImageTagView::QEBImageTagView(const QRectF& frame, const QSizeF& imageSize)
    : platform::Control(frame)
    , imageSize_(imageSize) {
    auto* image = new platform::ImageView();
    image->setClipsToBounds(true);
    // Half the width makes a circle only when the picture is square, as 50 x 50 with radius 25 is.
    image->setCornerRadius(imageSize_.width() / 2);
    image->setUserInteractionEnabled(false);
    addSubview(image);
    imageView_ = image;

    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    title->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    title->setUserInteractionEnabled(false);
    addSubview(title);
    titleLabel_ = title;

    // Needs both subviews in place. During construction this runs the version here even for a
    // subclass that overrides it; the override takes effect from layoutSubviews().
    installConstraints();
}

QEBImageTagView::~QEBImageTagView() = default;

QSizeF QEBImageTagView::suggestedMinSize() {
    return QSizeF(64, 70);
}

QSizeF QEBImageTagView::suggestedImageSize() {
    return QSizeF(50, 50);
}

void QEBImageTagView::installConstraints() {
    const QRectF b = bounds();
    // In a tag 64 wide, a picture 50 wide starts at (64 - 50) / 2 = 7.
    imageView_->setFrame(
        QRectF((b.width() - imageSize_.width()) / 2, 0, imageSize_.width(), imageSize_.height()));
    const double titleHeight = platform::fontLineHeight(titleLabel_->font());
    titleLabel_->setFrame(QRectF(0, b.height() - titleHeight, b.width(), titleHeight));
}

void QEBImageTagView::layoutSubviews() {
    platform::Control::layoutSubviews();
    installConstraints();
}
