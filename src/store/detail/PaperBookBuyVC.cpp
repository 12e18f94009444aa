/*
 * Chooses the left navigation button once, in viewDidLoad, from the depth of the navigation stack
 * at that moment, and ties it to back() or close(). Both look up their surroundings again when
 * tapped, so they act on where the page sits then. The appear and disappear methods bracket each
 * showing as one logged page view.
 */
#include "src/store/detail/PaperBookBuyVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/ui/ModalPopup.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

PaperBookBuyVC::PaperBookBuyVC(const QString& url, const std::optional<QString>& title,
                               platform::ViewController* slideParentVC, QObject* parent)
    : JointLoginThroughWebVC(url, title, slideParentVC, parent) {
    setObjectName(QStringLiteral("PaperBookBuyVC"));
}

PaperBookBuyVC::~PaperBookBuyVC() = default;

void PaperBookBuyVC::viewDidLoad() {
    JointLoginThroughWebVC::viewDidLoad();
    // The button handlers hold this guarded pointer, which turns null when the page is destroyed,
    // so a late tap does nothing.
    QPointer<PaperBookBuyVC> self(this);
    platform::NavigationController* navigation = navigationController();
    // The count includes this page: pushed on top of a root it is 2 and back has somewhere to go;
    // at 1, or with no stack, the page can only be closed.
    if (navigation && navigation->viewControllers().size() >= 2) {
        ModalPopup::setupLeftBackItem(*navigationItem(), this,
                                      [self](platform::Control*, platform::Event*) {
                                          if (self) {
                                              self->back();
                                          }
                                      });
    } else {
        ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                       [self](platform::Control*, platform::Event*) {
                                           if (self) {
                                               self->close();
                                           }
                                       });
    }
}

void PaperBookBuyVC::viewDidAppear(bool animated) {
    JointLoginThroughWebVC::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void PaperBookBuyVC::viewDidDisappear(bool animated) {
    JointLoginThroughWebVC::viewDidDisappear(animated);
    // The name has to match the one given on appearing, or the page view is left open.
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void PaperBookBuyVC::back() {
    if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
}

void PaperBookBuyVC::close() {
    // A hosting slide panel comes first, and the return keeps a dismissal from following the hide.
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true);
        return;
    }
    // The whole stack is dismissed where there is one; a page shown without a stack dismisses
    // itself.
    platform::ViewController* stack = navigationController();
    if (!stack) {
        stack = this;
    }
    stack->dismissViewControllerAnimated(true);
}
