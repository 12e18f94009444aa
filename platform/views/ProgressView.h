#pragma once
// A thin bar that fills from the left with the progress of a task, 0 to 1. Colours or pictures
// for the filled part and the track; changes may slide over a quarter of a second. Drawn in
// draw() from the progress shown now, so subclasses that draw another shape (a ring) read
// presentedProgress() and leave the rest alone.

#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <QtGui/QColor>

namespace platform {

class ProgressView : public View {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class Style { Default = 0, Bar = 1 };

    static constexpr qreal kHeight = 2;
    static constexpr double kAnimationSeconds = 0.25;

    explicit ProgressView(Style style = Style::Default);
    explicit ProgressView(const QRectF& frame, Style style = Style::Default);
    ~ProgressView() override;

    Style progressViewStyle() const { return style_; }
    void setProgressViewStyle(Style style);

    // Clamped to 0..1.
    float progress() const { return progress_; }
    virtual void setProgress(float progress, bool animated = false);
    // The progress drawn now (moves during an animated change).
    float presentedProgress() const;

    // The filled part: the tint colour unless set.
    QColor progressTintColor() const;
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const QColor& color);
    Image progressImage() const { return progressImage_; }
    void setProgressImage(const Image& image);
    Image trackImage() const { return trackImage_; }
    void setTrackImage(const Image& image);

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void tintColorDidChange() override;
    QVariant modelValue(const QString& keyPath) const override;
    bool storeModelValue(const QString& keyPath, const QVariant& value) override;

private:
    Style style_;
    float progress_ = 0;
    QColor progressTint_;
    QColor trackTint_{182, 182, 182};
    Image progressImage_;
    Image trackImage_;
};

} // namespace platform
