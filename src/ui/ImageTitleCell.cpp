/*
 * Adds a replaceable leading image view to the title row and places everything by hand in
 * layoutSubviews(). Setting a name swaps the picture and asks for a new layout, because the
 * title's position depends on the picture's size. The image view is held by a weak pointer, so
 * each use checks it first.
 */
#include "ui/ImageTitleCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"
#include "ui/RXLayout.h"
#include "util/QEBConstants.h"

ImageTitleCell::ImageTitleCell(CellStyle style, const QString& reuseIdentifier)
    : TitleCell(style, reuseIdentifier) {
    setBackgroundColor(ListCellStyle::selectedGrey());
    textLabel()->setFont(platform::systemFont(ListCellStyle::detailFontSize()));
    setLeftImageView(new platform::ImageView());
}

void ImageTitleCell::setImageName(const QString& name) {
    imageName_ = name;
    if (leftImageView_) {
        leftImageView_->setImage(platform::Image::named(name));
    }
    setNeedsLayout();
}

void ImageTitleCell::setLeftImageView(platform::ImageView* view) {
    // Setting the view already held must stop here, or it would be taken out of its parent and
    // added again.
    if (leftImageView_ == view) {
        return;
    }
    if (leftImageView_) {
        leftImageView_->removeFromSuperview();
    }
    leftImageView_ = view;
    if (view) {
        contentView()->addSubview(view);
    }
}

void ImageTitleCell::layoutSubviews() {
    TitleCell::layoutSubviews();
    const qreal h = bounds().height();
    // Without an image view the title starts at 0. With one that has an empty picture, it still
    // starts after the margin and the gap.
    qreal titleLeft = 0;
    if (leftImageView_) {
        const QSizeF size = leftImageView_->image().size();
        leftImageView_->setFrame(QRectF(QEBConstants::singleCellHorizontalMargin(),
                                        (h - size.height()) / 2, size.width(), size.height()));
        titleLeft = leftImageView_->frame().right() + kTitleGap;
    }
    platform::Label* title = textLabel();
    // The label must have its fitted size before it is centred, since the height sets its y.
    ListCellStyle::fitLabel(*title);
    const QSizeF t = title->frame().size();
    title->setFrame(QRectF(titleLeft, (h - t.height()) / 2, t.width(), t.height()));
    if (platform::View* accessory = accessoryView()) {
        RXLayout::resetOriginY(*accessory, (h - accessory->frame().height()) / 2);
    }
}
