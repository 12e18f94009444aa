#pragma once
// The platform's flow layout: items in lines across the scroll direction (rows when scrolling
// vertically, columns when scrolling horizontally), each line filled as far as the items fit,
// with a header before and a footer after every section. Item size, spacings, section insets
// and header and footer sizes are properties, or per item and section from the collection's
// delegate when it is a FlowLayoutDelegate.
//
// Placement follows the platform: a full line spreads its spare room evenly between its items
// (first item at the leading inset, last at the trailing one); the last line of a section uses
// the spacing of the line before it, so a grid stays in columns, or the minimum spacing when it
// is the section's only line; an item alone in a full line (the next one did not fit beside it)
// stands in its middle; an item lower than its line sits on the line's middle. Subclasses may
// override the attribute questions and call these versions for the flow's own answers.

#include "platform/core/EdgeInsets.h"
#include "platform/views/CollectionViewLayout.h"

#include <QtCore/QSizeF>

#include <vector>

namespace platform {

class FlowLayoutDelegate;

class FlowLayout : public CollectionViewLayout {
    Q_OBJECT

public:
    enum class ScrollDirection { Vertical = 0, Horizontal = 1 };

    static constexpr const char* kElementKindSectionHeader = "UICollectionElementKindSectionHeader";
    static constexpr const char* kElementKindSectionFooter = "UICollectionElementKindSectionFooter";

    explicit FlowLayout(QObject* parent = nullptr);
    ~FlowLayout() override;

    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(const QSizeF& size);
    qreal minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(qreal spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);
    // Only the height counts when scrolling vertically, only the width horizontally.
    QSizeF headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(const QSizeF& size);
    QSizeF footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(const QSizeF& size);
    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection direction);

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override;
    std::vector<LayoutAttributes>
    layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes>
    layoutAttributesForItem(const IndexPath& indexPath) const override;
    std::optional<LayoutAttributes>
    layoutAttributesForSupplementaryView(const QString& kind,
                                         const IndexPath& indexPath) const override;
    // When the collection's size across the scroll direction changes.
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override;

    // The frame of a whole section (header, items and footer), for subclasses that decorate
    // sections; empty for an unknown section.
    QRectF sectionFrame(int section) const;

private:
    struct Line {
        int first = 0;
        int count = 0;
        qreal start = 0; // along the scroll direction
        qreal extent = 0;
    };
    struct Section {
        QRectF frame;
        QRectF header;
        QRectF footer;
        std::vector<LayoutAttributes> items;
        std::vector<Line> lines;
    };

    FlowLayoutDelegate* flowDelegate() const;

    QSizeF itemSize_{50, 50};
    qreal lineSpacing_ = 10;
    qreal interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    QSizeF headerSize_;
    QSizeF footerSize_;
    ScrollDirection direction_ = ScrollDirection::Vertical;

    std::vector<Section> sections_;
    QSizeF contentSize_;
    QSizeF preparedSize_;
};

} // namespace platform
