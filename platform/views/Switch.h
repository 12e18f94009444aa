#pragma once
// An on/off control: a rounded track and a round thumb that slides to the side of the state.
// A tap toggles it; dragging the thumb sets it by the side the thumb ends on. A user's change
// sends ValueChanged when the finger lifts; setOn() sends nothing. Always 51 x 31 points.

#include "platform/views/Control.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <optional>

namespace platform {

class Switch : public Control {
    Q_OBJECT

public:
    static constexpr qreal kWidth = 51;
    static constexpr qreal kHeight = 31;

    // Keeps the frame's origin; the size is always kWidth x kHeight.
    explicit Switch(const QRectF& frame = QRectF());
    ~Switch() override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    // The track's colour while on (green by default).
    QColor onTintColor() const { return onTintColor_; }
    void setOnTintColor(const QColor& color);
    // The thumb's colour (white by default).
    QColor thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(const QColor& color);
    // The track's border while off (light grey by default).
    QColor offBorderColor() const { return offBorderColor_; }
    void setOffBorderColor(const QColor& color);

    // Where the thumb is drawn now, in bounds coordinates (follows a drag and the animation).
    QRectF thumbFrame() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;
    bool beginTracking(Touch* touch, Event* event) override;
    bool continueTracking(Touch* touch, Event* event) override;
    void endTracking(Touch* touch, Event* event) override;
    void cancelTracking(Event* event) override;
    bool blocksAncestorTap() const override { return true; }

private:
    // Places the thumb at `thumbX` (or the side of the state) and colours the track.
    void layoutParts(bool showOn, std::optional<qreal> thumbX = std::nullopt);
    qreal thumbXFor(bool on) const;

    bool on_ = false;
    QColor onTintColor_{76, 217, 100};
    QColor thumbTintColor_{255, 255, 255};
    QColor offBorderColor_{229, 229, 234};
    QPointer<View> track_;
    QPointer<View> thumb_;
    qreal touchStartX_ = 0;
    qreal thumbStartX_ = 0;
    bool dragged_ = false;
};

} // namespace platform
