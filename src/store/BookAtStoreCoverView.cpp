/*
 * Builds one cell of a store grid and keeps its lines stacked under the cover. The constructor
 * makes the five subviews once and fixes their left edges and widths. The update methods then only
 * change texts, pictures and hidden flags, and layoutSubviews moves the shown lines up to close
 * the gaps. The static size methods work from the same constants as the constructor, so a grid can
 * size its cells before it makes one; a change to a gap or line height has to suit both.
 */
#include "src/store/BookAtStoreCoverView.h"

#include "src/data/BookModel.h"
#include "src/store/BSLineLabel.h"
#include "src/store/BookAtStoreListView.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/SingleLine.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <cmath>

namespace {

constexpr double kCoverTitleGap = 8;
constexpr double kCoverPriceGap = 2;
constexpr int kCoverTitleLines = 2;

double coverTextSize() {
    return storemetrics::byIdiom(12, 14);
}

// One line of title, author or price.
double coverTextLine() {
    return storemetrics::byIdiom(16, 20);
}

double coverBottomMargin() {
    return storemetrics::byIdiom(16, 24);
}

platform::Image coverPlaceholder() {
    return platform::Image::named(QString::fromLatin1(BookAtStoreListView::kPlaceholderCoverName));
}

} // namespace

BookAtStoreCoverView::BookAtStoreCoverView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    const double cw = QEBConstants::bookWidthInShelf();
    const double ch = QEBConstants::bookHeightInShelf();
    const double fs = coverTextSize();
    const QFont font = platform::systemFont(fs);
    // The text column holds as many whole font sizes as fit in the cover, and v is half of what is
    // left over. With a cover 100 wide and 12 point text, 8 characters take 96, so v is 2 and the
    // column runs from 2 to 98.
    const double v = (cw - std::floor(cw / fs) * fs) / 2;

    auto* cover = new BookCoverButton(QRectF(0, 0, cw, ch));
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(storemetrics::kCoverCropRate);
    // A list shows many new covers a frame while it scrolls: they come at their shown size.
    cover->setFitsImageToView(true);
    cover->setImageWithURLPlaceholderImage(QUrl(), coverPlaceholder());
    addSubview(cover);
    coverView_ = cover;

    auto title = RichTextLabelHelper::initWithFrameNumberOfLines(
        QRectF(v, ch + kCoverTitleGap, cw - 2 * v, kCoverTitleLines * coverTextLine()),
        kCoverTitleLines);
    RichTextLabelHelper::setFontAndLineHeight(*title, font, coverTextLine());
    title->setTextColor(ListCellStyle::darkGrey());
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setBackgroundColor(Qt::transparent);
    // The pointer is kept before release() hands the label to the view tree; the member is a
    // QPointer and owns nothing. The other labels follow the same order.
    titleLbl_ = title.get();
    addSubview(title.release());

    auto author =
        SingleLine::initWithFrameFont(QRectF(v, titleLbl_->frame().bottom(), cw - 2 * v, 0), font);
    author->setTextColor(ListCellStyle::lightGrey());
    authorLabel_ = author.get();
    addSubview(author.release());

    // The price labels are made as one-line labels, then given the struck-through class.
    auto price = std::make_unique<BSLineLabel>();
    price->setFont(font);
    price->setBackgroundColor(Qt::transparent);
    // The top given here is only a starting place: layoutSubviews sets it again for each shown
    // line, while the left edge and width stay as set here.
    SingleLine::setVisualFrame(*price,
                               QRectF(v, authorLabel_->frame().bottom() + kCoverPriceGap, cw, 0));
    price->setTextColor(ListCellStyle::lightGrey());
    price->setTextAlignment(platform::TextAlignment::Left);
    // Both prices start hidden, so a new cell shows title and author until showPrice or
    // showQvPrice is called.
    price->setHidden(true);
    priceLbl_ = price.get();
    addSubview(price.release());

    auto qvPrice = SingleLine::initWithFrameFont(
        QRectF(v, priceLbl_->frame().bottom() + kCoverPriceGap, cw, 0), font);
    qvPrice->setTextAlignment(platform::TextAlignment::Left);
    qvPrice->setHidden(true);
    // The block gets the label as its argument and captures nothing, so it holds no pointer of its
    // own to the label.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Label>(
        qvPrice.get(),
        [](platform::Label* label) { label->setTextColor(QEBConstants::themeMainColor()); });
    qvPriceLbl_ = qvPrice.get();
    addSubview(qvPrice.release());
}

BookAtStoreCoverView::~BookAtStoreCoverView() = default;

