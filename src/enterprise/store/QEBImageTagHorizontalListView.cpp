/*
 * Lays out a row of tag views whose number is fixed at construction, and turns a tap into the item
 * at the same index. Tag views and items are matched by position alone, so setItems() only refills
 * or hides the existing views and never adds any.
 */
#include "src/enterprise/store/QEBImageTagHorizontalListView.h"

#include "src/enterprise/store/ToB_LWebAddress.h"

#include "platform/components/WebImage.h"

QEBImageTagHorizontalListView::QEBImageTagHorizontalListView(const QRectF& frame, qint64 itemCount)
    : platform::View(frame) {
    initTagViews(itemCount);
}

QEBImageTagHorizontalListView::~QEBImageTagHorizontalListView() = default;

void QEBImageTagHorizontalListView::initTagViews(qint64 count) {
    for (qint64 i = 0; i < count; ++i) {
        auto* tag = new QEBImageTagView(QRectF());
        tag->addTarget(this, &QEBImageTagHorizontalListView::onTapTagView,
                       platform::Control::TouchUpInside);
        addSubview(tag);
        tagViews_.append(tag);
    }
    setNeedsLayout();
}

void QEBImageTagHorizontalListView::layoutSubviews() {
    platform::View::layoutSubviews();
    // The tags keep their size; the n + 1 gaps before, between and after them share the rest
    // of the width equally (none below zero).
    const QSizeF tag = QEBImageTagView::suggestedMinSize();
    const qsizetype n = tagViews_.size();
    const QRectF b = bounds();
    // A row 320 wide with 4 tags has (320 - 256) / 5 = 12.8 per gap, putting the tags at 12.8,
    // 89.6 and so on. Below 256 the gap stays 0 and the last tags run past the right edge.
    const double gap = std::max(0.0, (b.width() - n * tag.width()) / double(n + 1));
    double x = gap;
    for (QEBImageTagView* view : tagViews_) {
        view->setFrame(QRectF(x, (b.height() - tag.height()) / 2, tag.width(), tag.height()));
        x += tag.width() + gap;
    }
}

void QEBImageTagHorizontalListView::setItems(const Items& items) {
    items_ = items;
    for (qsizetype i = 0; i < tagViews_.size(); ++i) {
        QEBImageTagView* tag = tagViews_.at(i);
        // A null item hides its tag but keeps its place, so the later indexes still match.
        if (i < items_.size() && items_.at(i)) {
            tag->setHidden(false);
            platform::webimage::setImageWithURL(*tag->imageView(),
                                                toB_LWebAddress(items_.at(i)->imageUrl()));
            tag->titleLabel()->setText(items_.at(i)->title());
        } else {
            tag->setHidden(true);
        }
    }
}

void QEBImageTagHorizontalListView::setDidSelectItemAction(DidSelectItemAction action) {
    didSelectItemAction_ = std::move(action);
}

void QEBImageTagHorizontalListView::onTapTagView(QEBImageTagView* tagView) {
    const qsizetype index = tagViews_.indexOf(tagView);
    if (index < 0 || index >= items_.size() || !didSelectItemAction_) {
        return;
    }
    // The action may replace or clear the stored one while it runs, for example by giving the cell
    // another list; the local copy keeps the running function alive until it returns.
    const DidSelectItemAction action = didSelectItemAction_;
    action(items_.at(index));
}
