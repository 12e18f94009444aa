#pragma once
// The store cell of one special collection row.

#include "src/store/BSBasicCell.h"
#include "src/store/BSSpecialCollectionView.h"

#include <QtCore/QPointer>

#include <memory>

class BSBookSet;

class BSSpecialCollectionCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSSpecialCollectionCell_identifier";

    explicit BSSpecialCollectionCell(const QRectF& frame = QRectF());
    ~BSSpecialCollectionCell() override;

    // The width given by the row height: 64, 92 on a tablet.
    static QSizeF itemSizeInsize(const QSizeF& size);

    BSSpecialCollectionView* scView() const { return scView_; }
    bool drawUnderLine() const { return drawUnderLine_; }
    void setDrawUnderLine(bool drawUnderLine);
    void updateViewWithBSBookSet(const std::shared_ptr<BSBookSet>& bookset);

private:
    QPointer<BSSpecialCollectionView> scView_;
    bool drawUnderLine_ = false;
};
