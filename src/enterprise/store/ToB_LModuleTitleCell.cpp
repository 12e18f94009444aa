/*
 * Wraps a ToB_LModuleTitleView in a cell: the constructor makes the view fill the content view and
 * follow its size, and setTitle writes straight to that view's label.
 */
#include "src/enterprise/store/ToB_LModuleTitleCell.h"

ToB_LModuleTitleCell::ToB_LModuleTitleCell(const QRectF& frame)
    : BSBasicCell(frame) {
    auto* view = new ToB_LModuleTitleView(contentView()->bounds());
    view->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    contentView()->addSubview(view);
    titleView_ = view;
}

ToB_LModuleTitleCell::~ToB_LModuleTitleCell() = default;

QSizeF ToB_LModuleTitleCell::itemSizeInsize(const QSizeF& size) {
    return QSizeF(size.width(), kHeight);
}

void ToB_LModuleTitleCell::setTitle(const QString& title) {
    titleView_->titleLabel()->setText(title);
}
