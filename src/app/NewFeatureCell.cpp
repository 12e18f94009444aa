/*
 * Shows one page's picture with a start button laid over it, and passes a tap on that button to
 * the app delegate. Both subviews are made on first use, by whichever setter or layout pass needs
 * them. The picture has to be made first, as it is when setImage() precedes setIndexPath();
 * otherwise it would be added above the button.
 */
#include "app/NewFeatureCell.h"

#include "app/AppDelegate.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

NewFeatureCell::NewFeatureCell(const QRectF& frame)
    : platform::CollectionViewCell(frame) {}

NewFeatureCell::~NewFeatureCell() = default;

platform::ImageView* NewFeatureCell::imageView() {
    if (!imageView_) {
        imageView_ = new platform::ImageView(bounds());
        addSubview(imageView_);
    }
    return imageView_;
}

platform::Button* NewFeatureCell::startButton() {
    if (!startButton_) {
        startButton_ = new platform::Button(platform::Button::Type::Custom);
        startButton_->setBackgroundColor(Qt::transparent);
        startButton_->addTarget(this, &NewFeatureCell::startZORovo,
                                platform::Control::TouchUpInside);
        addSubview(startButton_);
    }
    return startButton_;
}

platform::Image NewFeatureCell::image() const {
    return imageView_ ? imageView_->image() : platform::Image();
}

void NewFeatureCell::setImage(const platform::Image& image) {
    imageView()->setImage(image);
}

void NewFeatureCell::setIndexPath(const platform::IndexPath& indexPath, int itemCount) {
    // Set both ways, because a reused cell may come from another page. Of 3 pages, only item 2
    // satisfies 2 + 1 == 3.
    startButton()->setHidden(indexPath.item() + 1 != itemCount);
}

void NewFeatureCell::startZORovo() {
    if (auto* delegate = AppDelegate::current()) {
        delegate->changeRootVCWhenStartZORovo();
    }
}

void NewFeatureCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const QRectF cell = bounds();
    imageView()->setFrame(cell);
    const qreal width = cell.width() * kStartWidthShare;
    // A cell of 400 by 800 gives a button 266.8 wide at x = 66.6, with its top at 664 - 80 = 584.
    startButton()->setFrame(QRectF(cell.width() * 0.5 - width * 0.5,
                                   cell.height() * kStartCenterYShare - kStartHeight * 0.5, width,
                                   kStartHeight));
}
