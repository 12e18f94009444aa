#pragma once
// The store's collection cell of a book set shown as a list: one book row with a top
// separator; on a tablet two rows stand side by side (the arrow hidden), on a phone one row
// fills the width with its arrow.

#include "src/store/BSBasicCell.h"
#include "src/store/BSBookListCellView.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BSBookListCell : public BSBasicCell {
    Q_OBJECT

public:
    explicit BSBookListCell(const QRectF& frame = QRectF());
    ~BSBookListCell() override;

    // (half the width on a tablet, the whole width on a phone; the row height).
    static QSizeF itemSizeInsize(const QSizeF& size);

    BSBookListCellView* bookView() const { return bookView_; }
    bool isShowBookTag() const { return isShowBookTag_; }
    // Set before the book.
    void setIsShowBookTag(bool show) { isShowBookTag_ = show; }

    const std::shared_ptr<BookModel>& book() const;
    // The book to the row, then the "纸书" badge when isShowBookTag, else no badge.
    void setBook(const std::shared_ptr<BookModel>& book);
    bool shouldDrawArrow() const;
    void setShouldDrawArrow(bool draw);
    qint64 listCellPosition() const;
    void setListCellPosition(qint64 position);

private:
    QPointer<BSBookListCellView> bookView_;
    bool isShowBookTag_ = false;
};
