#include "app/GuideView.h"

#include "app/GuideViewDelegate.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

// Step 2 along the top: under the status bar on a phone, at the very top on a tablet.
const QRectF kPhoneAddFrame(0, 20, 320, 88);
const QRectF kPadAddFrame(0, 0, 768, 140);

platform::Button* pictureButton(const QString& picture, const QRectF& frame) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    const platform::Image image = platform::Image::named(picture);
    button->setImage(image, platform::Control::StateNormal);
    button->setImage(image, platform::Control::StateHighlighted);
    button->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(platform::Control::ContentVerticalAlignment::Fill);
    return button;
}

} // namespace

GuideView::GuideView(const QRectF& frame, GuideViewDelegate* delegate)
    : platform::View(frame) {
    delegate_.reset(delegate);
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * kBackgroundAlpha)));

    bookshelfCover_ = pictureButton(QLatin1String(kBookshelfGuideImage), bounds());
    bookshelfCover_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    bookshelfCover_->addTarget(this, &GuideView::showNextGuideView,
                               platform::Control::TouchUpInside);

    const bool pad = platform::DeviceProfile::current().isPad();
    bookshelfAddCover_ =
        pictureButton(QLatin1String(pad ? kBookshelfGuideAddPadImage : kBookshelfGuideAddImage),
                      pad ? kPadAddFrame : kPhoneAddFrame);
    bookshelfAddCover_->addTarget(this, &GuideView::dismissLastGuideView,
                                  platform::Control::TouchUpInside);
    // Step 2 waits outside the view until step 1 is done; the view keeps it meanwhile.
    bookshelfAddCover_->setParent(this);

    guideViewArray_ = {bookshelfCover_, bookshelfAddCover_};
    addSubview(bookshelfCover_);
}

GuideView::~GuideView() = default;

void GuideView::showNextGuideView() {
    if (auto* delegate = delegate_.get()) {
        delegate->showNextGuideView();
    }
    if (tapGesture_) {
        return;
    }
    tapGesture_ = new platform::TapGestureRecognizer();
    tapGesture_->addTarget(this, [this](platform::GestureRecognizer* recognizer) {
        if (recognizer->state() == platform::GestureRecognizer::Recognized) {
            dismissLastGuideView();
        }
    });
    // The recogniser serves every step after the first, so a tap outside step 2 closes too.
    setUserInteractionEnabled(true);
    addGestureRecognizer(tapGesture_);
}

void GuideView::dismissLastGuideView() {
    // The step-2 button and the recogniser may both answer one tap.
    if (dismissed_) {
        return;
    }
    dismissed_ = true;
    if (auto* delegate = delegate_.get()) {
        delegate->dismissLastGuideView();
    }
    for (platform::GestureRecognizer* recognizer : gestureRecognizers()) {
        removeGestureRecognizer(recognizer);
    }
}
