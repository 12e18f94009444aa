/*
 * Builds the modal confirmation dialog in its constructor and reports the person's choice through
 * QDialog's own result. Buying ends in accept and cancelling in reject, so a caller learns the
 * outcome from those signals or from the return of exec; no payment is started here. The price
 * line comes from the static priceText, which needs no dialog to work. The child widgets and the
 * layout belong to the dialog and are destroyed with it.
 */
#include "platform/sdk/store/PaymentSheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace platform::store {

namespace {

constexpr char kSheetTitle[] = "确认购买";
constexpr char kAccountFormat[] = "商店账户：%1";
constexpr char kYuanCode[] = "CNY";
constexpr char kYuanSign[] = "¥";
constexpr int kWidth = 320;
constexpr int kMargin = 20;
constexpr int kSpacing = 10;
constexpr int kTitlePointSize = 15;
constexpr int kPricePointSize = 22;

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// A pointSize of 0 keeps the font's own size, as the account line uses it; QFont::setPointSize
// takes only values above zero.
QLabel* label(const QString& value, int pointSize, bool bold, QWidget* parent) {
    auto* result = new QLabel(value, parent);
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignHCenter);
    QFont font = result->font();
    if (pointSize > 0) {
        font.setPointSize(pointSize);
    }
    font.setBold(bold);
    result->setFont(font);
    return result;
}

} // namespace

PaymentSheet::PaymentSheet(const Product& product, const QString& storeAccount, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(text(kSheetTitle));
    setModal(true);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    // Without a localized title the identifier stands in, so the heading still tells which product
    // is being bought.
    const QString title =
        product.localizedTitle.isEmpty() ? product.productIdentifier : product.localizedTitle;
    layout->addWidget(label(title, kTitlePointSize, true, this));
    layout->addWidget(label(priceText(product), kPricePointSize, true, this));
    QLabel* account = label(text(kAccountFormat).arg(storeAccount), 0, false, this);
    account->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(account);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(text(kCancelTitle), this);
    buy_ = new QPushButton(text(kBuyTitle), this);
    // Enter presses this button unless another auto-default button has the focus.
    buy_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(buy_);
    layout->addLayout(buttons);
    connect(buy_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The price stays text, so its decimals appear as given: "USD" with "0.99" gives "USD 0.99".
QString PaymentSheet::priceText(const Product& product) {
    if (product.currencyCode == QLatin1String(kYuanCode)) {
        return text(kYuanSign) + product.price;
    }
    return product.currencyCode + u' ' + product.price;
}

} // namespace platform::store
