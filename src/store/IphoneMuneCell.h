#pragma once
// A row of the category browser's menu: the category's name centred in dark grey over the row
// height, and a hairline along the menu's right edge.

#include "src/ui/RXSimpleListCell.h"

#include <QtCore/QPointer>

class IphoneMuneCell : public RXSimpleListCell {
    Q_OBJECT

public:
    explicit IphoneMuneCell(CellStyle style = CellStyle::Subtitle,
                            const QString& reuseIdentifier = QString());

    // The menu's width and row height on this screen.
    static double menuWidth();
    static double rowHeight();

    platform::View* leftLine() const { return leftLine_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::View> leftLine_;
};
