#pragma once
// The device's screen: bounds in points and scale from the device profile, an in-app brightness
// (a black dimming layer above every window; the getter answers what the setter stored), and the
// one scene every window lives in, with the desktop widget that shows it.
//
// One per process (mainScreen()), on the main thread. The scene and the widget are released
// when the QApplication shuts down.

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <memory>

class QGraphicsScene;
class QGraphicsView;

namespace platform {

class ScreenView;
class StatusBar;

class Screen : public QObject {
    Q_OBJECT

public:
    // Posted with the screen as object when brightness() changes.
    static constexpr const char* kBrightnessDidChangeNotification =
        "UIScreenBrightnessDidChangeNotification";
    static constexpr const char* kModeDidChangeNotification = "UIScreenModeDidChangeNotification";
    // At brightness 0 the dimming layer lets this much of the picture through.
    static constexpr qreal kDarkestVisible = 0.2;

    static Screen& mainScreen();

    Screen();
    ~Screen() override;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // From the device profile in use, in the current orientation.
    QRectF bounds() const;
    // The bounds less the status bar while it shows.
    QRectF applicationFrame() const;
    qreal scale() const;
    qreal nativeScale() const { return scale(); }

    // 0 to 1; 1 (no dimming) at start. Values outside are clamped.
    qreal brightness() const { return brightness_; }
    void setBrightness(qreal brightness);
    // The opacity of the dimming layer for the brightness set now.
    qreal dimmingOpacity() const;
    // Off at start: brightness 0 still lets kDarkestVisible of the picture through. On, the
    // dimming follows the brightness all the way down (brightness 0 is black), as a reader
    // in a dark room wants.
    bool wantsSoftwareDimming() const { return wantsSoftwareDimming_; }
    void setWantsSoftwareDimming(bool wants);

    // The scene of the windows, the size of bounds().
    QGraphicsScene* scene();
    // The status bar drawn in the scene; nullptr until the scene exists.
    StatusBar* statusBar() const;
    // The desktop widget that shows the scene (made on first use; the mouse drives one touch).
    QGraphicsView* view();
    // Shows the widget at the screen's size in points.
    void show();

    // Applies a changed device profile or orientation: resizes the scene, and windows that
    // covered the old bounds take the new ones.
    void profileDidChange();

    // The screen as shown (every visible window, the dimming) at `scale` pixels per point
    // (0: the screen's scale). Emits willSnapshot() first.
    QImage snapshot(qreal scale = 0);

Q_SIGNALS:
    void brightnessChanged(qreal brightness);
    void boundsChanged(const QRectF& bounds);
    // A snapshot at `scale` pixels per point is about to be drawn: views that show native
    // widgets get their pictures ready for it (they may wait, pumping events).
    void willSnapshot(qreal scale);

private:
    struct Private;
    std::unique_ptr<Private> d_;
    void applyDimming();

    qreal brightness_ = 1;
    bool wantsSoftwareDimming_ = false;
};

} // namespace platform
