/*
 * Keeps a pair of images, backgrounds and tint closures, and shows the set that matches the on
 * flag. The setup methods funnel into one that loads the images and registers a repaint with the
 * theme helper. That repaint and every change of the flag go through update2ImageForStates(),
 * which reads the fields afresh.
 */
#include "ui/DuoStateButton.h"

#include "ui/QEBThemeColor.h"
#include "ui/ThemeImages.h"
#include "util/QEBConstants.h"

namespace {

// An empty name gives a null image without a lookup, which is how a caller leaves a slot blank.
platform::Image plainImage(const QString& name) {
    return name.isEmpty() ? platform::Image() : platform::Image::named(name);
}

// Backgrounds are loaded as templates, so they take the button's tint instead of colours of their
// own.
platform::Image templateImage(const QString& name) {
    return name.isEmpty() ? platform::Image() : ThemeImages::force_TemplateImageNamed(name);
}

} // namespace

DuoStateButton::DuoStateButton(Type type, const QRectF& frame)
    : Button(type, frame) {}

std::unique_ptr<DuoStateButton>
DuoStateButton::buttonWithOffStateImageOnStateImage(const QString& offImage,
                                                    const QString& onImage) {
    auto button = std::make_unique<DuoStateButton>(Type::System);
    button->setupOffStateImageOnStateImage(offImage, onImage);
    return button;
}

std::unique_ptr<DuoStateButton>
DuoStateButton::buttonWithOffStateBackgroundImageOnStateBackgroundImage(
    const QString& offBackground, const QString& onBackground) {
    auto button = std::make_unique<DuoStateButton>(Type::System);
    button->setupOffStateBackgroundImageOnStateBackgroundImage(offBackground, onBackground);
    return button;
}

// Passes empty background names, so backgrounds from an earlier setup are cleared rather than
// kept.
void DuoStateButton::setupOffStateImageOnStateImage(const QString& offImage,
                                                    const QString& onImage) {
    setupOffStateImageOnStateImageOffStateBackgroundImageOnStateBackgroundImage(offImage, onImage,
                                                                                {}, {});
}

// The mirror case: plain images from an earlier setup are cleared.
void DuoStateButton::setupOffStateBackgroundImageOnStateBackgroundImage(
    const QString& offBackground, const QString& onBackground) {
    setupOffStateImageOnStateImageOffStateBackgroundImageOnStateBackgroundImage(
        {}, {}, offBackground, onBackground);
}

void DuoStateButton::setupOffStateImageOnStateImageOffStateBackgroundImageOnStateBackgroundImage(
    const QString& offImage, const QString& onImage, const QString& offBackground,
    const QString& onBackground) {
    offStateImage_ = plainImage(offImage);
    onStateImage_ = plainImage(onImage);
    offStateBackgroundImage_ = templateImage(offBackground);
    onStateBackgroundImage_ = templateImage(onBackground);
    // The closure captures nothing and gets the button as its argument, so each run uses the flag,
    // images and tint closures as they are at that time.
    QEBThemeColor::qeb_updateColorWithBlock<DuoStateButton>(
        this, [](DuoStateButton* button) { button->update2ImageForStates(); });
}

// Repaints even when the flag doesn't change, so setting the same value again also applies a newly
// set tint closure.
void DuoStateButton::setIsOnState(bool on) {
    isOnState_ = on;
    update2ImageForStates();
}

void DuoStateButton::update2ImageForStates() {
    if (isOnState_) {
        // Images are set for the normal state only; the platform's selected state is not touched
        // here.
        setImage(onStateImage_, StateNormal);
        setBackgroundImage(onStateBackgroundImage_, StateNormal);
        // The theme colour is read on each call, not stored, so a repaint after an edition switch
        // picks up the new one.
        setTintColor(tintColorForOnState_ ? tintColorForOnState_(true)
                                          : QEBConstants::themeMainColor());
        return;
    }
    setImage(offStateImage_, StateNormal);
    setBackgroundImage(offStateBackgroundImage_, StateNormal);
    // No colour of its own: the button takes its superview's tint.
    setTintColor(tintColorForOffState_ ? tintColorForOffState_(false) : QColor());
}
