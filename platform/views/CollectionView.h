#pragma once
// A scrolling view of items in sections placed by a layout (a FlowLayout grid or list, or any
// CollectionViewLayout subclass). Only the elements in view have views: cells and
// supplementary views that scroll away are kept per reuse identifier and handed out again.
// Items are selected by tapping (one, or many in the order they were picked). Insertions,
// deletions, reloads and moves of items and sections animate together in batches, checked
// against the data source; a batch that does not add up is an error value and the collection
// reloads instead.
//
// The collection owns its layout and every cell and view handed to it. The data source and the
// delegate are not owned (QObject ones are forgotten when destroyed). All on the main thread;
// delegate calls come synchronously with the touch or call that causes them; batch completions
// come on a later turn of the clock.

#include "platform/views/CollectionUpdate.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/CollectionViewDelegate.h"
#include "platform/views/CollectionViewLayout.h"
#include "platform/views/IndexPath.h"
#include "platform/views/LayoutAttributes.h"
#include "platform/views/ScrollView.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace platform {

class CollectionView : public ScrollView {
    Q_OBJECT

public:
    // Where scrollToItem() puts the item (combine one vertical and one horizontal position).
    enum ScrollPosition : unsigned {
        ScrollPositionNone = 0,
        ScrollPositionTop = 1u << 0,
        ScrollPositionCenteredVertically = 1u << 1,
        ScrollPositionBottom = 1u << 2,
        ScrollPositionLeft = 1u << 3,
        ScrollPositionCenteredHorizontally = 1u << 4,
        ScrollPositionRight = 1u << 5,
    };
    using Error = CollectionUpdate::Error;
    using CellFactory = std::function<CollectionViewCell*()>;
    using SupplementaryFactory = std::function<CollectionReusableView*()>;

    static constexpr double kUpdateAnimationSeconds = 0.3;

    // Takes the layout.
    CollectionView(const QRectF& frame, CollectionViewLayout* layout);
    ~CollectionView() override;

    CollectionViewLayout* collectionViewLayout() const { return layout_; }
    // Takes the new layout and deletes the old one; the elements move to their new places (in
    // an animation of kUpdateAnimationSeconds when asked).
    void setCollectionViewLayout(CollectionViewLayout* layout, bool animated);

    CollectionViewDataSource* dataSource() const;
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const;
    // Also the scroll view's delegate.
    void setDelegate(CollectionViewDelegate* delegate);

    // ---- Reuse ----
    void registerClass(const QString& reuseIdentifier, CellFactory factory);
    // Cells of type T, made as T(QRectF()).
    template <class T>
    void registerCellClass(const QString& reuseIdentifier) {
        registerClass(reuseIdentifier, [] { return new T(QRectF()); });
    }
    void registerSupplementaryClass(const QString& kind, const QString& reuseIdentifier,
                                    SupplementaryFactory factory);
    // A kept cell, else a new one from the registered factory; nullptr when none is registered.
    CollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier,
                                            const IndexPath& indexPath);
    CollectionReusableView* dequeueReusableSupplementaryView(const QString& kind,
                                                             const QString& reuseIdentifier,
                                                             const IndexPath& indexPath);
    // Cells waiting for reuse (for tests and benchmarks).
    int reusableCellCount() const;

    // ---- Data ----
    void reloadData();
    int numberOfSections() const;
    int numberOfItems(int section) const;

    // ---- Updates ----
    // `updates` records changes (insertItems, deleteItems, ...); they animate together, then
    // `completion` gets true (false when the batch was refused). Deletions and reloads name
    // items before the batch, insertions items after it. Nested batches join the outer one.
    std::optional<Error> performBatchUpdates(const std::function<void()>& updates,
                                             std::function<void(bool)> completion = {});
    // Outside performBatchUpdates each is a batch of its own and answers its error.
    std::optional<Error> insertItems(const std::vector<IndexPath>& indexPaths);
    std::optional<Error> deleteItems(const std::vector<IndexPath>& indexPaths);
    std::optional<Error> reloadItems(const std::vector<IndexPath>& indexPaths);
    std::optional<Error> moveItem(const IndexPath& indexPath, const IndexPath& newIndexPath);
    std::optional<Error> insertSections(const std::vector<int>& sections);
    std::optional<Error> deleteSections(const std::vector<int>& sections);
    std::optional<Error> reloadSections(const std::vector<int>& sections);
    std::optional<Error> moveSection(int section, int newSection);
    bool isAnimatingUpdates() const { return runningAnimations_ > 0; }

    // ---- Lookup (content coordinates) ----
    IndexPath indexPathForItemAtPoint(const QPointF& point) const;
    IndexPath indexPathForCell(const CollectionViewCell* cell) const;
    CollectionViewCell* cellForItem(const IndexPath& indexPath) const;
    // In index path order.
    std::vector<CollectionViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    CollectionReusableView* supplementaryView(const QString& kind,
                                              const IndexPath& indexPath) const;
    std::vector<CollectionReusableView*> visibleSupplementaryViews(const QString& kind) const;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const;
    std::optional<LayoutAttributes>
    layoutAttributesForSupplementaryElement(const QString& kind, const IndexPath& indexPath) const;

    void scrollToItem(const IndexPath& indexPath, unsigned position, bool animated);

    // ---- Selection ----
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);
    // In the order they were selected.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return selected_; }
    // Without asking the delegate, as the platform does for calls from code.
    void selectItem(const IndexPath& indexPath, bool animated, unsigned position);
    void deselectItem(const IndexPath& indexPath, bool animated);

    // Lays out the elements in view now (the collection does it before answering lookups).
    void layoutElements();

    // ---- Prefetching ----
    // When enabled, once the content has moved, the cells and supplementary views up to a
    // screen ahead in the way it last moved are made in idle turns of the event loop, a few a
    // turn: asked of the data source and laid out at their size, hidden until the scroll brings
    // them into view, when they show as if made then (the delegate hears of their display only
    // then). A reload, a batch
    // of updates or a new layout lets them go. Off by default.
    bool isPrefetchingEnabled() const { return prefetching_; }
    void setPrefetchingEnabled(bool enabled);
    // Cells made ahead and not yet shown (for tests and benchmarks).
    int preparedCellCount() const;

    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    void layoutSubviews() override;
    void contentOffsetDidChange() override;
    QPointF adjustedTargetContentOffset(const QPointF& proposed, const QPointF& velocity) override;

