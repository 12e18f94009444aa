#pragma once
// The table row of special-price and discount lists: the book row's cover, title and author,
// with the list price (struck through) and the selling price side by side on one line level
// with the cover's bottom, and an arrow at the right.

#include "src/store/BSLineLabel.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;

class BSBookListPriceCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSBookListPriceCell_identifier";
    static constexpr const char* kOriginalPriceFormat = "原价:%.2f Kora币";
    static constexpr const char* kSpecialPriceFormat = "特价:%.2f Kora币";
    // The discount form's list price, with a trailing space.
    static constexpr const char* kListPriceFormat = "%.2f Kora币 ";
    // The discount form's hint keys.
    static constexpr const char* kPriceKey = "price";
    static constexpr const char* kQvPriceKey = "qvPrice";

    explicit BSBookListPriceCell(CellStyle style = CellStyle::Default,
                                 const QString& reuseIdentifier = QString());
    ~BSBookListPriceCell() override;

    static double cellHeight();

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // A different object is stored and shown with both prices (the special-price form).
    void setBook(const std::shared_ptr<BookModel>& book);
    // The special-price form for the current book; nothing without one.
    void updateBookInfo();
    // The discount form: a different book is stored and shown with the prices whose keys the
    // hint holds, the others hidden; the layout is asked for in every case.
    void updateBookInfo(const std::shared_ptr<BookModel>& book, const QString& showInfo);

    BookCoverButton* cover() const { return cover_; }
    platform::Label* title() const { return title_; }
    platform::Label* author() const { return author_; }
    platform::Label* qvPrice() const { return qvPrice_; }
    BSLineLabel* price() const { return price_; }
    platform::ImageView* arrow() const { return arrow_; }

protected:
    void layoutSubviews() override;

private:
    void showCoverTitleAndAuthor();

    QPointer<BookCoverButton> cover_;
    QPointer<platform::Label> title_;
    QPointer<platform::Label> author_;
    QPointer<platform::Label> qvPrice_;
    QPointer<BSLineLabel> price_;
    QPointer<platform::ImageView> arrow_;
    std::shared_ptr<BookModel> book_;
};
