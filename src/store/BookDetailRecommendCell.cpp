/*
 * Builds the row's heading strip and cover collection once, then serves the collection as both its
 * data source and its delegate. updateBookModels() keeps the full list in allBooks_, and
 * reloadCollectionView() cuts one set out of it into showItems_, the only list the collection's
 * callbacks read. currentPage_ links the two: it holds the set to show next, so a new list must
 * put it back to 0 before the reload. A press of the button runs the same reload and also logs an
 * event.
 */
#include "src/store/BookDetailRecommendCell.h"
#include "src/store/StoreMetrics.h"

#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBookCoverCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/ViewController.h"

namespace {

constexpr double kTitleWidth = 200;
constexpr double kButtonWidth = 120;
constexpr double kArrowSide = 14;
constexpr double kArrowGap = 4;

// One margin serves the title's left edge, the button's right inset and both ends of the covers,
// so that they line up.
double margin() {
    return storemetrics::byIdiom(16, 24);
}

} // namespace

BookDetailRecommendCell::BookDetailRecommendCell(double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    const double m = margin();
    // The row starts at the table's width, so that its parts stay where they are put.
    setFrame(QRectF(0, 0, width, cellHeight()));
    // Laying out now gives the content view its size before the parts go in; a later resize would
    // stretch or shift them through their autoresizing masks.
    layoutIfNeeded();
    auto* strip = new platform::View(QRectF(0, 0, width, kStripHeight));
    strip->setBackgroundColor(Qt::transparent);
    strip->setAutoresizingMask(platform::View::FlexibleWidth);
    contentView()->addSubview(strip);

    auto* title = new platform::Label(QRectF(m, 0, kTitleWidth, kStripHeight));
    title->setFont(platform::systemFont(14));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setText(QString::fromUtf8(kTitle));
    strip->addSubview(title);
    titleLabel_ = title;

    auto* button =
        new platform::Button(platform::Button::Type::System,
                             QRectF(width - kButtonWidth, 0, kButtonWidth, kStripHeight));
    button->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Right);
    // The insets at top and bottom leave 48 - 16 - 16 = 16 points of height for the content, and
    // the right one keeps it off the row's edge by the margin.
    button->setContentEdgeInsets(platform::EdgeInsets(16, 0, 16, m));
    button->setTitle(QString::fromUtf8(kChangeTitle));
    button->titleLabel()->setFont(platform::systemFont(13));
    button->setImage(platform::Image::named(QString::fromLatin1(kRefreshImageName)));
    // The arrow stands after the title at the right end, the title a small gap before it
    // (this button lays out the image first and the title after it, so the insets move them).
    const double titleWidth = button->titleLabel()->sizeThatFits(QSizeF()).width();
    // With the content aligned right, the title's right inset of 14 + 4 = 18 leaves room for the
    // arrow and the gap. The arrow's negative inset pushes it right by the title's width: for a
    // title 40 wide it moves 40, from before the title to the right end. The width is measured
    // after text and font are set, as it depends on both.
    button->setTitleEdgeInsets(platform::EdgeInsets(1, 0, 0, kArrowSide + kArrowGap));
    button->setImageEdgeInsets(platform::EdgeInsets(0, 0, 0, -titleWidth));
    button->setAutoresizingMask(platform::View::FlexibleLeftMargin);
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(button, [](platform::Button* tinted) {
        tinted->setTintColor(QEBConstants::themeMainColor());
    });
    button->addTarget(this, &BookDetailRecommendCell::OnTabChange,
                      platform::Control::TouchUpInside);
    strip->addSubview(button);
    changeBtn_ = button;

    // cellHeight() makes the same call, so a collection of this height placed below the strip ends
    // exactly at the bottom of the row.
    const QSizeF item = BSBookCoverCell::itemSizeInsize(QSizeF());
    auto* layout = new platform::FlowLayout();
    layout->setItemSize(item);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset(platform::EdgeInsets(0, m, 0, m));
    layout->setHeaderReferenceSize(QSizeF(width, 0));
    auto* collection =
        new platform::CollectionView(QRectF(0, kStripHeight, width, item.height()), layout);
    // The width is not flexible: when the row's width changes, the collection keeps its own and
    // the difference is shared between its two sides, while the heading strip stretches.
    collection->setAutoresizingMask(platform::View::FlexibleLeftMargin |
                                    platform::View::FlexibleRightMargin |
                                    platform::View::FlexibleHeight);
    collection->setBackgroundColor(Qt::transparent);
    collection->registerCellClass<BSBookCoverCell>(
        QString::fromLatin1(BSBookCoverCell::kReuseIdentifier));
    // Until updateBookModels() is called showItems_ is empty, so the collection gets a count of 0
    // and asks for no cover.
    collection->setDataSource(this);
    collection->setDelegate(this);
    collection->setAllowsSelection(true);
    collection->setAllowsMultipleSelection(false);
    contentView()->addSubview(collection);
    collectionView_ = collection;

    setDrawHeadLine(true);
    setSeparatorLineInset(0);
    setSeparatorLineTailInset(0);
    setSelectionStyle(SelectionStyle::None);
}

