#pragma once
// A caption row on the grey page background: a small grey title low in the row, an optional
// detail text in the theme colour on the right, and an arrow that stays hidden until a screen
// shows it.

#include "ui/FakeSectionTitleView.h"

class TitleCell : public FakeSectionTitleView {
    Q_OBJECT

public:
    static constexpr const char* kArrowImageName = "Icon_Arrow_Right";
    // The texts and the arrow are centred this far above the row's bottom.
    static constexpr qreal kBaselineFromBottom = 15;

    // Always made in the subtitle style.
    explicit TitleCell(CellStyle style = CellStyle::Subtitle,
                       const QString& reuseIdentifier = QString());

protected:
    void layoutSubviews() override;
};
