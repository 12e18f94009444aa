/*
 * Fits a search bar into a page's navigation item, with the width worked out once per call from
 * the device and the page.
 */
#include "src/app/SearchBarTitleView.h"

#include "src/app/RXRightSlideChild.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/SearchBar.h"
#include "platform/views/ViewController.h"

void SearchBarTitleView::place(platform::ViewController& page, platform::SearchBar* bar) {
    if (platform::DeviceProfile::current().isPad()) {
        // A 400-point panel gives a 370-point bar. The bar sits at 0,0 because the container's own
        // frame carries the 20-point drop.
        const qreal width = RXRightSlideChild::requireWidth(page) - kPadTitleWidthLess;
        auto* container =
            new platform::View(QRectF(0, kPadTitleTop, width, platform::SearchBar::kHeight));
        container->setBackgroundColor(Qt::transparent);
        bar->setFrame(QRectF(0, 0, width, platform::SearchBar::kHeight));
        container->addSubview(bar);
        page.navigationItem()->setTitleView(container);
        return;
    }
    // A view that loads before it is placed has no width yet: the screen's then.
    const qreal pageWidth = page.view()->bounds().width();
    // Without this fallback, a page whose bounds are still 0 wide would get an invisible,
    // zero-width bar.
    const qreal width =
        pageWidth > 0 ? pageWidth : platform::DeviceProfile::current().screenSize().width();
    bar->setFrame(QRectF(0, 0, width, platform::SearchBar::kHeight));
    page.navigationItem()->setTitleView(bar);
}
