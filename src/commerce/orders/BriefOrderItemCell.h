#pragma once
// One book of an order on the payment screen: the title on two lines at the top, the book's
// number at the bottom left (with the promotion text above it when the book has one) and its
// price at the right.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QString>

class BookModel;

namespace platform {
class Label;
class RichTextLabel;
} // namespace platform

class BriefOrderItemCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kBookNumberFormat[] = "商品编号：%ld";
    static constexpr char kPriceFormat[] = "%.2f Kora币";
    // An ideographic space and a line break before the title: the blank first line sits above
    // the row's top, so the title shows on the second.
    static constexpr char kTitlePrefix[] = "\u3000\n";

    // Always the subtitle style, whatever `style` asks.
    explicit BriefOrderItemCell(CellStyle style = CellStyle::Subtitle,
                                const QString& reuseIdentifier = QString());

    platform::RichTextLabel* title() const { return title_; }
    platform::Label* promotionLb() const { return promotionLb_; }

    void updateCellWithBook(const BookModel& book);
    // The row of a book with a promotion text is taller by the label font size + 4.
    static double cellHeightWithBook(const BookModel& book);

protected:
    void layoutSubviews() override;

private:
    platform::RichTextLabel* title_ = nullptr;
    platform::Label* promotionLb_ = nullptr;
};
