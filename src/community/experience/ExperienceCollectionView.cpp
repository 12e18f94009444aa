/*
 * Shows the categories as a grid of legend cells, acting as data source and layout delegate of its
 * own collection view. updateViewWithColors stores the colours and categories and reloads; the
 * count and the cells are then read from those two lists, matched by index. The static measures
 * viewHeight() and sideMargin() need no instance, so a caller can use them before building the
 * view. The section insets use the same side margin.
 */
#include "src/community/experience/ExperienceCollectionView.h"

#include "src/community/experience/ExperienceCollectionCell.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/FlowLayout.h"

// With cells 52 high and gaps of 16 this is 3 × 52 + 2 × 16 = 188.
qreal ExperienceCollectionView::viewHeight() {
    return 3 * ExperienceCollectionCell::itemSize().height() + 2 * kLineSpacing;
}

// The two exact pixel sizes are tested first because the device kind alone would give both phones
// 16.
qreal ExperienceCollectionView::sideMargin() {
    const platform::DeviceProfile profile = platform::DeviceProfile::current();
    const QSize pixels = profile.nativePixelSize();
    if (pixels == QSize(750, 1334)) {
        return 32;
    }
    if (pixels == QSize(1242, 2208)) {
        return 48;
    }
    return profile.isPad() ? 48 : 16;
}

ExperienceCollectionView::ExperienceCollectionView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);
    auto* layout = new platform::FlowLayout();
    layout->setItemSize(ExperienceCollectionCell::itemSize());
    // Zero is only the minimum gap between cells in a row. In a view 375 wide with margins of 32,
    // 311 is left, which holds three cells of 96 with 23 to spare.
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(kLineSpacing);
    auto* collection = new platform::CollectionView(bounds(), layout);
    collection->setAllowsSelection(true);
    collection->setAllowsMultipleSelection(false);
    collection->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleHeight);
    // The cell places its parts from the width it is built with, so it must be given the real item
    // size here and not an empty frame.
    collection->registerClass(QString::fromLatin1(ExperienceCollectionCell::kReuseIdentifier), [] {
        return new ExperienceCollectionCell(
            QRectF(QPointF(), ExperienceCollectionCell::itemSize()));
    });
    collection->setBackgroundColor(Qt::transparent);
    // The collection gets plain pointers to this view; the destructor takes them back.
    collection->setDataSource(this);
    collection->setDelegate(this);
    addSubview(collection);
    collectionView_ = collection;
}

// The collection may still exist while this view is being destroyed, and must not call into it
// then. The QPointer is null if the collection is already gone.
ExperienceCollectionView::~ExperienceCollectionView() {
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

void ExperienceCollectionView::updateViewWithColors(const QList<QColor>& colors,
                                                    const QList<ReadCategory>& categorys) {
    // Stored before the reload, as the callbacks answer from these members.
    chartColors_ = colors;
    categorys_ = categorys;
    collectionView_->reloadData();
}

int ExperienceCollectionView::numberOfItems(platform::CollectionView*, int) {
    return static_cast<int>(categorys_.size());
}

// The cast gives null if the dequeued cell is of another type, and that null is returned. An index
// past the list leaves the cell's contents untouched, and a category without a colour of its own
// gets an invalid QColor.
platform::CollectionViewCell*
ExperienceCollectionView::cellForItem(platform::CollectionView* collectionView,
                                      const platform::IndexPath& indexPath) {
    auto* cell = qobject_cast<ExperienceCollectionCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(ExperienceCollectionCell::kReuseIdentifier), indexPath));
    const qsizetype item = indexPath.item();
    if (cell && item < categorys_.size()) {
        const ReadCategory& category = categorys_[item];
        // The page folds the list to as many entries as there are colours.
        cell->updateViewWithTitle(category.name, category.count,
                                  item < chartColors_.size() ? chartColors_[item] : QColor());
    }
    return cell;
}

std::optional<platform::EdgeInsets>
ExperienceCollectionView::insetForSection(platform::CollectionView*,
                                          platform::CollectionViewLayout*, int) {
    const qreal m = sideMargin();
    return platform::EdgeInsets(0, m, 0, m);
}

// A height of 0 leaves no room for a header, so the rows start at the top and viewHeight() needs
// to count only cells and gaps.
std::optional<QSizeF>
ExperienceCollectionView::referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout*, int) {
    return QSizeF(collectionView->bounds().width(), 0);
}

std::optional<QSizeF>
ExperienceCollectionView::referenceSizeForFooter(platform::CollectionView*,
                                                 platform::CollectionViewLayout*, int) {
    return QSizeF(0, 0);
}