private:
    friend class CollectionViewLayout;
    // One element: its category, kind and index path.
    using Key = std::tuple<int, QString, IndexPath>;
    static Key keyOf(const LayoutAttributes& attributes);

    CollectionViewDataSource* source() const;
    CollectionViewDelegate& del() const;
    void layoutDidInvalidate();
    void reloadCounts();
    void prepareLayoutIfNeeded();
    CollectionReusableView* makeView(const LayoutAttributes& attributes);
    // The element's view from the data source (or the decoration pool), a subview of the
    // collection, not yet shown.
    CollectionReusableView* obtainView(const LayoutAttributes& attributes);
    CollectionReusableView* showView(CollectionReusableView* view,
                                     const LayoutAttributes& attributes);
    void keepForReuse(const QString& kind, CollectionReusableView* view);
    void schedulePreparation();
    void prepareCellsAhead();
    void dropPreparedCells();
    void applyAttributes(CollectionReusableView* view, const LayoutAttributes& attributes);
    void enqueue(const Key& key, CollectionReusableView* view);
    std::optional<Error> record(const std::function<void(CollectionUpdate&)>& change);
    std::optional<Error> applyUpdate(const CollectionUpdate& update,
                                     std::vector<std::function<void(bool)>> completions);
    std::optional<LayoutAttributes> attributesFor(const Key& key) const;
    CollectionViewCell* cellForTouch(const Touch* touch) const;
    void selectFromTouch(const IndexPath& path);
    void unhighlightPressed();

    QPointer<CollectionViewLayout> layout_;
    WeakDelegate<CollectionViewDataSource> dataSource_;
    WeakDelegate<CollectionViewDelegate> delegate_;

    std::map<QString, CellFactory> cellFactories_;
    std::map<std::pair<QString, QString>, SupplementaryFactory> supplementaryFactories_;
    // Kept views by (kind, identifier); cells have an empty kind.
    std::map<std::pair<QString, QString>, std::vector<QPointer<CollectionReusableView>>> reusable_;

    bool needsReload_ = true;
    bool laying_ = false;
    std::vector<int> counts_;
    std::map<Key, QPointer<CollectionReusableView>> visible_;
    // Cells made ahead of the scroll, hidden.
    std::map<Key, QPointer<CollectionReusableView>> prepared_;
    bool prefetching_ = false;
    bool preparationScheduled_ = false;
    QPointF lastOffset_;
    // The way the content last moved: one of the four unit steps, or none before it moved.
    QPointF scrollDirection_;
    int runningAnimations_ = 0;

    int batchDepth_ = 0;
    CollectionUpdate pendingUpdate_;
    std::vector<std::function<void(bool)>> pendingCompletions_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::vector<IndexPath> selected_;
    IndexPath pressedItem_;
    QPointer<CollectionViewCell> pressedCell_;
    // Animation completions hold this weakly: gone once the collection's own part is
    // destroyed, before its subviews (and their animations) go.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace platform
