#pragma once
// The selected row of the store's category menu: a light bar with a thin theme-coloured mark
// on its left, the title centred in the theme colour, a line above and a hairline below.

#include "platform/views/ImageView.h"
#include "ui/SelectedViewCell.h"

#include <QtCore/QPointer>

class LeftMarkSelectedViewCell : public SelectedViewCell {
    Q_OBJECT

public:
    static constexpr qreal kMarkWidth = 3;
    static constexpr qreal kTitleX = 8;

    explicit LeftMarkSelectedViewCell(const QRectF& frame = QRectF());

    // The mark.
    platform::ImageView* leftView() const { return leftView_; }

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> leftView_;
};
