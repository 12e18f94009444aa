/*
 * Writes the colours, insets and sizes of the popover into the presenter's default appearance. The
 * look is taken by reference, so each assignment changes the shared object at once and nothing has
 * to be stored back.
 */
#include "ui/RXAppearance.h"

#include "platform/components/PopoverPresenter.h"
// The presenter's header only names the views it holds.
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

void RXAppearance::setupDefaultPopoverAppearance() {
    platform::PopoverAppearance& look = platform::PopoverPresenter::defaultAppearance();
    look.contentInsets = platform::EdgeInsets::uniform(10);
    look.outerStrokeColor = QColor(242, 242, 242);
    look.outerShadowColor = QColor::fromRgbF(0, 0, 0, 0.2f);
    look.outerShadowBlurRadius = 2;
    look.outerShadowOffset = QSizeF(0, 2);
    // The same colour at top and bottom gives a flat fill instead of a gradient.
    look.fillTopColor = QColor(252, 252, 252);
    look.fillBottomColor = QColor(252, 252, 252);
    look.innerShadowColor = Qt::transparent;
    look.innerShadowBlurRadius = 0;
    look.innerStrokeColor = Qt::transparent;
    look.arrowBase = 25;
    look.arrowHeight = 13;
    look.borderWidth = 0;
    look.outerCornerRadius = 5;
    look.innerCornerRadius = 0;
    look.glossShadowColor = Qt::transparent;
}
