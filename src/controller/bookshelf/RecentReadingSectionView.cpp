/*
 * Builds the shelf header from a prompt label, a paged strip and a hairline, and decides whether
 * prompt or strip is in play. reloadData keeps the list, shows the prompt for an empty one and
 * hands the same list to the strip, so an index from idxOfItem also fits the strip's pages. The
 * strip reports a tapped page to this view as its delegate, and the call goes on to the delegate
 * set from outside.
 */
#include "controller/bookshelf/RecentReadingSectionView.h"

#include "controller/bookshelf/RecentReadingBookCover.h"
#include "data/BookshelfItem.h"
#include "platform/core/DeviceProfile.h"
#include "util/QEBConstants.h"

namespace {

constexpr char kNoRecentBooksPrompt[] = "您最近还没有阅读过书籍哦";

const QColor kBackgroundColor(242, 242, 242);
const QColor kPromptColor(51, 51, 51);
const QColor kBottomLineColor(179, 179, 179);
constexpr qreal kPromptWidth = 200;
constexpr qreal kPromptHeight = 16;
constexpr qreal kLineWidth = 0.5;
// Below the tablet's 200-point cover, and below the phone's shelf cover.
constexpr qreal kPadHeight = 200 + 48;
constexpr qreal kPhoneSpaceAboveCover = 32;

} // namespace

RecentReadingSectionView::RecentReadingSectionView(const QRectF& frame)
    : platform::CollectionReusableView(frame) {
    setBackgroundColor(kBackgroundColor);
    promptLb_ = new platform::Label();
    promptLb_->setBackgroundColor(Qt::transparent);
    promptLb_->setText(QString::fromUtf8(kNoRecentBooksPrompt));
    promptLb_->setTextColor(kPromptColor);
    promptLb_->setFont(platform::systemFont(kPromptHeight));
    promptLb_->setTextAlignment(platform::TextAlignment::Center);
    // Stays hidden until reloadData brings an empty list, so a section not filled yet does not
    // claim that nothing was read.
    promptLb_->setHidden(true);
    addSubview(promptLb_);
    scrollPageView_ = new RecentScrollPageView();
    scrollPageView_->setDelegate(this);
    addSubview(scrollPageView_);
    bottomLine_ = new platform::View();
    bottomLine_->setBackgroundColor(kBottomLineColor);
    addSubview(bottomLine_);
    layoutSection();
}

RecentReadingSectionView::~RecentReadingSectionView() = default;

QSizeF RecentReadingSectionView::itemSize() {
    if (platform::DeviceProfile::current().isPad()) {
        return {0, kPadHeight};
    }
    return {0, QEBConstants::bookHeightInShelf() + kPhoneSpaceAboveCover};
}

void RecentReadingSectionView::layoutSubviews() {
    platform::CollectionReusableView::layoutSubviews();
    layoutSection();
}

void RecentReadingSectionView::layoutSection() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    // The 8 is half of kPromptHeight: in a section 248 high the label runs from 116 to 132,
    // centred on 124.
    promptLb_->setFrame(QRectF((w - kPromptWidth) / 2, h / 2 - 8, kPromptWidth, kPromptHeight));
    scrollPageView_->setFrame(QRectF(0, 0, w, h));
    bottomLine_->setFrame(QRectF(0, h - kLineWidth, w, kLineWidth));
}

void RecentReadingSectionView::reloadData(const Items& items) {
    // 1.
    recentBooks_ = items;
    // 2.
    promptLb_->setHidden(!items.empty());
    // 3.
    scrollPageView_->setUserInteractionEnabled(!items.empty());
    // 4.
    scrollPageView_->setBanners(items);
}

QRectF
RecentReadingSectionView::itemFrameForItem(const std::shared_ptr<BookshelfItem>& /*item*/) const {
    return frame();
}

QRectF
RecentReadingSectionView::coverFrameForItem(const std::shared_ptr<BookshelfItem>& /*item*/) const {
    // A tablet's section is always of its one height.
    const bool pad = platform::DeviceProfile::current().isPad();
    return RecentReadingBookCover::coverFrameInHeight(pad ? kPadHeight : bounds().height());
}

qint64 RecentReadingSectionView::idxOfItem(const std::shared_ptr<BookshelfItem>& item) const {
    if (!item) {
        // kNotFound is the largest qint64, not a negative number, so a caller must compare with
        // the constant before using the result as an index.
        return kNotFound;
    }
    for (std::size_t i = 0; i < recentBooks_.size(); ++i) {
        const auto& entry = recentBooks_[i];
        // Pointers are not compared, so another object with the same id and type still matches. A
        // null entry is skipped but keeps its place in the count.
        if (entry && entry->itemID() == item->itemID() && entry->itemType() == item->itemType()) {
            return qint64(i);
        }
    }
    return kNotFound;
}

void RecentReadingSectionView::willOpenRecentBookToRead(const std::shared_ptr<BookModel>& book,
                                                        RecentReadingBookCover* bookCoverView) {
    if (RecentReadingDelegate* delegate = delegate_.get()) {
        delegate->willOpenRecentBookToRead(book, bookCoverView);
    }
}
