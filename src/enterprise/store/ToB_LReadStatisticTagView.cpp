/*
 * Fixes the sizes of the large image tag: the picture is a square as wide as the tag, and the
 * tag's height adds 104 - 80 = 24 points on a phone or 120 - 90 = 30 on a tablet.
 */
#include "src/enterprise/store/ToB_LReadStatisticTagView.h"

#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

ToB_LReadStatisticTagView::ToB_LReadStatisticTagView(const QRectF& frame)
    : QEBImageTagView(frame, suggestedImageSize()) {}

ToB_LReadStatisticTagView::~ToB_LReadStatisticTagView() = default;

QSizeF ToB_LReadStatisticTagView::suggestedMinSize() {
    return QSizeF(storemetrics::byIdiom(80, 90), storemetrics::byIdiom(104, 120));
}

QSizeF ToB_LReadStatisticTagView::suggestedImageSize() {
    const double side = storemetrics::byIdiom(80, 90);
    return QSizeF(side, side);
}
