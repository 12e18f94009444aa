#include "src/store/BookAtStoreCoverView.h"
#include "src/store/StoreMetrics.h"

#include "src/data/BookModel.h"
#include "src/store/BookAtStoreListView.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/SingleLine.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <cmath>

namespace {

constexpr double kCoverGap = 8;
constexpr double kCoverCropRate = 0.17;
constexpr int kTitleLines = 2;

double textSize() {
    return storemetrics::byIdiom(12, 14);
}

} // namespace

BookAtStoreCoverView::BookAtStoreCoverView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);
    const double cw = QEBConstants::bookWidthInShelf();
    const double ch = QEBConstants::bookHeightInShelf();
    const double fs = textSize();
    const double v = (cw - std::floor(cw / fs) * fs) / 2;

    auto* cover = new BookCoverButton(QRectF(0, 0, cw, ch));
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCoverCropRate);
    cover->setImageWithURLPlaceholderImage(
        QUrl(),
        platform::Image::named(QString::fromLatin1(BookAtStoreListView::kPlaceholderCoverName)));
    addSubview(cover);
    coverView_ = cover;

    auto title = RichTextLabelHelper::initWithFrameNumberOfLines(
        QRectF(v, ch + kCoverGap, cw - 2 * v, storemetrics::byIdiom(32, 40)), kTitleLines);
    RichTextLabelHelper::setFontAndLineHeight(*title, platform::systemFont(fs),
                                              storemetrics::byIdiom(16, 20));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    title->setBackgroundColor(Qt::transparent);
    titleLbl_ = title.get();
    addSubview(title.release());

    auto author = SingleLine::initWithFrameFont(
        QRectF(v, titleLbl_->frame().bottom(), cw - 2 * v, 0), platform::systemFont(fs));
    author->setTextColor(ListCellStyle::lightGrey());
    authorLabel_ = author.get();
    addSubview(author.release());
}

QSizeF BookAtStoreCoverView::itemSize() {
    return QSizeF(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf() + kCoverGap +
                                                        storemetrics::byIdiom(48, 60) +
                                                        storemetrics::byIdiom(16, 24));
}

void BookAtStoreCoverView::updateBookInfo(const BookModel& book) {
    coverView_->setFallBackUrl(QUrl(book.largeCoverURL()));
    coverView_->setImageWithURLPlaceholderImage(
        QUrl(book.coverURL()),
        platform::Image::named(QString::fromLatin1(BookAtStoreListView::kPlaceholderCoverName)));
    titleLbl_->setText(book.title());
    authorLabel_->setText(book.author());
}
