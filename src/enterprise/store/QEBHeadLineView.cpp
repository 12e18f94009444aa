/*
 * A styled label that keeps the headline object beside its text, because the ticker reads the item
 * back from the row in view to find the one that follows.
 */
#include "src/enterprise/store/QEBHeadLineView.h"

#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

QEBHeadLineView::QEBHeadLineView(const QRectF& frame)
    : platform::Label(frame) {
    setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    setFont(platform::systemFont(storemetrics::byIdiom(14, 16)));
    setBackgroundColor(QColor(252, 252, 252));
    setOpaque(true);
}

QEBHeadLineView::~QEBHeadLineView() = default;

void QEBHeadLineView::setLineItem(const std::shared_ptr<ToB_LHeadLine>& item) {
    lineItem_ = item;
    setText(item ? item->title() : QString());
}
