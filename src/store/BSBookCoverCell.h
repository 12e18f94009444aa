#pragma once
// The store's cover cell: one book as a cover with its title and author, redrawn only when a
// different book object is given.

#include "src/store/BookAtStoreCoverView.h"

#include "platform/views/CollectionViewCell.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <memory>

class BookModel;

class BSBookCoverCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSBookCoverCell_identifier";

    explicit BSBookCoverCell(const QRectF& frame = QRectF());

    // The cover view's item size; the available size is not used.
    static QSizeF itemSizeInsize(const QSizeF& size);

    const std::shared_ptr<BookModel>& book() const { return book_; }
    void setBook(const std::shared_ptr<BookModel>& book);
    BookAtStoreCoverView* bookView() const { return bookView_; }

private:
    std::shared_ptr<BookModel> book_;
    QPointer<BookAtStoreCoverView> bookView_;
};