QSizeF BookAtStoreCoverView::itemSize() {
    return QSizeF(QEBConstants::bookWidthInShelf(),
                  QEBConstants::bookHeightInShelf() + kCoverTitleGap +
                      (kCoverTitleLines + 1) * coverTextLine() + coverBottomMargin());
}

// Must count the same lines that updateBookInfo shows for the same hint, or the cell's height and
// contents part ways. A hint that is not empty but holds no key counts no lines, and there too all
// three labels stay hidden. The gap of 2 after the author is not counted, so it comes out of the
// bottom margin.
QSizeF BookAtStoreCoverView::itemSizeWithShowInfo(const QString& showInfo) {
    int lines = 0;
    if (showInfo.isEmpty()) {
        lines = 1;
    } else {
        // The keys are looked for as case-sensitive substrings, so "qvPrice" does not also match
        // "price". The hint "author,qvPrice" gives 2 lines, which with the 2 title lines makes 4
        // text lines in the height.
        for (const char* key : {kAuthorKey, kPriceKey, kQvPriceKey}) {
            lines += showInfo.contains(QLatin1String(key)) ? 1 : 0;
        }
    }
    return QSizeF(QEBConstants::bookWidthInShelf(),
                  QEBConstants::bookHeightInShelf() + kCoverTitleGap +
                      (kCoverTitleLines + lines) * coverTextLine() + coverBottomMargin());
}

QString BookAtStoreCoverView::cellIndentifier() {
    return QString::fromLatin1(kCellIdentifier);
}

void BookAtStoreCoverView::updateCoverAndTitle(const BookModel& book) {
    // The fallback address is set first, so it is already in place when the main address is handed
    // over.
    coverView_->setFallBackUrl(QUrl(book.largeCoverURL()));
    coverView_->setImageWithURLPlaceholderImage(QUrl(book.coverURL()), coverPlaceholder());
    titleLbl_->setText(book.title());
}

// Fills and unhides the label in one step but never hides it again; that is left to the caller. A
// price of 12.5 reads "12.50 Kora币 ".
void BookAtStoreCoverView::showPrice(const BookModel& book) {
    priceLbl_->setText(PrintfFormat::format(kPriceFormat, {double(book.price())}));
    priceLbl_->setHidden(false);
}

void BookAtStoreCoverView::showQvPrice(const BookModel& book) {
    qvPriceLbl_->setText(PrintfFormat::format(kPriceFormat, {double(book.qvPrice())}));
    qvPriceLbl_->setHidden(false);
}

void BookAtStoreCoverView::updateBookInfo(const BookModel& book) {
    updateCoverAndTitle(book);
    authorLabel_->setText(book.author());
}

void BookAtStoreCoverView::updateBookInfo(const BookModel& book, const QString& showInfo) {
    updateCoverAndTitle(book);
    // All three lines are hidden first, so a line shown for an earlier book does not stay when the
    // new hint leaves it out.
    authorLabel_->setHidden(true);
    priceLbl_->setHidden(true);
    qvPriceLbl_->setHidden(true);
    if (showInfo.isEmpty()) {
        authorLabel_->setText(book.author());
        authorLabel_->setHidden(false);
    } else {
        if (showInfo.contains(QLatin1String(kAuthorKey))) {
            authorLabel_->setText(book.author());
            authorLabel_->setHidden(false);
        }
        if (showInfo.contains(QLatin1String(kPriceKey))) {
            showPrice(book);
        }
        if (showInfo.contains(QLatin1String(kQvPriceKey))) {
            showQvPrice(book);
        }
    }
    // The hidden flags decide where each line stands, so a change of hint needs a new layout pass.
    setNeedsLayout();
}

// Starts at the bottom of the title's frame, which is two lines high even for a short title, so
// the lines below it start level in neighbouring cells. With the title ending at 200 and labels 16
// high, the author stands at 200, the price at 218 and the selling price at 234; without the
// author, the price moves up to 200.
void BookAtStoreCoverView::layoutSubviews() {
    platform::View::layoutSubviews();
    // Each shown line stands under the one before it; hidden ones keep their places.
    double y = titleLbl_->frame().bottom();
    const auto moveTo = [](platform::View& view, double top) {
        QRectF frame = view.frame();
        frame.moveTop(top);
        view.setFrame(frame);
    };
    if (!authorLabel_->isHidden()) {
        moveTo(*authorLabel_, y);
        y = authorLabel_->frame().bottom() + kCoverPriceGap;
    }
    if (!priceLbl_->isHidden()) {
        moveTo(*priceLbl_, y);
        y = priceLbl_->frame().bottom();
    }
    if (!qvPriceLbl_->isHidden()) {
        moveTo(*qvPriceLbl_, y);
    }
}
