#pragma once
// A read-only row of stars: full stars in the theme colour, empty stars grey, starting at the
// top of the view with no space between stars.

#include "platform/components/StarRatingView.h"

class RXDisabledRateView : public platform::StarRatingView {
    Q_OBJECT

public:
    static constexpr const char* kFullStarName = "icon_rate_hl.png";
    static constexpr const char* kEmptyStarName = "icon_rate_nl.png";

    explicit RXDisabledRateView(const QRectF& frame = QRectF());

    // The spacing between stars becomes 0, then the rate is set.
    void setRate(double rate);
};
