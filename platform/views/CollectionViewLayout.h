#pragma once
// Where a collection's elements go: the base of layouts. A layout prepares itself from the
// collection's data and size (prepareLayout), then answers the content size and the attributes
// of the elements in a rectangle or of one element. Subclasses override what they place;
// FlowLayout is the platform's grid and list layout.
//
// The collection view owns its layout (a QObject child) and asks it again after
// invalidateLayout(). Around animated batch updates it asks for the attributes an appearing
// element starts from and a disappearing one ends at; the defaults fade them in and out.

#include "platform/views/CollectionUpdate.h"
#include "platform/views/IndexPath.h"
#include "platform/views/LayoutAttributes.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class CollectionReusableView;
class CollectionView;

class CollectionViewLayout : public QObject {
    Q_OBJECT

public:
    using DecorationFactory = std::function<CollectionReusableView*()>;

    explicit CollectionViewLayout(QObject* parent = nullptr);
    ~CollectionViewLayout() override;

    // The collection using this layout, or nullptr.
    CollectionView* collectionView() const;

    // Computes what the answers below need. Called before the first question after an
    // invalidation; the base does nothing.
    virtual void prepareLayout();
    virtual QSizeF collectionViewContentSize() const;
    // Every element whose frame meets `rect` (content coordinates).
    virtual std::vector<LayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const;
    virtual std::optional<LayoutAttributes>
    layoutAttributesForItem(const IndexPath& indexPath) const;
    virtual std::optional<LayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind, const IndexPath& indexPath) const;
    virtual std::optional<LayoutAttributes>
    layoutAttributesForDecorationView(const QString& kind, const IndexPath& indexPath) const;

    // Asked on every change of the collection's bounds, scrolling included; true makes the
    // collection prepare the layout again. False by default.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;
    // Marks the layout for prepareLayout() and the collection for a new layout pass.
    void invalidateLayout();
    bool needsPrepare() const { return needsPrepare_; }

    // Where a scroll that would rest at `proposed` rests instead; `velocity` in points per
    // millisecond. The proposal by default.
    virtual QPointF targetContentOffsetForProposedContentOffset(const QPointF& proposed,
                                                                const QPointF& velocity) const;

    // Around an animated batch update: the plan of the batch, then the questions, then the end.
    virtual void prepareForCollectionViewUpdates(const CollectionUpdate::Plan& plan);
    virtual void finalizeCollectionViewUpdates();
    // Where an inserted item starts; nothing lets the collection fade it in at its place.
    virtual std::optional<LayoutAttributes>
    initialLayoutAttributesForAppearingItem(const IndexPath& indexPath) const;
    // Where a deleted item ends (its path before the batch); nothing fades it out in place.
    virtual std::optional<LayoutAttributes>
    finalLayoutAttributesForDisappearingItem(const IndexPath& indexPath) const;

    // Decoration views of `kind` are made by `factory` (the collection owns them).
    void registerDecorationView(const QString& kind, DecorationFactory factory);
    CollectionReusableView* makeDecorationView(const QString& kind) const;

Q_SIGNALS:
    // When the layout is given to a collection (or taken away: nullptr).
    void collectionViewChanged(platform::CollectionView* collectionView);

private:
    friend class CollectionView;
    void setCollectionView(CollectionView* collectionView);
    void prepareIfNeeded();

    QPointer<CollectionView> collectionView_;
    bool needsPrepare_ = true;
    std::map<QString, DecorationFactory> decorations_;
};

} // namespace platform
