#pragma once
// A picker of a colour in hue, saturation and brightness: the colour wheel on top and the
// brightness slider at the bottom. The wheel picks hue and saturation, the slider the
// brightness; the delegate hears every change a user makes, never a colour set in code.

#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"
#include "reader-tools/BrightnessSlider.h"
#include "reader-tools/HSVColor.h"
#include "reader-tools/HSVColorMapView.h"
#include "reader-tools/HSVColorPickerDelegate.h"

#include <QtCore/QPointer>

class HSVColorPicker : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kSliderHeight = 44;
    static constexpr qreal kSliderInset = 32;
    static inline const QColor kBackgroundColor{252, 252, 252};

    // The wheel's top frame.
    static qreal appreciateMarginTop();
    // The wheel with its frame, the slider and gap(), less the wheel's bottom frame.
    static qreal appreciateHeight();
    // The room under the slider: 8 points on a phone, 16 on a tablet.
    static qreal gap();

    explicit HSVColorPicker(const QRectF& frame = QRectF(), const HSVColor& hsv = HSVColor());

    HSVColor hsv() const { return hsv_; }
    // Shows a colour (cross and thumb move) without telling the delegate.
    void reloadWithHSVColor(const HSVColor& hsv);

    HSVColorPickerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(HSVColorPickerDelegate* delegate) { delegate_.reset(delegate); }

    HSVColorMapView* mapView() const { return mapView_; }
    BrightnessSlider* bSlider() const { return bSlider_; }

    // The parts' ValueChanged handlers.
    void didChangeMapViewValue(HSVColorMapView* mapView);
    void didChangeSliderValue(BrightnessSlider* slider);

protected:
    void layoutSubviews() override;

private:
    void hsvColorPickerCommonInit();
    void tellDelegate();

    QPointer<HSVColorMapView> mapView_;
    QPointer<BrightnessSlider> bSlider_;
    platform::WeakDelegate<HSVColorPickerDelegate> delegate_;
    HSVColor hsv_;
};
