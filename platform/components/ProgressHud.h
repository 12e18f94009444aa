#pragma once
// The progress HUD: a dark rounded box with an indicator (spinner, progress ring, icon, custom
// view or none), a status and a detail text, over a touch-blocking mask that is clear, dimmed or
// absent; shown and hidden with a fade, with a minimum show time and timed hiding, all on the
// platform clock.
//
// Two ways to use it. The shared HUD (the static show…/dismiss… members) is one overlay placed
// over the container view (the key window unless set); success, error, info and text messages
// dismiss themselves after a time that grows with the text. Its look comes from the default
// style, which callers may change and restore. A HUD of one's own comes from showHudAddedTo():
// it covers the view it is added to until hide().
//
// Main thread only. Completions run on the main thread. A HUD belongs to the view it is in;
// hold it through QPointer. The shared HUD leaves its container when hidden and is made anew.

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>

namespace platform {

class ActivityIndicator;
class ImageView;
class Label;

class ProgressHud : public View {
    Q_OBJECT

public:
    enum class Mode { Indeterminate, Determinate, Text, CustomView, Success, Error, Info };
    // None lets touches reach the views below; Clear blocks them; Black blocks and dims.
    enum class MaskType { None, Clear, Black };

    // The look every new HUD starts from and the shared HUD takes at each show.
    struct Style {
        QFont font;
        QColor foregroundColor;
        QColor backgroundColor;
        QPointF offsetFromCenter;
        MaskType maskType = MaskType::None;
        // Bounds of the display time of self-dismissing messages, in seconds.
        double minimumDismissSeconds = 1.5;
        double maximumDismissSeconds = 5.0;
    };

    static constexpr double kFadeSeconds = 0.15;
    static constexpr qreal kMinimumBoxSize = 100;
    static constexpr qreal kBoxPadding = 16;
    static constexpr qreal kCornerRadius = 10;
    static constexpr qreal kMaxTextWidth = 200;

    // ---- The shared HUD ----
    static void show(MaskType mask);
    static void showWithStatus(const QString& status);
    static void showWithStatus(const QString& status, MaskType mask);
    // `progress` 0..1 in the ring.
    static void showProgress(double progress, const QString& status = QString());
    static void showSuccessWithStatus(const QString& status);
    static void showErrorWithStatus(const QString& status);
    static void showInfoWithStatus(const QString& status);
    // An icon of the caller's with the text; dismisses itself like success and error.
    static void showImage(const Image& image, const QString& status);
    // The text alone (no indicator) for `seconds`, or for the display time of the text when 0.
    static void showText(const QString& status, double seconds = 0);
    static void dismiss();
    static void dismissWithDelay(double seconds);
    static bool isVisible();
    // The shared HUD, made on first use (not yet in a view until shown).
    static ProgressHud* sharedView();
    // Where the shared HUD goes; nullptr (the default) means the key window.
    static void setContainerView(View* container);
    // The seconds a self-dismissing message stays for `text`.
    static double displayDurationForString(const QString& text);

    // ---- The default style ----
    static Style defaultStyle();
    static void setDefaultStyle(const Style& style);
    // Back to the built-in look (bold system 16, white on black at 0.8, centred, no mask).
    static void resetDefaultStyle();
    static void setDefaultFont(const QFont& font);
    static void setDefaultForegroundColor(const QColor& color);
    static void setDefaultBackgroundColor(const QColor& color);
    static void setDefaultMaskType(MaskType mask);
    static void setDefaultOffsetFromCenter(const QPointF& offset);
    static void resetDefaultOffsetFromCenter();
    static void setMinimumDismissTimeInterval(double seconds);

    // ---- HUDs of one's own ----
    // A HUD covering `view`'s bounds, added to it and shown.
    static ProgressHud* showHudAddedTo(View* view, bool animated);
    // Hides (and removes when hidden) the top-most HUD among `view`'s subviews; false when none.
    static bool hideHudForView(View* view, bool animated);

    explicit ProgressHud(const QRectF& frame = QRectF());
    ~ProgressHud() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString status() const;
    void setStatus(const QString& status);
    QString detailText() const;
    void setDetailText(const QString& text);
    double progress() const { return progress_; }
    void setProgress(double progress);
    // The icon shown in CustomView mode when no custom view is set.
    Image image() const { return image_; }
    void setImage(const Image& image);
    // Shown in CustomView mode; the HUD takes it (deletes the previous one).
    View* customView() const { return customView_; }
    void setCustomView(View* view);
    MaskType maskType() const { return maskType_; }
    void setMaskType(MaskType mask);
    QPointF offset() const { return offset_; }
    void setOffset(const QPointF& offset);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const QColor& color);
    QColor hudBackgroundColor() const { return hudBackgroundColor_; }
    void setHudBackgroundColor(const QColor& color);
    // The shortest time the HUD stays once shown, in seconds (0 by default).
    double minimumShowTime() const { return minimumShowTime_; }
    void setMinimumShowTime(double seconds) { minimumShowTime_ = seconds; }
    bool removesFromSuperviewOnHide() const { return removeOnHide_; }
    void setRemovesFromSuperviewOnHide(bool removes) { removeOnHide_ = removes; }
    // Called once each time a hide has finished.
    void setDidHide(std::function<void()> didHide) { didHide_ = std::move(didHide); }

    // Shows it in its superview (fading in when animated); cancels a pending hide.
    void show(bool animated);
    // Hides it, but not before the minimum show time has passed.
    void hide(bool animated);
    void hideAfterDelay(bool animated, double seconds);
    // From show() until a hide has finished.
    bool isShowing() const { return showing_; }

    // The box, its labels and the indicator (for callers that restyle the box, and tests).
    View* hudView() const { return box_; }
    Label* statusLabel() const;
    Label* detailLabel() const;
    // The view shown as indicator now, or nullptr in Text mode.
    View* indicatorView() const;

    View* hitTest(const QPointF& point, Event* event) override;

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    static void showShared(Mode mode, const QString& status, MaskType mask, double progress,
                           const Image& image, double autoDismissSeconds);
    void applyStyle(const Style& style);
    void updateIndicator();
    void finishHide();
    void cancelPendingHide();

    Mode mode_ = Mode::Indeterminate;
    double progress_ = 0;
    Image image_;
    QPointer<View> customView_;
    MaskType maskType_ = MaskType::None;
    QPointF offset_;
    QFont font_;
    QColor foregroundColor_;
    QColor hudBackgroundColor_;
    double minimumShowTime_ = 0;
    bool removeOnHide_ = false;
    std::function<void()> didHide_;
    bool showing_ = false;
    qint64 shownAtNs_ = 0;
    quint64 hideTimer_ = 0;
    QPointer<View> box_;
    QPointer<Label> statusLabel_;
    QPointer<Label> detailLabel_;
    QPointer<ActivityIndicator> spinner_;
    QPointer<View> ring_;
    QPointer<ImageView> iconView_;
};

} // namespace platform
