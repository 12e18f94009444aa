#pragma once
// The special-price strip of the store home page: a horizontally scrolling row of covers with
// both prices. A set with more books than one grid row shows opens its whole list whichever
// cover is tapped; a shorter one opens the tapped book's detail in special-price mode.

#include "src/store/BSBasicCell.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class BSBasicModule;
class BookModel;

namespace platform {
class ViewController;
} // namespace platform

class BSScrollBookCoverCell : public BSBasicCell,
                              public platform::CollectionViewDataSource,
                              public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSScrollBookCoverCell_identifier";
    static constexpr const char* kCoverReuseIdentifier = "BSBookCoverWithPricesCell_identifier";

    explicit BSScrollBookCoverCell(const QRectF& frame = QRectF());
    ~BSScrollBookCoverCell() override;

    // The width given by the height of a cover with both prices.
    static QSizeF itemSizeInsize(const QSizeF& size);

    // Shows the books of the module's set, unless it is the module shown already.
    void setModule(const std::shared_ptr<BSBasicModule>& module);
    const std::shared_ptr<BSBasicModule>& module() const { return module_; }
    // Reloads the strip when the books differ, element by element, from those shown.
    void setBooks(const QList<std::shared_ptr<BookModel>>& books);
    const QList<std::shared_ptr<BookModel>>& books() const { return books_; }
    // The set has more books than one row of a grid shows.
    bool isMoreBooks() const { return isMoreBooks_; }
    platform::CollectionView* collectionView() const { return collectionView_; }

    // The page a tap on the cover at `index` opens: the set's more-books list or the book's
    // detail; null when there is nothing to open.
    std::unique_ptr<platform::ViewController> pageForItem(qint64 index) const;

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
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView* collectionView,
                                                           platform::CollectionViewLayout* layout,
                                                           int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

private:
    double coverSpacing() const;
    static void showPage(std::unique_ptr<platform::ViewController> page);

    bool isMoreBooks_ = false;
    QPointer<platform::CollectionView> collectionView_;
    QList<std::shared_ptr<BookModel>> books_;
    std::shared_ptr<BSBasicModule> module_;
};
