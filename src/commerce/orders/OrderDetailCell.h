#pragma once
// One book of a purchase record: its title and number on the left, its price with the
// currency under it on the right ("免费" without a currency for a free book).

#include "platform/views/Label.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;
class OrderDetailModel;

class OrderDetailCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kNameCaption[] = "书名:";
    static constexpr char kNumberCaption[] = "商品编号:";
    static constexpr char kPriceFormat[] = "%.2f";
    static constexpr char kFreeText[] = "免费";
    static constexpr char kWalletUnit[] = "Kora币";
    static constexpr char kMoneyUnit[] = "人民币";
    static constexpr char kBookNumberFormat[] = "%.0ld";
    static constexpr char kLineNumberFormat[] = "%ld";

    // Always the subtitle style, whatever `style` asks.
    explicit OrderDetailCell(CellStyle style = CellStyle::Subtitle,
                             const QString& reuseIdentifier = QString());

    // 64 on a phone, 70 on a tablet.
    static double OrderDetailCellHeight();

    const std::shared_ptr<OrderDetailModel>& model() const { return model_; }
    // A line of an order: its price, in money for order kinds 0 and 4, else in the wallet
    // currency. The line already shown changes nothing.
    void setModel(const std::shared_ptr<OrderDetailModel>& model);
    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    // A book at its list price in the wallet currency. The book already shown changes nothing.
    void setBookModel(const std::shared_ptr<BookModel>& book);

    platform::Label* productName() const { return productName_; }
    platform::Label* productNum() const { return productNum_; }
    platform::Label* productPrices() const { return productPrices_; }
    platform::Label* priceUnit() const { return priceUnit_; }

private:
    platform::Label* addLabel(const QRectF& frame, double fontSize, const QColor& color);
    void showPrice(double price, const char* unit);

    std::shared_ptr<OrderDetailModel> model_;
    std::shared_ptr<BookModel> bookModel_;
    QPointer<platform::Label> productName_;
    QPointer<platform::Label> productNum_;
    QPointer<platform::Label> productPrices_;
    QPointer<platform::Label> priceUnit_;
};
