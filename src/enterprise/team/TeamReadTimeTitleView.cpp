/*
 * Shows a title centred in the view with one ornament on each side. Setting the text refits the
 * label and requests a layout, and layoutSubviews then derives both ornament frames from the
 * label's, so the ornaments follow the text as its length changes.
 */
#include "src/enterprise/team/TeamReadTimeTitleView.h"

#include "src/ui/ListCellStyle.h"
#include "src/ui/RXLayout.h"

#include "platform/views/Image.h"

namespace teamreadtimetitleview {

platform::ImageView* makeOrnament(const char* name) {
    auto* ornament = new platform::ImageView(platform::Image::named(QString::fromLatin1(name)));
    ornament->setBackgroundColor(Qt::transparent);
    return ornament;
}

} // namespace teamreadtimetitleview

TeamReadTimeTitleView::TeamReadTimeTitleView(const QRectF& frame)
    : platform::View(frame) {
    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setTextColor(kTitleColor);
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::boldSystemFont(kTitleFontSize));
    addSubview(title);
    titleLab_ = title;

    leftImageView_ = teamreadtimetitleview::makeOrnament(kLeftImageName);
    addSubview(leftImageView_);
    rightImageView_ = teamreadtimetitleview::makeOrnament(kRightImageName);
    addSubview(rightImageView_);
}

TeamReadTimeTitleView::~TeamReadTimeTitleView() = default;

double TeamReadTimeTitleView::teamReadTimeTitleViewHeight() {
    return kTitleHeight;
}

// Read again at each layout, so the text and both ornaments keep one and the same gap.
double TeamReadTimeTitleView::ornamentGap() {
    return ListCellStyle::isPad() ? 24 : 16;
}

void TeamReadTimeTitleView::setTitleLabText(const QString& text) {
    titleLab_->setText(text);
    // Measured whole: a fit within the last width would cut a longer title.
    RXLayout::resetSizeWidth(*titleLab_, 0);
    titleLab_->sizeToFit();
    // The fit changes only the label's size; the layout pass centres it again and moves the
    // ornaments to its new edges.
    setNeedsLayout();
}

void TeamReadTimeTitleView::placeInWidth(double width) {
    setFrame(QRectF(0, kTopInCell, width, teamReadTimeTitleViewHeight()));
}

void TeamReadTimeTitleView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    // The label keeps its fitted size, centred on the view.
    const QSizeF titleSize = titleLab_->frame().size();
    // In a view 320 by 16, a title fitted to 80 by 18 gets left 120 and top -1. With a gap of 16
    // the left ornament then starts at 73, the right one at 216, and both have their top at 1.5.
    const QRectF title(b.center().x() - titleSize.width() / 2,
                       b.center().y() - titleSize.height() / 2, titleSize.width(),
                       titleSize.height());
    titleLab_->setFrame(title);
    const double top = title.top() + kOrnamentTopOffset;
    const double gap = ornamentGap();
    leftImageView_->setFrame(
        QRectF(title.left() - gap - kOrnamentWidth, top, kOrnamentWidth, kOrnamentHeight));
    rightImageView_->setFrame(QRectF(title.right() + gap, top, kOrnamentWidth, kOrnamentHeight));
}
