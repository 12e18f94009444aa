/*
 * Shows books as a sideways scrolling row of covers in a collection view that fills the cell, with
 * this object as both its data source and its delegate. Setting the books or the maximum count
 * stores the new state and then reloads, and the collection asks back for count, cells, sizes and
 * gaps from that state. A tap goes to a stored action, which is dropped when the cell is reused.
 * The owner therefore has to set the action again after each reuse.
 */
#include "src/enterprise/store/ToB_LHorizontalScrollBooksCell.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookCoverCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/StoreMetrics.h"
#include "src/util/QEBConstants.h"

#include "platform/views/FlowLayout.h"

ToB_LHorizontalScrollBooksCell::ToB_LHorizontalScrollBooksCell(const QRectF& frame)
    : BSBasicCell(frame) {
    auto* layout = new platform::FlowLayout();
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    auto* collection = new platform::CollectionView(contentView()->bounds(), layout);
    // There is no layout method here; the mask alone makes the collection follow the cell's later
    // size changes.
    collection->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    collection->setBackgroundColor(Qt::transparent);
    collection->setShowsHorizontalScrollIndicator(false);
    collection->setShowsVerticalScrollIndicator(false);
    // Registered under the same identifier that the cells are dequeued with below; the two must
    // match.
    collection->registerCellClass<BSBookCoverCell>(
        QString::fromLatin1(BSBookCoverCell::kReuseIdentifier));
    collection->setDataSource(this);
    collection->setDelegate(this);
    contentView()->addSubview(collection);
    collectionView_ = collection;
}

ToB_LHorizontalScrollBooksCell::~ToB_LHorizontalScrollBooksCell() {
    // The collection outlives this object's own members; it must not ask them any more.
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

QSizeF ToB_LHorizontalScrollBooksCell::itemSizeInsize(const QSizeF& size) {
    // Height, item size and cell content all use the same show info. Changing it in one place only
    // would give covers that do not fit the row.
    return QSizeF(
        size.width(),
        BSBookCoverCell::itemSizeInsizeWithShowInfo(QString::fromLatin1(kCoverShowInfo)).height());
}

int ToB_LHorizontalScrollBooksCell::coversAcrossScreen() {
    return BSBookSetTitleCell::coverCountInRow();
}

void ToB_LHorizontalScrollBooksCell::setMaxDisplayCount(qint64 count) {
    if (count == maxDisplayCount_) {
        return;
    }
    maxDisplayCount_ = count;
    collectionView_->reloadData();
}

void ToB_LHorizontalScrollBooksCell::setBooks(const Books& books) {
    if (books == books_) {
        return;
    }
    books_ = books;
    // Worked out before the reload, since the line spacing asked for afterwards depends on it. It
    // counts the whole list, not the part shown: with four covers across, six books count as more
    // and four do not.
    isMoreBooks_ = books_.size() > coversAcrossScreen();
    collectionView_->reloadData();
}

void ToB_LHorizontalScrollBooksCell::setDidSelectItemAction(DidSelectItemAction action) {
    didSelectItemAction_ = std::move(action);
}

void ToB_LHorizontalScrollBooksCell::prepareForReuse() {
    BSBasicCell::prepareForReuse();
    // Only the action is cleared. Books and maximum stay, so a reused cell given an equal list
    // returns early and does not reload.
    didSelectItemAction_ = nullptr;
}

int ToB_LHorizontalScrollBooksCell::numberOfItems(platform::CollectionView*, int) {
    const qint64 count = books_.size();
    // A maximum of 10 shows 10 of 25 books and all of 6; a maximum of 0 or below sets no limit.
    return int(maxDisplayCount_ > 0 && maxDisplayCount_ < count ? maxDisplayCount_ : count);
}

platform::CollectionViewCell*
ToB_LHorizontalScrollBooksCell::cellForItem(platform::CollectionView* collectionView,
                                            const platform::IndexPath& indexPath) {
    auto* cell = qobject_cast<BSBookCoverCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(BSBookCoverCell::kReuseIdentifier), indexPath));
    // A cell of another class gives null in the cast, and an index past the end leaves the cell
    // without a new book instead of reading outside the list.
    if (cell && indexPath.item() < books_.size()) {
        cell->setBook(books_.at(indexPath.item()), QString::fromLatin1(kCoverShowInfo));
    }
    return cell;
}

std::optional<QSizeF> ToB_LHorizontalScrollBooksCell::sizeForItem(platform::CollectionView*,
                                                                  platform::CollectionViewLayout*,
                                                                  const platform::IndexPath&) {
    return BSBookCoverCell::itemSizeInsizeWithShowInfo(QString::fromLatin1(kCoverShowInfo));
}

std::optional<platform::EdgeInsets>
ToB_LHorizontalScrollBooksCell::insetForSection(platform::CollectionView*,
                                                platform::CollectionViewLayout*, int) {
    // The inset is part of the scrolled content, so the first cover starts 16 or 24 from the edge
    // but can scroll right up to it.
    const double side = storemetrics::byIdiom(16, 24);
    return platform::EdgeInsets(0, side, 0, side);
}

std::optional<qreal>
ToB_LHorizontalScrollBooksCell::minimumLineSpacingForSection(platform::CollectionView*,
                                                             platform::CollectionViewLayout*, int) {
    // In a flow layout that scrolls sideways the lines are columns, so this is the gap between
    // neighbouring covers. It is halved when the books exceed one screen width: 20 becomes 10.
    const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
    return isMoreBooks_ ? spacing / 2 : spacing;
}

void ToB_LHorizontalScrollBooksCell::didSelectItem(platform::CollectionView*,
                                                   const platform::IndexPath& indexPath) {
    // Taps are ignored while no action is set, as after a reuse.
    if (didSelectItemAction_ && indexPath.item() < books_.size()) {
        // A copy: the block may set a new action while it runs.
        const DidSelectItemAction action = didSelectItemAction_;
        action(books_.at(indexPath.item()));
    }
}
