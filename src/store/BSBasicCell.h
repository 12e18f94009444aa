#pragma once
// The base of every store page cell. A page sizes its sections before any cell exists by asking
// the cell class of each item: the item size (from the collection's size, or from a book set's
// display hint for the covers of a grid), and, of the section's first item, the section insets
// and the spacing between items. The base answers zero for all four; each cell class hides
// these statics with its own, and BSCellClassTable reaches them by the class's name.

#include "platform/core/EdgeInsets.h"
#include "platform/views/CollectionViewCell.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

class BSBasicCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    explicit BSBasicCell(const QRectF& frame = QRectF());
    ~BSBasicCell() override;

    // The item size in a collection of the given bounds size.
    static QSizeF itemSizeInsize(const QSizeF& size);
    // The item size for a book set's display hint.
    static QSizeF itemSizeInsizeWithShowInfo(const QString& showInfo);
    // The section's insets (top, left, bottom, right).
    static platform::EdgeInsets edgeInsets();
    // The spacing between the section's items.
    static double minimumInteritemSpacing();
};
