#pragma once
// The tablet's points-page header, 136 high and three fifths of the content width: the points
// line and the gift title on the left, the sign-in button on the right (the records and rules
// entries are table rows on a tablet). Hiding the gift title moves the points line down.

#include "src/commerce/points/ScoreHeadView.h"

class ScoreUserHeadViewForIpad : public ScoreHeadView {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 136;
    static constexpr qreal kSideMargin = 64;
    static constexpr qreal kPointsTop = 48;
    static constexpr qreal kPointsTopAlone = 60;
    static constexpr qreal kPointsHeight = 18;
    static constexpr qreal kSignWidth = 110;
    static constexpr qreal kSignHeight = 40;
    static constexpr qreal kInset = 32;
    static constexpr char kPointsFont[] = "HelveticaNeue-Bold";

    // The width a tablet header takes: (screen width − 64) × 3 / 5.
    static qreal headerWidth();

    // A header of `frame`'s width.
    explicit ScoreUserHeadViewForIpad(const QRectF& frame);

    void setHiddenGiftTitle(bool hidden) override;

protected:
    QFont totalFont() const override;
};
