#pragma once
// A toggle with an on and an off state, each with its own image, background image (drawn in
// the tint colour) and tint; the on state takes the theme colour unless a closure answers
// another, and follows an edition switch. The selected state is the platform's own and
// independent of the on state.

#include "platform/views/Button.h"

#include <functional>
#include <memory>

class DuoStateButton : public platform::Button {
    Q_OBJECT

public:
    // Asked with true for the on state.
    using TintColorForState = std::function<QColor(bool isOn)>;

    explicit DuoStateButton(Type type = Type::System, const QRectF& frame = QRectF());

    static std::unique_ptr<DuoStateButton>
    buttonWithOffStateImageOnStateImage(const QString& offImage, const QString& onImage);
    static std::unique_ptr<DuoStateButton>
    buttonWithOffStateBackgroundImageOnStateBackgroundImage(const QString& offBackground,
                                                            const QString& onBackground);

    void setupOffStateImageOnStateImage(const QString& offImage, const QString& onImage);
    void setupOffStateBackgroundImageOnStateBackgroundImage(const QString& offBackground,
                                                            const QString& onBackground);
    // Empty names give no image. Replaces all four images and the theme closure.
    void setupOffStateImageOnStateImageOffStateBackgroundImageOnStateBackgroundImage(
        const QString& offImage, const QString& onImage, const QString& offBackground,
        const QString& onBackground);

    bool isOnState() const { return isOnState_; }
    // Stores the state and redraws at once.
    void setIsOnState(bool on);

    platform::Image offStateImage() const { return offStateImage_; }
    platform::Image onStateImage() const { return onStateImage_; }
    platform::Image offStateBackgroundImage() const { return offStateBackgroundImage_; }
    platform::Image onStateBackgroundImage() const { return onStateBackgroundImage_; }

    // Take effect at the next update.
    TintColorForState tintColorForOnState() const { return tintColorForOnState_; }
    void setTintColorForOnState(TintColorForState closure) {
        tintColorForOnState_ = std::move(closure);
    }
    TintColorForState tintColorForOffState() const { return tintColorForOffState_; }
    void setTintColorForOffState(TintColorForState closure) {
        tintColorForOffState_ = std::move(closure);
    }

    // Shows the current state's images and tint.
    void update2ImageForStates();

private:
    bool isOnState_ = false;
    platform::Image offStateImage_;
    platform::Image onStateImage_;
    platform::Image offStateBackgroundImage_;
    platform::Image onStateBackgroundImage_;
    TintColorForState tintColorForOnState_;
    TintColorForState tintColorForOffState_;
};
