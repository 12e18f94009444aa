#pragma once
// Image tags in rows of four (phone) or eight (tablet) sharing the cell's height equally. The
// rows are rebuilt only for a different list; the tap block is handed to every row each time
// and cleared on reuse.

#include "src/enterprise/store/QEBImageTagHorizontalListView.h"
#include "src/store/BSBasicCell.h"

#include <QtCore/QList>

class QEBImageTagGridCell : public BSBasicCell {
    Q_OBJECT

public:
    using Items = QEBImageTagHorizontalListView::Items;
    using DidSelectItemAction = QEBImageTagHorizontalListView::DidSelectItemAction;

    explicit QEBImageTagGridCell(const QRectF& frame = QRectF());
    ~QEBImageTagGridCell() override;

    // Tags a row: 4 on a phone, 8 on a tablet.
    static int tagsPerRow();

    const Items& items() const { return items_; }
    void setItems(const Items& items, DidSelectItemAction action);
    const QList<QEBImageTagHorizontalListView*>& tagListViews() const { return tagListViews_; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    void setupTagListViews();

    QList<QEBImageTagHorizontalListView*> tagListViews_;
    Items items_;
};
