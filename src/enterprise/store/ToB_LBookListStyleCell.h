#pragma once
// One book of an enterprise home book list: full width on a phone, half the width on a tablet
// (two books a row). Redrawn only when another book object is given.

#include "src/enterprise/store/ToB_LBookListStyleView.h"
#include "src/store/BSBasicCell.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class ToB_LBookListStyleCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kPlaceholderImageName = "Placeholder_BookCover_Medium";
    static constexpr const char* kAuthorFormat = "作者：%@";

    explicit ToB_LBookListStyleCell(const QRectF& frame = QRectF());
    ~ToB_LBookListStyleCell() override;

    // (w, shelf cover height + 20) on a phone, (w / 2, shelf cover height + 24) on a tablet.
    static QSizeF itemSizeInsize(const QSizeF& size);

    const std::shared_ptr<BookModel>& book() const { return book_; }
    void setBook(const std::shared_ptr<BookModel>& book);
    ToB_LBookListStyleView* bookView() const { return bookView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<ToB_LBookListStyleView> bookView_;
    std::shared_ptr<BookModel> book_;
};
