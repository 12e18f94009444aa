/*
 * Keeps a colour wheel and a brightness slider in step around one colour, hsv_. A pick on the
 * wheel updates hue and saturation and is passed on to the slider; a move of the slider changes
 * only the brightness; both then tell the delegate. reloadWithHSVColor pushes a colour into both
 * parts and leaves the delegate out.
 */
#include "reader-tools/HSVColorPicker.h"

#include "platform/core/DeviceProfile.h"

qreal HSVColorPicker::gap() {
    return platform::DeviceProfile::current().isPad() ? 16 : 8;
}

qreal HSVColorPicker::appreciateMarginTop() {
    return HSVColorMapView::appreciateContentInsets().top;
}

qreal HSVColorPicker::appreciateHeight() {
    // With a 200-point wheel on a phone: 232 + 44 + 8 - 16 = 268.
    return HSVColorMapView::appreciateSize().height() + kSliderHeight + gap() -
           HSVColorMapView::kContentInset;
}

HSVColorPicker::HSVColorPicker(const QRectF& frame, const HSVColor& hsv)
    : View(frame)
    , hsv_(hsv) {
    hsvColorPickerCommonInit();
}

void HSVColorPicker::hsvColorPickerCommonInit() {
    setBackgroundColor(kBackgroundColor);

    mapView_ = new HSVColorMapView(QRectF(), hsv_);
    mapView_->addTarget(this, &HSVColorPicker::didChangeMapViewValue,
                        platform::Control::ValueChanged);
    addSubview(mapView_);

    bSlider_ = new BrightnessSlider(
        QRectF(kSliderInset, 0, bounds().width() - kSliderInset * 2, kSliderHeight), hsv_.v);
    bSlider_->updateWithHSVColor(hsv_, false);
    bSlider_->addTarget(this, &HSVColorPicker::didChangeSliderValue,
                        platform::Control::ValueChanged);
    addSubview(bSlider_);
    setNeedsLayout();
}

void HSVColorPicker::layoutSubviews() {
    const QRectF box = bounds();
    const QSizeF map = mapView_->frame().size();
    mapView_->setFrame(QRectF((box.width() - map.width()) / 2, 0, map.width(), map.height()));
    // At a height of 268 the slider starts at 224 and the wheel's picture ends at 216, which
    // leaves the phone's gap of 8. The wheel's empty bottom frame overlaps the slider's top.
    bSlider_->setFrame(QRectF(kSliderInset, box.height() - kSliderHeight,
                              box.width() - kSliderInset * 2, kSliderHeight));
}

void HSVColorPicker::reloadWithHSVColor(const HSVColor& hsv) {
    hsv_ = hsv;
    mapView_->setHsv(hsv);
    bSlider_->updateWithHSVColor(hsv, true);
}

void HSVColorPicker::didChangeMapViewValue(HSVColorMapView* mapView) {
    // The wheel picks hue and saturation; the brightness stays the slider's.
    hsv_.h = mapView->hsv().h;
    // The fields are copied one by one because a pick sets the wheel's own brightness to 1, which
    // would overwrite the slider's.
    hsv_.s = mapView->hsv().s;
    bSlider_->updateWithHSVColor(hsv_, false);
    tellDelegate();
}

void HSVColorPicker::didChangeSliderValue(BrightnessSlider* slider) {
    // The wheel is not updated, since the place of its cross does not depend on brightness.
    hsv_.v = slider->brightness();
    tellDelegate();
}

void HSVColorPicker::tellDelegate() {
    if (HSVColorPickerDelegate* delegate = delegate_.get()) {
        delegate->hsvColorPicker(this, hsv_.color());
    }
}
