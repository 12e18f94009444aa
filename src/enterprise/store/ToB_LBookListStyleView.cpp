/*
 * Builds a cover and three labels once and places them by arithmetic at every layout. The
 * constructor fixes fonts, colours and cropping; the texts and the picture are set from outside
 * through the accessors. The layout anchors everything to the cover: the title hangs from its top
 * edge, the author stands on its bottom edge, and the summary gets the height left between them.
 * Title and author heights come from their fonts, so a font change moves the summary as well.
 */
#include "src/enterprise/store/ToB_LBookListStyleView.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

namespace {

// The share of the cover picture hidden at each side.
constexpr double kCoverCropRate = 0.17;

QColor textGrey() {
    return QColor::fromRgbF(0.2, 0.2, 0.2);
}

QColor lightGrey() {
    return QColor(165, 165, 165);
}

} // namespace

ToB_LBookListStyleView::ToB_LBookListStyleView(const QRectF& frame)
    : platform::View(frame) {
    setBackgroundColor(Qt::transparent);

    // The cover's size is fixed (the layout only places it): made at that size, a list's new
    // covers come cut and scaled to it off the main thread, not on the frame they first show.
    auto* cover = new BookCoverButton(
        QRectF(0, 0, QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf()));
    // The cover is a button, but here it only shows a picture; with interaction off, a touch on it
    // does not press it.
    cover->setUserInteractionEnabled(false);
    // With 0.17 hidden at each side, the middle 0.66 of the picture's width remains visible.
    cover->setCropRateOfLR(kCoverCropRate);
    cover->setFitsImageToView(true);
    addSubview(cover);
    coverView_ = cover;

    auto* title = new platform::Label();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(platform::boldSystemFont(storemetrics::byIdiom(14, 16)));
    title->setTextColor(textGrey());
    title->setNumberOfLines(1);
    addSubview(title);
    titleLabel_ = title;

    auto* author = new platform::Label();
    author->setBackgroundColor(Qt::transparent);
    author->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    author->setTextColor(lightGrey());
    author->setNumberOfLines(1);
    addSubview(author);
    authorLabel_ = author;

    // Made with a line count of 0, where title and author take 1: how much of the summary shows is
    // left to the frame height set in the layout, and the tail is cut there.
    auto summary = RichTextLabelHelper::initWithFrameNumberOfLines(QRectF(), 0);
    summary->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    summary->setTextColor(lightGrey());
    RichTextLabelHelper::setFontAndLineHeight(*summary,
                                              platform::systemFont(storemetrics::byIdiom(12, 14)),
                                              storemetrics::byIdiom(16, 22));
    // The pointer is kept before release() gives up ownership; read afterwards, get() would be
    // null.
    summaryLabel_ = summary.get();
    addSubview(summary.release());
}

ToB_LBookListStyleView::~ToB_LBookListStyleView() = default;

void ToB_LBookListStyleView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    const double m = storemetrics::byIdiom(16, 20);
    const double coverWidth = QEBConstants::bookWidthInShelf();
    const double coverHeight = QEBConstants::bookHeightInShelf();
    // Centred vertically; in a view lower than the cover the top becomes negative and the cover,
    // with the title and author tied to it, sticks out equally above and below.
    const QRectF cover(m, (b.height() - coverHeight) / 2, coverWidth, coverHeight);
    coverView_->setFrame(cover);

    const double left = cover.right() + (m - 1);
    // On a phone the text starts 15 to the right of the cover and ends 16 before the edge, so its
    // width is the view's width less the cover's and 47; on a tablet the sum is 20 + 19 + 20 = 59.
    // A view narrower than that gives 0.
    const double width = std::max(0.0, b.width() - m - left);
    const double titleHeight = platform::fontLineHeight(titleLabel_->font());
    const QRectF title(left, cover.top(), width, titleHeight);
    titleLabel_->setFrame(title);
    const double authorHeight = platform::fontLineHeight(authorLabel_->font());
    const QRectF author(left, cover.bottom() - authorHeight, width, authorHeight);
    authorLabel_->setFrame(author);
    const double summaryTop = title.bottom() + 10;
    // For example, with a cover 100 high starting at 0, a title line of 17 and an author line of
    // 14, the summary runs from 27 to 80. That is 53 high, room for three lines of 16. If the
    // fonts leave no room, the height is 0.
    summaryLabel_->setFrame(
        QRectF(left, summaryTop, width, std::max(0.0, author.top() - 6 - summaryTop)));
}
