#pragma once
// The kit's own progress HUD: a dark rounded box with an indicator (spinner, progress pie,
// custom view or none) and up to two lines of text, shown over a view while a task runs on a
// thread of its own. It can wait a grace time before showing and stay a minimum time once
// shown; it fades (or zooms) in over 0.3 s and out over 0.9 s. The instant toast is drawn by
// one of these.
//
// Main thread only, except setMode(), setLabelText(), setDetailsLabelText() and setProgress(),
// which may be called from any thread (elsewhere than the main thread they are handed to it
// without waiting). hudWasHidden() arrives on the main thread.

#include "platform/views/View.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QFont>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Label;
class Timer;
} // namespace platform

class HudTaskThread;
class QVToastProgressHUD;

class QVToastProgressHUDDelegate {
public:
    virtual ~QVToastProgressHUDDelegate() = default;
    // A hide has finished.
    virtual void hudWasHidden(QVToastProgressHUD* hud) = 0;
    // A touch began on the box.
    virtual void didTapWaitDialog() {}
};

class QVToastProgressHUD : public platform::View {
    Q_OBJECT

public:
    enum Mode : qint32 { Indeterminate = 0, Determinate = 1, CustomView = 2, Text = 3 };
    enum AnimationType : qint32 { Fade = 0, Zoom = 1 };
    // The work a task does on its thread; it owns what it needs (the target and its argument).
    using Task = std::function<void()>;

    static constexpr float kDefaultOpacity = 0.7f;
    static constexpr qreal kCornerRadius = 6;
    static constexpr double kShowSeconds = 0.3;
    static constexpr double kHideSeconds = 0.9;
    // Room the box keeps around the indicator, and between the lines.
    static constexpr qreal kHorizontalRoom = 52;
    static constexpr qreal kVerticalRoom = 40;
    static constexpr qreal kLineGap = 10;
    // How far above the screen's bottom a text-only box ends.
    static constexpr qreal kTextBottomRoom = 121;

    explicit QVToastProgressHUD(const QRectF& frame = QRectF());
    ~QVToastProgressHUD() override;

    // A HUD over `view` (its bounds; a window also sets the orientation); nullptr without a
    // view. The caller owns it until it is added to a view.
    static std::unique_ptr<QVToastProgressHUD> initWithView(platform::View* view);
    static std::unique_ptr<QVToastProgressHUD> initWithWindow(platform::View* window);

    // A HUD added to `view` and shown.
    static QVToastProgressHUD* showHUDAddedTo(platform::View* view, bool animated);
    // Hides the last HUD among the view's direct subviews (it then leaves the view); false
    // when there is none.
    static bool hideHUDForView(platform::View* view, bool animated);

    void show(bool animated);
    void hide(bool animated);
    // Shows the HUD while `method` runs on a thread of its own, and hides it when it has run.
    void showWhileExecuting(Task method, bool animated);

    // ---- Properties ----
    qint32 mode() const { return mode_; }
    void setMode(qint32 mode);
    qint32 animationType() const { return animationType_; }
    void setAnimationType(qint32 type) { animationType_ = type; }
    QString labelText() const { return labelText_; }
    void setLabelText(const QString& text);
    QString detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(const QString& text);
    float progress() const { return progress_; }
    void setProgress(float progress);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& font);
    QFont detailsLabelFont() const { return detailsLabelFont_; }
    void setDetailsLabelFont(const QFont& font);
    float xOffset() const { return xOffset_; }
    void setXOffset(float offset);
    float yOffset() const { return yOffset_; }
    void setYOffset(float offset);
    float graceTime() const { return graceTime_; }
    void setGraceTime(float seconds) { graceTime_ = seconds; }
    float minShowTime() const { return minShowTime_; }
    void setMinShowTime(float seconds) { minShowTime_ = seconds; }
    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeFromSuperViewOnHide_ = remove; }
    // The indicator of the custom-view mode; the HUD keeps it.
    platform::View* customView() const { return customView_; }
    void setCustomView(platform::View* view);
    QVToastProgressHUDDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(QVToastProgressHUDDelegate* delegate) { delegate_ = delegate; }
    bool useAnimation() const { return useAnimation_; }
    bool taskInProgress() const { return taskInProgress_; }
    // From show() until a hide has finished.
    bool isLoading() const { return loading_; }
    void setLoading(bool loading) { loading_ = loading; }
    QTransform rotationTransform() const { return rotationTransform_; }

    // ---- What the last layout pass made (tests and screenshots) ----
    float width() const { return width_; }
    float height() const { return height_; }
    // The box in the HUD's coordinates.
    QRectF boxRect() const;
    platform::View* indicator() const { return indicator_; }
    platform::Label* label() const { return label_; }
    platform::Label* detailsLabel() const { return detailsLabel_; }
    // The thread of the task started last, while the HUD still runs it.
    std::shared_ptr<const HudTaskThread> taskThread() const { return taskThread_; }

    // Turns the HUD to the interface's orientation. Windows here already turn with the
    // screen, so the turn a window's content needs is none.
    void setTransformForCurrentOrientation(bool animated);

    View* hitTest(const QPointF& point, platform::Event* event) override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event* event) override;

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void updateIndicators();
    void handleGraceTimer();
    void handleMinShowTimer();
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void done();
    void cleanUp(const HudTaskThread* task);
    void deviceOrientationDidChange();
    // Runs `call` on the main thread: now when called there, else posted.
    bool handedToMainThread(std::function<void()> call);
    // One line's width and the wrapped height at `width`, in `font`.
    static qreal lineWidth(const QString& text, const QFont& font);
    static qreal wrappedHeight(const QString& text, const QFont& font, qreal width);

    qint32 mode_ = Indeterminate;
    qint32 animationType_ = Fade;
    Task methodForExecution_;
    bool useAnimation_ = false;
    float yOffset_ = 0;
    float xOffset_ = 0;
    float width_ = 0;
    float height_ = 0;
    bool taskInProgress_ = false;
    float graceTime_ = 0;
    float minShowTime_ = 0;
    std::shared_ptr<platform::Timer> graceTimer_;
    std::shared_ptr<platform::Timer> minShowTimer_;
    std::optional<QDateTime> showStarted_;
    QPointer<platform::View> indicator_;
    QPointer<platform::Label> label_;
    QPointer<platform::Label> detailsLabel_;
    float progress_ = 0;
    QVToastProgressHUDDelegate* delegate_ = nullptr;
    QString labelText_;
    QString detailsLabelText_;
    float opacity_ = kDefaultOpacity;
    QFont labelFont_;
    QFont detailsLabelFont_;
    bool removeFromSuperViewOnHide_ = false;
    QPointer<platform::View> customView_;
    QTransform rotationTransform_;
    bool loading_ = false;
    std::shared_ptr<const HudTaskThread> taskThread_;
};
