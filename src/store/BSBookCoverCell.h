#pragma once
// The store's cover cell: one book as a cover with its title and, as the book set's display
// hint asks, the author and prices; redrawn only when a different book object is given.

#include "src/store/BSBasicCell.h"
#include "src/store/BookAtStoreCoverView.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

class BookModel;

class BSBookCoverCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSBookCoverCell_identifier";

    explicit BSBookCoverCell(const QRectF& frame = QRectF());
    ~BSBookCoverCell() override;

    // The content view's item size; the available size is not used.
    static QSizeF itemSizeInsize(const QSizeF& size);
    static QSizeF itemSizeInsizeWithShowInfo(const QString& showInfo);

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // A different object is stored and shown; the same one again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    // The same with the hint's lines; the same book with another hint changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book, const QString& showInfo);

    BookAtStoreCoverView* bookView() const { return bookView_; }
    // Takes the view into the content view in place of the current one (cells of other
    // editions fill it themselves).
    void setBookView(BookAtStoreCoverView* view);

protected:
    // For cells with another content view: `view` is taken as the book view.
    BSBookCoverCell(const QRectF& frame, BookAtStoreCoverView* view);

private:
    std::shared_ptr<BookModel> book_;
    QPointer<BookAtStoreCoverView> bookView_;
};
