#pragma once
// The store book row as lists draw it: the book row with an arrow at the right and an
// optional top separator; in a two-column list the right column's separators stop short of
// the outer edge and a divider parts the columns.

#include "src/store/BookAtStoreListView.h"

#include "platform/views/ImageView.h"

class BSBookListCellView : public BookAtStoreListView {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";

    explicit BSBookListCellView(const QRectF& frame = QRectF());

    platform::ImageView* arrow() const { return arrow_; }
    bool shouldDrawTopLine() const { return shouldDrawTopLine_; }
    void setShouldDrawTopLine(bool draw);
    bool shouldDrawArrow() const { return shouldDrawArrow_; }
    // NO hides the arrow.
    void setShouldDrawArrow(bool draw);
    qint64 listCellPosition() const { return listCellPosition_; }
    void setListCellPosition(qint64 position);

    // The margin, plus the arrow and its gap when the arrow shows.
    double leftMargin() const override;
    void draw(QPainter& painter, const QRectF& rect) override;

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> arrow_;
    bool shouldDrawTopLine_ = false;
    bool shouldDrawArrow_ = true;
    qint64 listCellPosition_ = 0;
};
