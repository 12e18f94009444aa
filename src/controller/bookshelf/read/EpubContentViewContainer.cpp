/*
 * Carries what the page-turn containers have in common, while the turning itself is left to the
 * subclasses. The two gesture recognizers are built on first request and attached to the
 * subclass's view(), and a finished turn travels through the notify methods to a delegate that may
 * already be gone.
 */
#include "src/controller/bookshelf/read/EpubContentViewContainer.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/PanGestureRecognizer.h"
#include "platform/views/View.h"

namespace {

constexpr double kPadTurnDuration = 0.4;
constexpr double kPhoneTurnDuration = 0.25;
constexpr int kTwoFingers = 2;

} // namespace

EpubContentViewContainer::EpubContentViewContainer(EpubContentViewManager* delegate) {
    delegate_.reset(delegate);
}

EpubContentViewContainer::~EpubContentViewContainer() = default;

platform::LongPressGestureRecognizer* EpubContentViewContainer::longPressGesture() {
    // The QPointer turns null if the recognizer is destroyed, so the next request builds and
    // attaches a new one.
    if (!longPress_) {
        auto* press = new platform::LongPressGestureRecognizer();
        view()->addGestureRecognizer(press);
        longPress_ = press;
    }
    return longPress_;
}

platform::PanGestureRecognizer* EpubContentViewContainer::dfPanGesture() {
    if (!dfPan_) {
        auto* pan = new platform::PanGestureRecognizer();
        pan->setMinimumNumberOfTouches(kTwoFingers);
        view()->addGestureRecognizer(pan);
        dfPan_ = pan;
    }
    return dfPan_;
}

double EpubContentViewContainer::turnAnimationDuration() {
    return platform::DeviceProfile::current().isPad() ? kPadTurnDuration : kPhoneTurnDuration;
}

int EpubContentViewContainer::slotOfOffset(int offset) {
    // Only the sign counts: -3 gives slot 0, 0 gives slot 1 and 5 gives slot 2.
    return offset < 0 ? 0 : offset > 0 ? 2 : 1;
}

void EpubContentViewContainer::letGoOfPages(const std::vector<platform::View*>& pages,
                                            const platform::View* holder) {
    for (platform::View* page : pages) {
        // Comparing the superview with the holder spares a page that has since moved to another
        // view; removing it would take it off its new place.
        if (page && page->superview() == holder) {
            page->removeFromSuperview();
        }
    }
}

void EpubContentViewContainer::notifyNextPage() {
    if (auto* delegate = delegate_.get()) {
        delegate->didGoToNextPage();
    }
}

void EpubContentViewContainer::notifyPreviousPage() {
    if (auto* delegate = delegate_.get()) {
        delegate->didGoToPreviousPage();
    }
}
