/*
 * Fills a table row with a BSBookListCellView and chooses the cover badge from two flags. The
 * flags take effect at the next setBook, so a list sets them before handing over the book.
 * Separators come from the base table row, which is why the view's own top line is turned off.
 */
#include "src/store/BSBookListTableCell.h"
#include "src/store/StoreMetrics.h"

#include "src/store/BSBookListCellView.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

BSBookListTableCell::BSBookListTableCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {
    auto* view = new BSBookListCellView(contentView()->bounds());
    view->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    view->setShouldDrawArrow(true);
    view->setShouldDrawTopLine(false);
    contentView()->addSubview(view);
    bookView_ = view;
    setBgColor(ListCellStyle::rowGrey());
    setSelectedBgColor(ListCellStyle::pageGrey());
    setSeparatorLineInset(storemetrics::byIdiom(16, 24));
}

double BSBookListTableCell::cellHeight() {
    return BookAtStoreListView::viewHeight();
}

void BSBookListTableCell::setShouldDrawArrow(bool draw) {
    // The cell keeps its own copy of the arrow state, so changing it directly on bookView() would
    // leave shouldDrawArrow() out of step.
    shouldDrawArrow_ = draw;
    bookView_->setShouldDrawArrow(draw);
}

const std::shared_ptr<BookModel>& BSBookListTableCell::book() const {
    return bookView_->book();
}

void BSBookListTableCell::setBook(const std::shared_ptr<BookModel>& book) {
    // The paper badge wins when both flags are set.
    if (isShowBookPaperTag_) {
        bookView_->cover()->setSmallSalesTag(QString::fromUtf8(BookCoverButton::kPaperTag));
    } else if (isShowBookZestReadTag_) {
        bookView_->cover()->setSmallSalesTag(QString::fromLatin1(BookCoverButton::kZestTag));
    } else {
        bookView_->cover()->setSmallSalesTag(QString());
    }
    bookView_->setBook(book);
}
