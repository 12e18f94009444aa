#pragma once
// A list row whose texts turn light while it is selected on a tablet (for rows whose selected
// background is the theme colour).

#include "ui/RXSimpleListCell.h"

class RXSimpleSelectedCell : public RXSimpleListCell {
    Q_OBJECT

public:
    using RXSimpleListCell::RXSimpleListCell;

    void setSelected(bool selected, bool animated) override;
};
