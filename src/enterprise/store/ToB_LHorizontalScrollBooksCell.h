#pragma once
// A row of recommended covers that scrolls sideways, at most `maxDisplayCount` of them; the
// covers spread over the screen, closer together when more books wait off screen.

#include "src/store/BSBasicCell.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class BookModel;

class ToB_LHorizontalScrollBooksCell : public BSBasicCell,
                                       public platform::CollectionViewDataSource,
                                       public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    using Books = QList<std::shared_ptr<BookModel>>;
    using DidSelectItemAction = std::function<void(const std::shared_ptr<BookModel>&)>;

    static constexpr const char* kCoverShowInfo = "null";

    explicit ToB_LHorizontalScrollBooksCell(const QRectF& frame = QRectF());
    ~ToB_LHorizontalScrollBooksCell() override;

    // (w, the height of a cover item with the title line only).
    static QSizeF itemSizeInsize(const QSizeF& size);
    // Covers that fit across one screen: 5 on a tablet, 4 on the 1242-pixel phone, else 3.
    static int coversAcrossScreen();

    platform::CollectionView* collectionView() const { return collectionView_; }
    bool isMoreBooks() const { return isMoreBooks_; }
    qint64 maxDisplayCount() const { return maxDisplayCount_; }
    // 0 or less: no limit.
    void setMaxDisplayCount(qint64 count);
    const Books& books() const { return books_; }
    // An equal list (element by element) changes nothing.
    void setBooks(const Books& books);
    const DidSelectItemAction& didSelectItemAction() const { return didSelectItemAction_; }
    void setDidSelectItemAction(DidSelectItemAction action);

    void prepareForReuse() override;

    // CollectionViewDataSource
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    // FlowLayoutDelegate
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

private:
    QPointer<platform::CollectionView> collectionView_;
    bool isMoreBooks_ = false;
    qint64 maxDisplayCount_ = 0;
    Books books_;
    DidSelectItemAction didSelectItemAction_;
};
