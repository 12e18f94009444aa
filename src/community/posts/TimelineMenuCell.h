#pragma once
// A row of the community tab's compose menu: the option's title centred in the row, no
// selection highlight, and a bottom separator inset at both ends or, on the last option,
// across the whole width. Always made in the subtitle style. Main thread.

#include "src/ui/CustomSeperatorLineCell.h"

class TimelineMenuCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr qreal kTitleFontSize = 16;
    static constexpr qreal kInsetPhone = 32;
    static constexpr qreal kInsetPad = 24;

    // `style` is ignored: the row is always in the subtitle style.
    explicit TimelineMenuCell(CellStyle style = CellStyle::Subtitle,
                              const QString& reuseIdentifier = QString());

    bool showWholeSeparatorLine() const { return showWholeSeparatorLine_; }
    void setShowWholeSeparatorLine(bool whole);

protected:
    // Sizes the title to its text and centres it in the row at every pass.
    void layoutSubviews() override;

private:
    bool showWholeSeparatorLine_ = false;
};
