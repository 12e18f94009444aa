#include "app/SlideNaviController.h"

#include "app/RXADDCorners.h"
#include "app/RXRightSlide.h"
#include "app/RXRightSlideChild.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/View.h"

using platform::NavigationController;
using platform::ViewController;

SlideNaviController::SlideNaviController(BarFactory barFactory, QObject* parent)
    : NKNavigationController(std::move(barFactory), parent) {}

SlideNaviController::~SlideNaviController() {
    NavigationController::setDelegate(nullptr);
}

ViewController* SlideNaviController::slideParentVC() const {
    return RXRightSlideChild::slideParentVC(*this);
}

void SlideNaviController::setSlideParentVC(ViewController* host) {
    RXRightSlideChild::setSlideParentVC(*this, host);
}

void SlideNaviController::setDelegate(platform::NavigationControllerDelegate* delegate) {
    NavigationController::setDelegate(this);
    if (delegate != this) {
        outerDelegate_ = delegate;
    }
}

bool SlideNaviController::roundsCorners() const {
    return platform::DeviceProfile::current().isPad() && slideParentVC();
}

void SlideNaviController::viewDidLoad() {
    NKNavigationController::viewDidLoad();
    setDelegate(this);
    if (roundsCorners()) {
        QRectF frame = view()->frame();
        view()->setFrame(QRectF(0, 0, QEBConstants::slidePageWidth(), frame.height()));
    }
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    view()->setOpaque(true);
}

void SlideNaviController::viewDidLayoutSubviews() {
    NKNavigationController::viewDidLayoutSubviews();
    if (roundsCorners()) {
        RXADDCorners::addMaskTo(*view(),
                                platform::View::TopLeftCorner | platform::View::TopRightCorner);
    }
}

void SlideNaviController::navigationControllerWillShowViewController(
    NavigationController* navigation, ViewController* page, bool animated) {
    if (ViewController* host = slideParentVC(); host && page) {
        RXRightSlideChild::setSlideParentVC(*page, host);
        page->setEdgesForExtendedLayout(ViewController::EdgeBottom);
        page->setExtendedLayoutIncludesOpaqueBars(true);
        const double wanted = RXRightSlideChild::requireWidth(*page);
        const double current = view()->frame().width();
        if (wanted != current) {
            RXRightSlide::willChangeSlideWidth(*host, wanted, current);
        }
    }
    if (outerDelegate_) {
        outerDelegate_->navigationControllerWillShowViewController(navigation, page, animated);
    }
}

void SlideNaviController::navigationControllerDidShowViewController(
    NavigationController* navigation, ViewController* page, bool animated) {
    if (outerDelegate_) {
        outerDelegate_->navigationControllerDidShowViewController(navigation, page, animated);
    }
}
