#include "src/controller/bookshelf/RecentReadingSectionView.h"

#include "platform/views/Screen.h"

RecentReadingSectionView::RecentReadingSectionView(const QRectF& frame)
    : platform::CollectionReusableView(frame) {}

RecentReadingSectionView::~RecentReadingSectionView() = default;

QSizeF RecentReadingSectionView::itemSize() {
    return {platform::Screen::mainScreen().bounds().width(), 200};
}

void RecentReadingSectionView::reloadData(const Items& items) {
    recentBooks_ = items;
}

QRectF
RecentReadingSectionView::itemFrameForItem(const std::shared_ptr<BookshelfItem>& /*item*/) const {
    return {};
}

QRectF
RecentReadingSectionView::coverFrameForItem(const std::shared_ptr<BookshelfItem>& /*item*/) const {
    return {};
}
