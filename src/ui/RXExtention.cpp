/*
 * Passes status messages on to the shared HUD and plays a picture sequence inside the HUD's box.
 * While the sequence shows, the box's own visible views are hidden and marked with a property;
 * dismissing it shows the marked views again. No state is kept here: the animation view is found
 * by its object name, and the marks live on the views themselves.
 */
#include "ui/RXExtention.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/ImageView.h"

#include <vector>

namespace {

using platform::ProgressHud;

constexpr char kAnimationViewName[] = "pagingAnimationView";
constexpr char kHiddenByAnimation[] = "hiddenByPagingAnimation";

platform::ImageView* existingAnimationView() {
    // Searches direct children only, so the view is found while the HUD itself is its QObject
    // parent.
    return ProgressHud::sharedView()->findChild<platform::ImageView*>(
        QString::fromLatin1(kAnimationViewName), Qt::FindDirectChildrenOnly);
}

// The box's own views are hidden, not removed, while the animation shows: the HUD keeps using
// its labels for later messages.
void restoreBoxViews() {
    platform::View* box = ProgressHud::sharedView()->hudView();
    if (box == nullptr) {
        return;
    }
    for (platform::View* view : box->subviews()) {
        // Views without the mark were already hidden before the animation and stay hidden.
        if (view->property(kHiddenByAnimation).toBool()) {
            // An invalid QVariant removes the dynamic property, so no mark is left for the next
            // round.
            view->setProperty(kHiddenByAnimation, QVariant());
            view->setHidden(false);
        }
    }
}

} // namespace

void RXExtention::showSuccessWithStatusDuration(const QString& status, double) {
    ProgressHud::showSuccessWithStatus(status);
}

void RXExtention::dismissWithSuccess(const QString& status) {
    ProgressHud::showSuccessWithStatus(status);
}

void RXExtention::dismissWithSuccessAfterDelay(const QString& status, double) {
    ProgressHud::showSuccessWithStatus(status);
}

void RXExtention::showErrorWithStatusDuration(const QString& status, double) {
    ProgressHud::showErrorWithStatus(status);
}

void RXExtention::dismissWithError(const QString& status) {
    ProgressHud::showErrorWithStatus(status);
}

void RXExtention::dismissWithErrorAfterDelay(const QString& status, double) {
    ProgressHud::showErrorWithStatus(status);
}

void RXExtention::showWithPrompt(const QString& prompt) {
    ProgressHud::showInfoWithStatus(prompt);
    ProgressHud::sharedView()->setMaskType(ProgressHud::MaskType::None);
}

void RXExtention::showWithPlainPrompt(const QString& prompt, double duration) {
    ProgressHud::showText(prompt, duration);
    ProgressHud::sharedView()->setMaskType(ProgressHud::MaskType::None);
}

platform::ImageView* RXExtention::pagingAnimationView() {
    if (platform::ImageView* existing = existingAnimationView()) {
        return existing;
    }
    auto* view = new platform::ImageView(QRectF(0, 0, kLoadingSide, kLoadingSide));
    view->setObjectName(QString::fromLatin1(kAnimationViewName));
    // The shared HUD keeps it while it is out of the box.
    view->setParent(ProgressHud::sharedView());
    std::vector<platform::Image> frames;
    for (int i = 1; i <= kLoadingFrameCount; ++i) {
        // The number counts from 1, giving read_loading01.png to read_loading09.png; the zero is
        // part of the format, so it suits single digits only.
        frames.push_back(platform::Image::named(QString::fromLatin1(kLoadingFrameFormat).arg(i)));
    }
    view->setAnimationImages(std::move(frames));
    // One cycle of 0.7 seconds over nine pictures is about 0.08 seconds for each.
    view->setAnimationDuration(kLoadingCycleSeconds);
    view->setAnimationRepeatCount(0);
    return view;
}

bool RXExtention::isShowingPagingAnimation() {
    const platform::ImageView* view = existingAnimationView();
    // All three must hold: a view that exists but is out of the box, or in it but stopped, does
    // not count as showing.
    return view != nullptr && view->superview() != nullptr && view->isAnimating();
}

void RXExtention::showPagingAnimation() {
    if (isShowingPagingAnimation()) {
        return;
    }
    // The HUD is shown first, and its box and superview are checked after that; on the early
    // return below no view has been hidden or marked.
    ProgressHud::show(ProgressHud::MaskType::Clear);
    ProgressHud* hud = ProgressHud::sharedView();
    platform::View* box = hud->hudView();
    if (box == nullptr || hud->superview() == nullptr) {
        return; // no window to show it in
    }
    hud->setHudBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    platform::ImageView* animation = pagingAnimationView();
    // The box's size replaces the side given when the view was made.
    animation->setFrame(box->bounds());
    for (platform::View* view : box->subviews()) {
        // Views already hidden are left unmarked, so that restoreBoxViews does not reveal them
        // later. The animation view may itself be in the box and must stay visible.
        if (view != animation && !view->isHidden()) {
            view->setProperty(kHiddenByAnimation, true);
            view->setHidden(true);
        }
    }
    if (animation->superview() != box) {
        box->addSubview(animation);
    }
    animation->startAnimating();
}

void RXExtention::dismissPagingAnimation() {
    if (!isShowingPagingAnimation()) {
        return;
    }
    ProgressHud::dismiss();
    // Needs no null check, since the guard above returns unless the view was found.
    platform::ImageView* animation = existingAnimationView();
    animation->stopAnimating();
    animation->removeFromSuperview();
    restoreBoxViews();
}
