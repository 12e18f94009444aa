/*
 * Sets up a star row that takes no touches and hands the theme helper a block that replaces both
 * star images.
 */
#include "ui/RXDisabledRateView.h"

#include "ui/QEBThemeColor.h"
#include "ui/Tint.h"
#include "util/QEBConstants.h"

RXDisabledRateView::RXDisabledRateView(const QRectF& frame)
    : StarRatingView(frame, platform::Image::named(QString::fromLatin1(kFullStarName)),
                     platform::Image::named(QString::fromLatin1(kEmptyStarName))) {
    setUserInteractionEnabled(false);
    setStartOriginY(0);
    // The block asks for the theme colour each time it runs, and works on the view passed to it
    // rather than on a captured pointer.
    QEBThemeColor::qeb_updateColorWithBlock<RXDisabledRateView>(this, [](RXDisabledRateView* view) {
        view->setFullStarImage(
            Tint::imageWithTintColor(platform::Image::named(QString::fromLatin1(kFullStarName)),
                                     QEBConstants::themeMainColor()));
        view->setEmptyStarImage(platform::Image::named(QString::fromLatin1(kEmptyStarName)));
    });
}

void RXDisabledRateView::setRate(double rate) {
    setPadding(0);
    StarRatingView::setRate(rate);
}
