/*
 * Draws one book as a list row. setBook stores the book and calls updateBookInfo, which fills the
 * views, runs the updatePriceLabels hook and asks for a layout; layoutSubviews then places the
 * texts relative to the cover's frame. The static make, show and place functions use no row state,
 * so another row class can build the same views and look alike.
 */
#include "src/store/BookAtStoreListView.h"

#include "src/store/StoreMetrics.h"

#include "src/data/BookModel.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/SingleLine.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

namespace {

constexpr double kTextGap = 16;
constexpr int kDescriptionLines = 2;

QFont smallFont() {
    return platform::systemFont(storemetrics::byIdiom(12, 14));
}

} // namespace

BookAtStoreListView::BookAtStoreListView(const QRectF& frame)
    : platform::View(frame) {
    auto cover = makeCover();
    cover_ = cover.get();
    addSubview(cover.release());
    auto title = makeTitle();
    title_ = title.get();
    addSubview(title.release());
    auto author = makeAuthor();
    author_ = author.get();
    addSubview(author.release());

    // Made with an empty frame, because its height depends on the text and the row's width;
    // layoutSubviews measures and places it.
    auto recommendation =
        RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(), kDescriptionLines);
    RichTextLabelHelper::setFontAndLineHeight(*recommendation, smallFont(),
                                              storemetrics::byIdiom(16, 22));
    recommendation->setTextColor(ListCellStyle::lightGrey());
    recommendation->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    recommendation->setBackgroundColor(Qt::transparent);
    recommendation_ = recommendation.get();
    addSubview(recommendation.release());
}

std::unique_ptr<BookCoverButton> BookAtStoreListView::makeCover() {
    // The frame is set for good here: layoutSubviews only reads it and hangs the text column from
    // its right edge, top and bottom.
    auto cover = std::make_unique<BookCoverButton>(QRectF(storemetrics::margin(), kCoverTop,
                                                          QEBConstants::bookWidthInList(),
                                                          QEBConstants::bookHeightInList()));
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(storemetrics::kCoverCropRate);
    // A list shows many new covers a frame while it scrolls: they come at their shown size.
    cover->setFitsImageToView(true);
    return cover;
}

std::unique_ptr<platform::Label> BookAtStoreListView::makeTitle() {
    auto title = SingleLine::initWithFrameFont(
        QRectF(), ListCellStyle::isPad() ? platform::systemFont(16) : platform::boldSystemFont(14));
    title->setTextColor(ListCellStyle::darkGrey());
    return title;
}

std::unique_ptr<platform::Label> BookAtStoreListView::makeAuthor() {
    auto author = SingleLine::initWithFrameFont(QRectF(), smallFont());
    author->setTextColor(ListCellStyle::lightGrey());
    return author;
}

// Both branches go through the same setter, so the later call replaces the earlier picture either
// way. The drawn cover takes the button's current size, so the button needs its frame before this
// is called.
void BookAtStoreListView::showCover(BookCoverButton& cover, const BookModel& book) {
    if (!book.coverURL().isEmpty()) {
        cover.setImageWithURLPlaceholderImage(
            QUrl(book.coverURL()),
            platform::Image::named(QString::fromLatin1(kPlaceholderCoverName)));
    } else {
        // No address: a picture still loading for an earlier book must not land here.
        cover.setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book.title(), cover.frame().size()));
    }
}

void BookAtStoreListView::placeTitleAndAuthor(platform::Label& title, platform::Label& author,
                                              const QRectF& cover, double x, double width) {
    // The author's place is counted from the cover's top and not from the title's bottom, so it
    // does not move with the title's font.
    SingleLine::setVisualFrame(title, QRectF(x, cover.top(), width, 0));
    SingleLine::setVisualFrame(author,
                               QRectF(x, cover.top() + storemetrics::byIdiom(18, 24), width, 0));
}

double BookAtStoreListView::viewHeight() {
    // The 32 is kCoverTop, 16 above the cover, and the same 16 left below it; a change to
    // kCoverTop has to be matched here.
    return QEBConstants::bookHeightInList() + 32;
}

void BookAtStoreListView::setBook(const std::shared_ptr<BookModel>& book) {
    // Compares the pointers, not the contents. After changing the stored book in place, call
    // updateBookInfo directly to show it. A null book is stored too, but the views then keep their
    // last contents.
    if (book == book_) {
        return;
    }
    book_ = book;
    updateBookInfo();
}

double BookAtStoreListView::leftMargin() const {
    return storemetrics::margin();
}

void BookAtStoreListView::updateBookInfo() {
    if (!book_) {
        return;
    }
    showCover(*cover_, *book_);
    title_->setText(book_->title());
    author_->setText(book_->author());
    // The description may come as markup; the row shows its text as one flowing snippet.
    recommendation_->setText(
        HTMLPlainText::plainTextFromHTML(book_->bookDescription()).simplified());
    // Runs after the texts are set and before the layout is requested, so whatever an override
    // changes is covered by the same layout pass.
    updatePriceLabels();
    setNeedsLayout();
}

void BookAtStoreListView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF coverFrame = cover_->frame();
    const double x = coverFrame.right() + kTextGap;
    // With the cover ending at 96, x is 112; in a row 375 wide with 16 kept free at the right, the
    // text gets 247.
    const double width = bounds().width() - x - leftMargin();
    placeTitleAndAuthor(*title_, *author_, coverFrame, x, width);
    const double height = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                              *recommendation_, QSizeF(width, 0), kDescriptionLines)
                              .height();
    // Placed from the bottom up: the frame reaches past the cover by the blank space under the
    // last line, so the glyphs themselves end level with it. With a cover bottom of 116, a height
    // of 44 and a blank of 4, the top is 76 and the frame ends at 120. A one-line description is
    // less high and so starts lower.
    recommendation_->setFrame(QRectF(
        x, coverFrame.bottom() + RichTextLabelHelper::textBottomMargin(*recommendation_) - height,
        width, height));
}
