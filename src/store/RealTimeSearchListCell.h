#pragma once
// A row of the store search's suggestion list: the title of a matching e-book in HelveticaNeue
// 16 on a 252 grey row, its separator and head line placed by its position (0 to 3).

#include "src/ui/CustomSeperatorLineCell.h"

class RealTimeSearchListCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "realtimeSearchListCell";
    static constexpr qreal kTextLeft = 16;
    static constexpr qreal kTextHeight = 44;

    // The style is not used: the row is always of the subtitle style.
    explicit RealTimeSearchListCell(CellStyle style = CellStyle::Subtitle,
                                    const QString& reuseIdentifier = QString());

    int position() const { return position_; }
    // 0: head line, no inset; 1: head line, side inset; 2: no head line, no inset; 3: no head
    // line, side inset. Other values are kept and change nothing else.
    void setPosition(int position);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    void setInsets(qreal inset);

    int position_ = 0;
};
