#pragma once
// One book as the cart's row shows it: the store list row's cover, title and text column, the
// cover at the very left (the row gives the room before it), and the price where the store
// row has its description. The book view of the everybody-reads rows builds on it.

#include "src/store/BookAtStoreListView.h"

class BookInCartView : public BookAtStoreListView {
    Q_OBJECT

public:
    static constexpr char kPriceFormat[] = "%.2f Kora币";
    static constexpr char kFreeText[] = "免费";

    explicit BookInCartView(const QRectF& frame = QRectF());

    // Empties the author line and shows the price, or "免费" for a book without one.
    void updatePriceLabels() override;
};
