#pragma once
// The colour wheel: hue by angle (red at 3 o'clock, counter-clockwise), saturation by the
// distance from the white centre, with a cross marking the picked colour. A tap or a drag on
// the wheel picks hue and saturation (brightness 1) and sends ValueChanged; a drag picks the
// point 16 points up and left of the finger so that the finger does not hide the cross.

#include "platform/core/EdgeInsets.h"
#include "platform/views/Control.h"
#include "platform/views/GestureRecognizer.h"
#include "platform/views/Image.h"
#include "reader-tools/HSVColor.h"

#include <QtCore/QPointer>

namespace platform {
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform

class HSVColorMapView : public platform::Control, public platform::GestureRecognizerDelegate {
    Q_OBJECT

public:
    static constexpr char kColorMapImageName[] = "Reader_ColorWheel";
    static constexpr char kCursorImageName[] = "Reader_ColorPicker_Cross";
    // The frame around the wheel, on every side.
    static constexpr qreal kContentInset = 16;
    // How far up and left of a dragging finger the picked point lies.
    static constexpr qreal kDragOffset = 16;
    // The cross glides to a colour set in code as a layer's implicit move would.
    static constexpr double kCursorMoveDuration = 0.25;
    // The wheel's width when its picture is missing, so the picker keeps its shape.
    static constexpr qreal kFallbackWheelWidth = 200;

    // The wheel picture.
    static platform::Image colorMap();
    // The wheel's width plus the frame, in both directions.
    static QSizeF appreciateSize();
    static platform::EdgeInsets appreciateContentInsets();

    // The frame's size is replaced by appreciateSize(); the origin is kept.
    explicit HSVColorMapView(const QRectF& frame = QRectF(), const HSVColor& hsv = HSVColor());

    HSVColor hsv() const { return hsv_; }
    // Moves the cross to the colour's hue and saturation (the brightness is only kept).
    void setHsv(const HSVColor& hsv);

    // The wheel (centred in the view) and the cross inside it, at the picked point in the
    // wheel's coordinates.
    platform::View* mapLayer() const { return mapLayer_; }
    platform::View* cursorLayer() const { return cursorLayer_; }

    // The wheel's own recognisers begin only within the wheel's circle (the rim included).
    bool gestureRecognizerShouldBegin(platform::GestureRecognizer* recognizer) override;
    void handleTap(platform::TapGestureRecognizer* recognizer);
    void handlePan(platform::PanGestureRecognizer* recognizer);
    // Picks the colour at `point` (view coordinates) less `offset` in both directions; a point
    // beyond the rim picks the rim in the same direction.
    void updateOffset(const QPointF& point, qreal offset);

private:
    void hsvCommonInit();
    // Half the wheel's width.
    float radius() const;

    QPointer<platform::View> mapLayer_;
    QPointer<platform::View> cursorLayer_;
    HSVColor hsv_;
};
