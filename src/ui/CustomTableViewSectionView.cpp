/*
 * Builds a section header wholly in its constructor: one transparent label over a grey ground,
 * while the base class draws the line.
 */
#include "ui/CustomTableViewSectionView.h"

#include "platform/views/Label.h"
#include "ui/ListCellStyle.h"

#include <cmath>

namespace {
constexpr qreal kTitleX = 16;
constexpr qreal kTitleHeight = 20;
constexpr qreal kTitleFontSize = 12;
} // namespace

CustomTableViewSectionView::CustomTableViewSectionView(const QRectF& frame)
    : HorizontalSeperatorLine(frame) {
    const qreal w = frame.width();
    const qreal h = frame.height();
    // Centred vertically, with ceil keeping y whole: a height of 33 gives 6.5, so the label sits
    // at 7.
    auto* title = new platform::Label(
        QRectF(kTitleX, std::ceil((h - kTitleHeight) / 2), w - 2 * kTitleX, kTitleHeight));
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::systemFont(kTitleFontSize));
    title->setTextColor(ListCellStyle::lightGrey());
    addSubview(title);
    titleLbl_ = title;
    setBackgroundColor(ListCellStyle::pageGrey());
}
