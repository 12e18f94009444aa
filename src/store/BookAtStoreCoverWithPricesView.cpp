/*
 * Shows both prices on every plain book update and puts them at fixed places under the title, with
 * the author hidden from the start. It fills them through the base's showPrice and showQvPrice.
 */
#include "src/store/BookAtStoreCoverWithPricesView.h"

#include "src/store/BSLineLabel.h"
#include "src/store/StoreMetrics.h"

#include "platform/components/RichTextLabel.h"

BookAtStoreCoverWithPricesView::BookAtStoreCoverWithPricesView(const QRectF& frame)
    : BookAtStoreCoverView(frame) {
    titleLbl()->setTextAlignment(platform::TextAlignment::Left);
    authorLabel()->setHidden(true);
}

QSizeF BookAtStoreCoverWithPricesView::itemSize() {
    const QSizeF base = BookAtStoreCoverView::itemSize();
    return QSizeF(base.width(), base.height() + storemetrics::byIdiom(16, 20));
}

void BookAtStoreCoverWithPricesView::updateBookInfo(const BookModel& book) {
    BookAtStoreCoverView::updateBookInfo(book);
    showPrice(book);
    showQvPrice(book);
}

void BookAtStoreCoverWithPricesView::layoutSubviews() {
    // Calls platform::View directly and skips the direct base's layout, which would stack the
    // lines by their hidden flags. Here the second price stands exactly one line height below the
    // first.
    platform::View::layoutSubviews();
    const double titleBottom = titleLbl()->frame().bottom();
    QRectF price = priceLbl()->frame();
    price.moveTop(titleBottom);
    priceLbl()->setFrame(price);
    QRectF qvPrice = qvPriceLbl()->frame();
    qvPrice.moveTop(titleBottom + storemetrics::byIdiom(16, 20));
    qvPriceLbl()->setFrame(qvPrice);
}
