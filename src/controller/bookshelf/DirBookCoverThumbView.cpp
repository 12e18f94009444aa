/*
 * Shows the covers of a folder's first books in a small grid that this view feeds itself.
 * resetBookItems stores the items and reloads the collection, which then asks back for the count,
 * the sizes, the side insets and the cells; those answers come from the stored items and the
 * view's current frame. Spacing, top offset and edge space all hang on one screen test, so they
 * switch together and the columns stay centred.
 */
#include "src/controller/bookshelf/DirBookCoverThumbView.h"

#include "src/controller/bookshelf/BookShelfCellLook.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/CoverThumbGridCell.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"

#include <QtCore/QUrl>

#include <algorithm>

namespace {

// Compares the exact native pixel size, so a screen of any other size, even a larger one, gets the
// smaller metrics.
bool isStandardPhoneScreen() {
    return platform::DeviceProfile::current().nativePixelSize() == QSize(750, 1334);
}

// The cover address of a folder's book: the store cover, else the document's.
QString coverTextOfBook(const BookModel& book) {
    if (!book.coverURL().isEmpty()) {
        return book.coverURL();
    }
    return book.doc() ? book.doc()->coverURL().toString() : QString();
}

} // namespace

DirBookCoverThumbView::DirBookCoverThumbView(const QRectF& frame)
    : platform::View(frame) {
    const double top = topOffset();
    auto* layout = new platform::FlowLayout();
    layout->setMinimumInteritemSpacing(thumbSpacing());
    layout->setMinimumLineSpacing(thumbSpacing());
    // The grid gives up at the bottom what it is moved down at the top. With the default empty
    // frame the height would be 0 - 14 = -14, hence the floor at zero.
    auto* collection = new platform::CollectionView(
        QRectF(0, top, frame.width(), std::max(0.0, frame.height() - top)), layout);
    collection->setAutoresizingMask(platform::View::FlexibleHeight |
                                    platform::View::FlexibleLeftMargin |
                                    platform::View::FlexibleRightMargin);
    collection->setBackgroundColor(Qt::transparent);
    collection->registerCellClass<CoverThumbGridCell>(CoverThumbGridCell::cellIdentifier());
    collection->setDataSource(this);
    collection->setDelegate(this);
    addSubview(collection);
    collectionView_ = collection;
}

DirBookCoverThumbView::~DirBookCoverThumbView() {
    // The pointer is null once the grid is gone. A grid that is still there was given plain
    // pointers to this view, which must not outlast it.
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

double DirBookCoverThumbView::thumbSpacing() {
    return isStandardPhoneScreen() ? 8 : 6;
}

double DirBookCoverThumbView::topOffset() {
    return isStandardPhoneScreen() ? 16 : 14;
}

double DirBookCoverThumbView::edgeSpace() {
    return isStandardPhoneScreen() ? 24 : 18;
}

void DirBookCoverThumbView::resetBookItems(const BookshelfDirItem::Items& items) {
    bookItems_ = items;
    collectionView_->reloadData();
}

int DirBookCoverThumbView::numberOfItems(platform::CollectionView* /*collectionView*/,
                                         int /*section*/) {
    // Six books give 4 cells, two give 2 and an empty folder gives none.
    return std::min(int(bookItems_.size()), kMaxThumbs);
}

platform::CollectionViewCell*
DirBookCoverThumbView::cellForItem(platform::CollectionView* collectionView,
                                   const platform::IndexPath& indexPath) {
    // The cast holds because CoverThumbGridCell is the only class registered under this
    // identifier.
    auto* cell = static_cast<CoverThumbGridCell*>(
        collectionView->dequeueReusableCell(CoverThumbGridCell::cellIdentifier(), indexPath));
    // The cover takes the thumbnail's size now, so a generated cover is drawn at it.
    cell->setBounds(QRectF(QPointF(0, 0), thumbSize()));
    BookShelfCoverImgView* cover = cell->coverView();
    cover->setHidden(false);
    const std::shared_ptr<BookshelfItem>& item = bookItems_.at(indexPath.item());
    // A null item and an item without a book both end in a generated cover with an empty title.
    const std::shared_ptr<BookModel> book = item ? item->book() : nullptr;
    const QString coverText = book ? coverTextOfBook(*book) : QString();
    if (coverText.isEmpty()) {
        cover->setCustomImage(BookShelfCellLook::generatedCover(book ? book->title() : QString(),
                                                                cover->frame().size()));
    } else {
        cover->setImgURL(QUrl(coverText));
    }
    return cell;
}

// Two rows and two columns. On the standard phone screen a 120 by 120 view gives (120 - 24) / 2 =
// 48 wide and (120 - 8 - 24) / 2 = 44 high; the two rows with their gap take 96, which with the
// top offset of 16 leaves 8 below.
QSizeF DirBookCoverThumbView::thumbSize() const {
    const QSizeF own = frame().size();
    return {(own.width() - edgeSpace()) / 2, (own.height() - thumbSpacing() - edgeSpace()) / 2};
}

std::optional<QSizeF>
DirBookCoverThumbView::sizeForItem(platform::CollectionView* /*collectionView*/,
                                   platform::CollectionViewLayout* /*layout*/,
                                   const platform::IndexPath& /*indexPath*/) {
    return thumbSize();
}

std::optional<platform::EdgeInsets>
DirBookCoverThumbView::insetForSection(platform::CollectionView* collectionView,
                                       platform::CollectionViewLayout* layout, int /*section*/) {
    auto* flow = dynamic_cast<platform::FlowLayout*>(layout);
    if (!flow) {
        return platform::EdgeInsets();
    }
    // Halves what the two columns and their gap leave over: a width of 120 with thumbnails of 48
    // and a gap of 8 gives (120 - 96 - 8) / 2 = 8 on each side.
    const double side = (collectionView->bounds().width() - 2 * thumbSize().width() -
                         flow->minimumInteritemSpacing()) /
                        2;
    return platform::EdgeInsets(0, side, 0, side);
}
