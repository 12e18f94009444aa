#pragma once
// One row of a special collection: the collection's picture, name and note, with an arrow,
// and a separator along the bottom under the text column unless it is the section's last row.

#include "src/ui/AvatarListView.h"

#include <QtCore/QLineF>

#include <memory>

class BSBookSet;

class BSSpecialCollectionView : public AvatarListView {
    Q_OBJECT

public:
    explicit BSSpecialCollectionView(const QRectF& frame = QRectF());

    // The name and note of the set's list header, and its picture.
    void updateViewWithBSBookSet(const std::shared_ptr<BSBookSet>& bookset);

    bool drawUnderLine() const { return drawUnderLine_; }
    void setDrawUnderLine(bool drawUnderLine);
    // How far the separator stops short of the right edge.
    double underLineTailInset() const { return underLineTailInset_; }
    void setUnderLineTailInset(double inset);
    // The separator drawn now: from under the text column to the tail inset, along the bottom
    // edge; a null line when none is drawn.
    QLineF underLine() const;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    bool drawUnderLine_ = false;
    double underLineTailInset_ = 0;
};
