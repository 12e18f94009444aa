/*
 * Lays out a sort header with a centred title, an arrow beside it and a line along the bottom, and
 * reports taps. A tap does not change the sort type here: changeSortType hands the current type to
 * the delegate, and the title changes only when setCurrentType is called.
 */
#include "src/community/feed/TLSortTypeHeaderView.h"

#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

QColor sortHeaderGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

TLSortTypeHeaderView::TLSortTypeHeaderView(const QRectF& frame)
    : platform::View(frame) {
    const qreal w = frame.width();
    const qreal h = frame.height();
    setBackgroundColor(Qt::transparent);

    sortTypeLalel_ = new platform::Label(QRectF(w / 2 - kLabelWidth / 2, 0, kLabelWidth, h));
    sortTypeLalel_->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
    sortTypeLalel_->setTextColor(sortHeaderGrey(kTextGrey));
    sortTypeLalel_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(sortTypeLalel_);

    const qreal s = QEBConstants::avatarFontSize();
    // The arrow starts at the label's right edge and is centred vertically: a height of 40 and a
    // side of 12 put its top at 14.
    indicateImage_ =
        new platform::ImageView(QRectF(sortTypeLalel_->frame().right(), (h - s) / 2, s, s));
    indicateImage_->setImage(platform::Image::named(QString::fromLatin1(kArrowImage)));
    // The right arrow turned a quarter so that it points down.
    indicateImage_->setTransform(QTransform().rotate(90));
    indicateImage_->setContentMode(platform::ContentMode::Center);
    addSubview(indicateImage_);

    bottomLineView_ = new platform::View(QRectF(0, h - kLineHeight, w, kLineHeight));
    bottomLineView_->setBackgroundColor(sortHeaderGrey(kLineGrey));
    addSubview(bottomLineView_);

    if (!tapGesture_) {
        tapGesture_ = new platform::TapGestureRecognizer(this);
        tapGesture_->addAction([this](platform::GestureRecognizer*) { changeSortType(); });
        addGestureRecognizer(tapGesture_);
    }
    setUserInteractionEnabled(true);
    // Comes after the label is created, because setCurrentType writes its text.
    setCurrentType(ByTime);
}

TLSortTypeHeaderView::~TLSortTypeHeaderView() = default;

void TLSortTypeHeaderView::setCurrentType(int type) {
    currentType_ = type;
    // Any value other than ByTime shows the popularity title.
    sortTypeLalel_->setText(QString::fromUtf8(type == ByTime ? kByTimeTitle : kByPopularityTitle));
}

void TLSortTypeHeaderView::changeSortType() {
    if (delegate_) {
        // The delegate receives the type shown before the tap; without a delegate the tap does
        // nothing.
        delegate_->tlSortTypeHeaderViewWithClickType(currentType_);
    }
}
