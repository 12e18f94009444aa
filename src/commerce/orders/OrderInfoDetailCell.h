#pragma once
// One book of an order on the order detail page: cover, title, author and the price in the
// wallet currency.

#include "platform/views/Label.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class OrderInfoDetailCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kPriceFormat[] = "%.2fKora币";

    // `width`: the table's width, which the text column fills.
    OrderInfoDetailCell(double width, const QString& identifier);

    // The list cover's height and a margin above and below.
    static double cellHeight();

    void setBookModel(const std::shared_ptr<BookModel>& book);

    BookCoverButton* coverImg() const { return coverImg_; }
    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* authorLbl() const { return authorLbl_; }
    platform::Label* priceLbl() const { return priceLbl_; }

private:
    QPointer<BookCoverButton> coverImg_;
    QPointer<platform::Label> titleLbl_;
    QPointer<platform::Label> authorLbl_;
    QPointer<platform::Label> priceLbl_;
};
