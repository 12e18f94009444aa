/*
 * Builds a row with a fixed-width title and gives the remaining width to a scroll area. The
 * content size starts empty, and whoever fills the scroll area has to set it.
 */
#include "controller/bookshelf/read/audioplay/LeftLabelScrollView.h"

#include "controller/bookshelf/read/audioplay/ReadAloudPanelStyle.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

LeftLabelScrollView::LeftLabelScrollView(const QRectF& frame, const QString& title)
    : platform::View(frame) {
    label_ = new platform::Label();
    label_->setText(title);
    label_->setTextAlignment(platform::TextAlignment::Left);
    label_->setTextColor(ReadAloudPanelStyle::rowTitle());
    label_->setFont(platform::systemFont(ReadAloudPanelStyle::kTextSize));
    addSubview(label_);
    scrollView_ = new platform::ScrollView();
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setContentSize(QSizeF());
    addSubview(scrollView_);
    // Laid out at once so that the scroll area already has its frame when a subclass constructor
    // begins to fill it.
    layoutSubviews();
}

QRectF LeftLabelScrollView::scrollFrame() const {
    const qreal m = ReadAloudPanelStyle::sideMargin();
    const QSizeF size = bounds().size();
    // On a phone with a row 320 wide, the area starts at 16 + 80 = 96 and is 320 - 16 - 80 = 224
    // wide, reaching the right edge without a margin.
    return QRectF(m + kTitleWidth, 0, size.width() - m - kTitleWidth, size.height());
}

void LeftLabelScrollView::layoutSubviews() {
    label_->setFrame(QRectF(ReadAloudPanelStyle::sideMargin(), 0, kTitleWidth, bounds().height()));
    scrollView_->setFrame(scrollFrame());
}