// Static and independent of the list, so the height can be asked before a cell exists; the
// constructor uses it for its own frame.
double BookDetailRecommendCell::cellHeight() {
    return BSBookCoverCell::itemSizeInsize(QSizeF()).height() + kStripHeight;
}

// The || binds tighter than the ?:, so either condition alone gives 4.
int BookDetailRecommendCell::setSize() {
    const bool largePhone =
        platform::DeviceProfile::current().nativePixelSize() == QSize(1242, 2208);
    return largePhone || ListCellStyle::isPad() ? 4 : 3;
}

void BookDetailRecommendCell::updateBookModels(const Books& books) {
    // The lists compare by pointer: the same book objects in the same order leave the reader's
    // current set in place, while new objects for the same books start again at the first set. An
    // empty list is let through even when the held one is empty too, so that the button still gets
    // hidden.
    if (books == allBooks_ && !allBooks_.isEmpty()) {
        return;
    }
    allBooks_ = books;
    changeBtn_->setHidden(books.size() < kChangeButtonMinimum);
    currentPage_ = 0;
    reloadCollectionView();
}

void BookDetailRecommendCell::reloadCollectionView() {
    const qint64 size = setSize();
    // Rounds up, so that a last, shorter set counts. Seven books in sets of 3 give (7 + 2) / 3 = 3
    // sets: books 0 to 2, 3 to 5, then 6 alone. The next call finds page 3 and wraps to 0. An
    // empty list gives 0 sets, and mid() then returns an empty set.
    const qint64 sets = (allBooks_.size() + size - 1) / size;
    if (currentPage_ >= sets) {
        currentPage_ = 0;
    }
    // The set has to be in place before reloadData(), because the count and the covers are read
    // from it.
    showItems_ = allBooks_.mid(currentPage_ * size, size);
    collectionView_->reloadData();
    ++currentPage_;
}

void BookDetailRecommendCell::OnTabChange() {
    // The event is logged here and not in the reload, so that showing a new list does not count as
    // a press.
    reloadCollectionView();
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kChangeEvent),
                                                      QString::fromUtf8(kChangeEventLabel));
}

int BookDetailRecommendCell::numberOfItems(platform::CollectionView*, int) {
    return int(showItems_.size());
}

platform::CollectionViewCell*
BookDetailRecommendCell::cellForItem(platform::CollectionView* collectionView,
                                     const platform::IndexPath& indexPath) {
    auto* cell = static_cast<BSBookCoverCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(BSBookCoverCell::kReuseIdentifier), indexPath));
    // An index past the set leaves the dequeued cell as it is instead of reading beyond the list.
    if (indexPath.item() < showItems_.size()) {
        cell->setBook(showItems_[indexPath.item()]);
    }
    return cell;
}

void BookDetailRecommendCell::didSelectItem(platform::CollectionView*,
                                            const platform::IndexPath& indexPath) {
    // The hosting page is held by a QPointer, which turns null when the page is destroyed; a tap
    // then does nothing, as it does on a page without a navigation controller.
    if (indexPath.item() >= showItems_.size() || !cellDelegate_ ||
        !cellDelegate_->navigationController()) {
        return;
    }
    auto page = ScreenFactory::shared().makeBookSlideVC2(showItems_[indexPath.item()]->bookID());
    // release() gives up this method's ownership of the new page as it is pushed.
    cellDelegate_->navigationController()->pushViewController(page.release(), true);
}
