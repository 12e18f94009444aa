#pragma once
// A row used as a view inside the selected row of a tablet menu: its title in light text on
// the theme colour, following edition switches.

#include "platform/views/TableViewCell.h"

#include <QtGui/QColor>

class SelectedViewCell : public platform::TableViewCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "SelectedView";
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    static constexpr qreal kDetailGap = 8;

    explicit SelectedViewCell(const QRectF& frame = QRectF());

    // Each applies its value at once.
    QColor stextLabelColor() const { return stextLabelColor_; }
    void setStextLabelColor(const QColor& color);
    QColor sdetailTextLabelColor() const { return sdetailTextLabelColor_; }
    void setSdetailTextLabelColor(const QColor& color);
    QColor sbackgroundColor() const { return sbackgroundColor_; }
    void setSbackgroundColor(const QColor& color);
    qreal stextLabelFontSize() const { return stextLabelFontSize_; }
    void setStextLabelFontSize(qreal size);
    qreal sdetailTextLabelFontSize() const { return sdetailTextLabelFontSize_; }
    void setSdetailTextLabelFontSize(qreal size);

protected:
    void layoutSubviews() override;

private:
    QColor stextLabelColor_;
    QColor sdetailTextLabelColor_;
    QColor sbackgroundColor_;
    qreal stextLabelFontSize_ = 0;
    qreal sdetailTextLabelFontSize_ = 0;
};
