#include "app/RightSlideViewController.h"

#include "app/RXRightSlideChild.h"

#include "platform/views/View.h"

RightSlideViewController::RightSlideViewController(QObject* parent)
    : WithRXRequestViewController(parent) {}

RightSlideViewController::~RightSlideViewController() = default;

void RightSlideViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    view()->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    view()->setBackgroundColor(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    view()->setOpaque(true);
}
