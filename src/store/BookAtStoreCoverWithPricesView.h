#pragma once
// A store cover with both prices in place of the author: the special-price strip's covers.

#include "src/store/BookAtStoreCoverView.h"

class BookAtStoreCoverWithPricesView : public BookAtStoreCoverView {
    Q_OBJECT

public:
    explicit BookAtStoreCoverWithPricesView(const QRectF& frame = QRectF());

    // The base's size with one more line: two price lines replace the author line.
    static QSizeF itemSize();

    using BookAtStoreCoverView::updateBookInfo;
    // The cover, the title and both prices.
    void updateBookInfo(const BookModel& book) override;

protected:
    void layoutSubviews() override;
};
