/*
 * Shows a book's cover, title and author with up to two prices. There are two ways in: setBook
 * fills both prices with their captions, while updateBookInfo with a hint shows the prices the
 * hint names. Both store the book, fill the labels and then ask for layout, because the selling
 * price's place depends on whether the list price is hidden. Books are compared by pointer, not by
 * content.
 */
#include "src/store/BSBookListPriceCell.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSLineLabel.h"
#include "src/store/BookAtStoreListView.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

QFont priceRowPriceFont() {
    return ListCellStyle::isPad() ? platform::systemFont(16) : platform::boldSystemFont(12);
}

double priceRowLineHeight() {
    return storemetrics::byIdiom(16, 22);
}

// Between the price line and the cover's bottom.
constexpr double kPriceRowLineLift = 6;

} // namespace

BSBookListPriceCell::BSBookListPriceCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    platform::View* content = contentView();
    auto cover = BookAtStoreListView::makeCover();
    cover_ = cover.get();
    // release() ends the smart pointer's ownership as the view joins the content view; the
    // QPointer member merely watches the view and turns null if it is deleted.
    content->addSubview(cover.release());
    auto title = BookAtStoreListView::makeTitle();
    title_ = title.get();
    content->addSubview(title.release());
    auto author = BookAtStoreListView::makeAuthor();
    author_ = author.get();
    content->addSubview(author.release());

    auto* price = new BSLineLabel();
    price->setBackgroundColor(Qt::transparent);
    price->setFont(priceRowPriceFont());
    price->setTextColor(ListCellStyle::lightGrey());
    // Both prices stay hidden until a book is shown, so an empty row carries no price text.
    price->setHidden(true);
    content->addSubview(price);
    price_ = price;

    auto* qvPrice = new platform::Label();
    qvPrice->setBackgroundColor(Qt::transparent);
    qvPrice->setFont(priceRowPriceFont());
    qvPrice->setHidden(true);
    // The theme colour is read inside the block, so each run takes the colour current at that
    // moment.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(qvPrice, [](platform::Label* label) {
        label->setTextColor(QEBConstants::themeMainColor());
    });
    content->addSubview(qvPrice);
    qvPrice_ = qvPrice;

    arrow_ = BSBookSetTitleCell::makeArrow();
    content->addSubview(arrow_);

    setBgColor(ListCellStyle::rowGrey());
    setSelectedBgColor(ListCellStyle::pageGrey());
    setSeparatorLineInset(storemetrics::margin());
}

BSBookListPriceCell::~BSBookListPriceCell() = default;

double BSBookListPriceCell::cellHeight() {
    return BookAtStoreListView::viewHeight();
}

void BSBookListPriceCell::setBook(const std::shared_ptr<BookModel>& book) {
    // The same object is not shown again, even if its fields have changed or the row is in the
    // discount form; updateBookInfo() refreshes it.
    if (book == book_) {
        return;
    }
    book_ = book;
    updateBookInfo();
}

// Dereferences book_ unchecked, so callers test it for null first.
void BSBookListPriceCell::showCoverTitleAndAuthor() {
    BookAtStoreListView::showCover(*cover_, *book_);
    title_->setText(book_->title());
    author_->setText(book_->author());
}

void BSBookListPriceCell::updateBookInfo() {
    if (!book_) {
        return;
    }
    showCoverTitleAndAuthor();
    // The format expects a double, hence the cast: a price of 12 reads "原价:12.00 Kora币".
    price_->setText(PrintfFormat::format(kOriginalPriceFormat, {double(book_->price())}));
    price_->setHidden(false);
    qvPrice_->setText(PrintfFormat::format(kSpecialPriceFormat, {double(book_->qvPrice())}));
    qvPrice_->setHidden(false);
    setNeedsLayout();
}

void BSBookListPriceCell::updateBookInfo(const std::shared_ptr<BookModel>& book,
                                         const QString& showInfo) {
    // The hint is read just when the book object changes; for the same object the shown prices
    // stay as they are.
    if (book != book_) {
        book_ = book;
        if (book_) {
            showCoverTitleAndAuthor();
            // A reused row shows only the prices this hint asks for.
            const bool showPrice = showInfo.contains(QLatin1String(kPriceKey));
            price_->setHidden(!showPrice);
            if (showPrice) {
                price_->setText(PrintfFormat::format(kListPriceFormat, {double(book_->price())}));
            }
            // The search is case-sensitive, so "qvPrice" alone does not match "price", its P being
            // a capital. A hint such as "price,qvPrice" shows both.
            const bool showQvPrice = showInfo.contains(QLatin1String(kQvPriceKey));
            qvPrice_->setHidden(!showQvPrice);
            if (showQvPrice) {
                qvPrice_->setText(
                    PrintfFormat::format(kSpecialPriceFormat, {double(book_->qvPrice())}));
            }
        }
    }
    setNeedsLayout();
}

void BSBookListPriceCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    const double side = storemetrics::margin();
    const QRectF cover = cover_->frame();
    // x is where the text column starts and t is its width. In a row 375 wide with a margin of 16
    // and a cover ending at 76, x is 92 and t is 267.
    const double x = cover.right() + side;
    const double t = bounds.width() - x - side;
    BookAtStoreListView::placeTitleAndAuthor(*title_, *author_, cover, x, t);

    const QSizeF arrow = arrow_->frame().size();
    arrow_->setFrame(QRectF(
        QPointF(bounds.width() - side - arrow.width(), (bounds.height() - arrow.height()) / 2),
        arrow));

    const double lineHeight = priceRowLineHeight();
    // On a phone, a cover bottom at 90 puts the price line at 90 - 16 - 6 = 68.
    const double top = cover.bottom() - lineHeight - kPriceRowLineLift;
    // Each price gets half the column. With x 92 and t 267 the selling price starts at 225.5
    // beside a visible list price, or at 92 when that one is hidden.
    double qvLeft = x;
    if (!price_->isHidden()) {
        price_->setFrame(QRectF(x, top, t / 2, lineHeight));
        qvLeft = price_->frame().right();
    }
    if (!qvPrice_->isHidden()) {
        qvPrice_->setFrame(QRectF(qvLeft, top, t / 2, lineHeight));
    }
}
