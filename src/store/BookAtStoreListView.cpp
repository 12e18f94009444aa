#include "src/store/BookAtStoreListView.h"
#include "src/store/StoreMetrics.h"

#include "src/data/BookModel.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/SingleLine.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

namespace {

constexpr double kCoverTop = 16;
constexpr double kCoverCropRate = 0.17;
constexpr double kTextGap = 16;
constexpr int kDescriptionLines = 2;

double margin() {
    return storemetrics::byIdiom(16, 24);
}

QFont titleFont() {
    return ListCellStyle::isPad() ? platform::systemFont(16) : platform::boldSystemFont(14);
}

QFont smallFont() {
    return platform::systemFont(storemetrics::byIdiom(12, 14));
}

} // namespace

BookAtStoreListView::BookAtStoreListView(const QRectF& frame)
    : platform::View(frame) {
    auto* cover = new BookCoverButton(QRectF(margin(), kCoverTop, QEBConstants::bookWidthInList(),
                                             QEBConstants::bookHeightInList()));
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCoverCropRate);
    addSubview(cover);
    cover_ = cover;

    auto title = SingleLine::initWithFrameFont(QRectF(), titleFont());
    title->setTextColor(ListCellStyle::darkGrey());
    title_ = title.get();
    addSubview(title.release());

    auto author = SingleLine::initWithFrameFont(QRectF(), smallFont());
    author->setTextColor(ListCellStyle::lightGrey());
    author_ = author.get();
    addSubview(author.release());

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

double BookAtStoreListView::viewHeight() {
    return QEBConstants::bookHeightInList() + 32;
}

void BookAtStoreListView::setBook(const std::shared_ptr<BookModel>& book) {
    if (book == book_) {
        return;
    }
    book_ = book;
    updateBookInfo();
}

double BookAtStoreListView::leftMargin() const {
    return margin();
}

void BookAtStoreListView::updateBookInfo() {
    if (!book_) {
        return;
    }
    if (!book_->coverURL().isEmpty()) {
        cover_->setImageWithURLPlaceholderImage(
            QUrl(book_->coverURL()),
            platform::Image::named(QString::fromLatin1(kPlaceholderCoverName)));
    } else {
        // No address: a picture still loading for an earlier book must not land here.
        cover_->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book_->title(), cover_->frame().size()));
    }
    title_->setText(book_->title());
    author_->setText(book_->author());
    recommendation_->setText(book_->bookDescription().trimmed());
    updatePriceLabels();
    setNeedsLayout();
}

void BookAtStoreListView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF coverFrame = cover_->frame();
    const double x = coverFrame.right() + kTextGap;
    const double width = bounds().width() - x - leftMargin();
    SingleLine::setVisualFrame(*title_, QRectF(x, coverFrame.top(), width, 0));
    SingleLine::setVisualFrame(
        *author_, QRectF(x, coverFrame.top() + storemetrics::byIdiom(18, 24), width, 0));
    const double height = RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                              *recommendation_, QSizeF(width, 0), kDescriptionLines)
                              .height();
    recommendation_->setFrame(QRectF(
        x, coverFrame.bottom() + RichTextLabelHelper::textBottomMargin(*recommendation_) - height,
        width, height));
}
