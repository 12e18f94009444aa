#pragma once
// The row of a user's read books: the store's book row with the user's read-only stars and
// the note count above the cover's bottom edge.

#include "store/BSBookListTableCell.h"
#include "ui/RXDisabledRateView.h"

#include "platform/views/Label.h"

class BookListStarCell : public BSBookListTableCell {
    Q_OBJECT

public:
    static constexpr char kNoteCountFormat[] = "笔记 %1";
    static constexpr qreal kDescFontSize = 12;
    static constexpr int kDescGrey = 165;
    static constexpr qreal kRateHeight = 14;
    static constexpr qreal kDescHeight = 13;
    static constexpr qreal kDescBottomGap = 30;

    explicit BookListStarCell(CellStyle style = CellStyle::Default,
                              const QString& reuseIdentifier = QString());

    RXDisabledRateView* rate() const { return rate_; }
    platform::Label* descLb() const { return descLb_; }
    void setBook(const std::shared_ptr<BookModel>& book);

    void layoutSubviews() override;

private:
    QPointer<RXDisabledRateView> rate_;
    QPointer<platform::Label> descLb_;
};
