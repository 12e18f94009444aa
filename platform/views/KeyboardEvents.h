#pragma once
// The on-screen keyboard as the app sees it: when a text editor takes focus, the keyboard "will
// show" with the frame it would cover at the bottom of the screen, and "did show" once its
// slide-in time has passed on the clock; when no editor has focus any more it will and did hide.
// The desktop's own keyboard does the typing; nothing is drawn, but screens move out of the
// keyboard's way as they would on the device.
//
// Follows the focus of the screen's scene (a QGraphicsProxyWidget whose widget takes text
// input); show() and hide() drive it directly. One per process, on the main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

class QGraphicsItem;
class QGraphicsScene;

namespace platform {

class KeyboardEvents : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kWillChangeFrameNotification =
        "UIKeyboardWillChangeFrameNotification";
    static constexpr const char* kDidChangeFrameNotification =
        "UIKeyboardDidChangeFrameNotification";
    // userInfo keys: frames are QRectF in screen coordinates, the duration seconds (double), the
    // curve the platform's number (int).
    static constexpr const char* kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey =
        "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* kAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    static KeyboardEvents& shared();

    KeyboardEvents();
    ~KeyboardEvents() override;

    bool isVisible() const { return visible_; }
    // The keyboard's frame on screen while visible (or sliding in); empty otherwise.
    QRectF frame() const;
    // The frame the keyboard takes when shown, for the device profile and orientation now.
    static QRectF shownFrame();

    void show();
    void hide();
    // Starts following the scene's focus (done by Screen when it makes its scene).
    void watchScene();

Q_SIGNALS:
    void visibilityChanged(bool visible);

private:
    void post(const char* name, const QRectF& begin, const QRectF& end);
    void onFocusItemChanged(QGraphicsItem* newFocus);

    bool visible_ = false;
    QPointer<QGraphicsScene> watched_;
    quint64 transition_ = 0;
};

} // namespace platform
