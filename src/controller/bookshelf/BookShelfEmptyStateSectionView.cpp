#include "src/controller/bookshelf/BookShelfEmptyStateSectionView.h"

#include "platform/views/Button.h"

BookShelfEmptyStateSectionView::BookShelfEmptyStateSectionView(const QRectF& frame)
    : platform::CollectionReusableView(frame) {
    actionBtn_ = new platform::Button();
    addSubview(actionBtn_);
}

BookShelfEmptyStateSectionView::~BookShelfEmptyStateSectionView() = default;
