#pragma once
// A folder's cover: the covers of its first four books in two centred columns below a top
// offset. The view is the data source and delegate of its own small grid. Main thread.

#include "src/data/BookshelfDirItem.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class DirBookCoverThumbView : public platform::View,
                              public platform::CollectionViewDataSource,
                              public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    // The most covers a folder shows.
    static constexpr int kMaxThumbs = 4;

    explicit DirBookCoverThumbView(const QRectF& frame = QRectF());
    ~DirBookCoverThumbView() override;

    // Keeps a copy of `items` and shows their covers again.
    void resetBookItems(const BookshelfDirItem::Items& items);
    const BookshelfDirItem::Items& bookItems() const { return bookItems_; }
    platform::CollectionView* collectionView() const { return collectionView_; }

    // Spacing between the thumbnails, the grid's offset from the top and the room the two
    // columns leave at their sides together; larger on the standard phone screen.
    static double thumbSpacing();
    static double topOffset();
    static double edgeSpace();

    // ---- CollectionViewDataSource ----
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;

    // ---- FlowLayoutDelegate ----
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;

private:
    QSizeF thumbSize() const;

    BookshelfDirItem::Items bookItems_;
    QPointer<platform::CollectionView> collectionView_;
};
