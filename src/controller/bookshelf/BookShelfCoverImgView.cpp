#include "src/controller/bookshelf/BookShelfCoverImgView.h"

BookShelfCoverImgView::BookShelfCoverImgView(const QRectF& frame)
    : platform::ImageView(frame) {}

BookShelfCoverImgView::~BookShelfCoverImgView() = default;

void BookShelfCoverImgView::setCustomImage(const platform::Image& image) {
    loadedImg_ = image;
    setImage(image);
}

void BookShelfCoverImgView::setImgURL(const QUrl& /*url*/) {}

void BookShelfCoverImgView::removeBookCoverCache(const QUrl& /*url*/) {}
