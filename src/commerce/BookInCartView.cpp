/*
 * Turns the store list row into a cart row by moving the cover to the left edge and using the
 * description label for the price.
 */
#include "src/commerce/BookInCartView.h"

#include "src/data/BookModel.h"

BookInCartView::BookInCartView(const QRectF& frame)
    : BookAtStoreListView(frame) {
    QRectF coverFrame = cover()->frame();
    coverFrame.moveLeft(0);
    cover()->setFrame(coverFrame);
}

void BookInCartView::updatePriceLabels() {
    author()->setText(QString());
    const std::shared_ptr<BookModel>& shown = book();
    // A missing book counts as price 0.
    const float price = shown ? shown->qvPrice() : 0;
    recommendation()->setText(price > 0 ? QString::asprintf(kPriceFormat, double(price))
                                        : QString::fromUtf8(kFreeText));
}
