#pragma once
// The instant toast: a short message with a check mark or a cross in the middle of the screen,
// or a text alone near its bottom, that hides itself after its display time. One shared toast
// serves the whole process; the instant factories of QVBaseToastView configure it and show()
// puts it on the key window. While it shows, further toasts are dropped, not queued.
//
// The toast object itself is never on screen: it owns the HUD that draws it. Main thread only.

#include "src/ui/QVBaseToastView.h"

#include <QtCore/QPointer>

namespace platform {
class Window;
} // namespace platform

class QVToastProgressHUD;

class QVInstantToastView : public QVBaseToastView {
    Q_OBJECT

public:
    // Icon types.
    enum IconType : qint32 { CheckMark = 0, Cross = 1, TextOnly = 2 };

    static constexpr double kDefaultInterval = 1;
    static constexpr qreal kDefaultFontSize = 15;
    static constexpr qreal kTextFontSize = 14;
    // A text toast's HUD starts this far below the top of the screen.
    static constexpr qreal kTextTop = 64;
    static constexpr char kCheckmarkImage[] = "QVToastView.bundle/26x-Checkmark@2x.png";
    static constexpr char kFailmarkImage[] = "QVToastView.bundle/26x-Failmark@2x.png";

    ~QVInstantToastView() override;

    // The process-wide toast, made on first use.
    static QVInstantToastView* shareToastView();
    // Drops the shared toast (tests), so the next use makes a new one.
    static void resetShareToastView();

    // The icon type (named apart from the graphics item's own type()).
    qint32 toastType() const { return type_; }
    void setToastType(qint32 type) { type_ = type; }
    QString message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; }
    // Seconds the toast shows before it fades.
    double interval() const { return interval_; }
    void setInterval(double seconds) { interval_ = seconds; }
    QRectF customFrame() const { return customFrame_; }
    void setCustomFrame(const QRectF& frame);

    // The HUD that draws the toast, made over the key window (or the first window) when there
    // is none yet; nullptr while there is no window at all.
    QVToastProgressHUD* HUDialog();

    // Label font system 15, the HUD over the whole screen, one second.
    void restoreDefaultSettings();
    // Prepares the HUD for the type and message.
    void setupUI();
    void showInstantToast();
    // Hides the toast at once.
    void dismissInstantToast();
    bool isLoading() const;
    // The window that holds the toast: the key window.
    platform::Window* customWindow() const;

    void show() override { showInstantToast(); }
    void dismiss(bool animated) override {
        Q_UNUSED(animated);
        dismissInstantToast();
    }

private:
    QVInstantToastView();
    // The display time, on the HUD's task thread: the progress runs from 0 to 1 in steps of
    // 0.01, one every interval x 10 ms, so it lasts about 1.01 x interval.
    static void myProgressTask(QPointer<QVToastProgressHUD> hud, double interval);

    qint32 type_ = CheckMark;
    QPointer<QVToastProgressHUD> HUDialog_;
    QRectF customFrame_;
    QString message_;
    double interval_ = kDefaultInterval;
};
