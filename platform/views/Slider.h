#pragma once
// A control for a value in a range: a track filled up to a round thumb the user drags. Track
// and thumb colours or pictures per state, pictures at the ends, and continuous or final
// ValueChanged events while the thumb moves.
//
// The parts are subviews the slider owns and places in layoutSubviews() from
// trackRectForBounds() and thumbRectForBounds(), which subclasses may override; views a
// subclass inserts at index 0 lie behind them. Only a touch that starts on the thumb moves it;
// while it does, an ancestor's recognisers do not begin.

#include "platform/core/ObservableProperty.h"
#include "platform/views/Control.h"
#include "platform/views/Image.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <map>

namespace platform {

class ImageView;

class Slider : public Control {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 31;
    static constexpr qreal kThumbSize = 28;
    static constexpr qreal kTrackHeight = 2;

    explicit Slider(const QRectF& frame = QRectF());
    ~Slider() override;

    // ---- Value ----
    float value() const { return value_; }
    // Clamped to the range; sends nothing.
    virtual void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    // True by default: ValueChanged while dragging; false: once when the finger lifts.
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // ---- Look ----
    // The filled part: the tint colour unless set.
    QColor minimumTrackTintColor() const;
    virtual void setMinimumTrackTintColor(const QColor& color);
    QColor maximumTrackTintColor() const { return maximumTrackTint_; }
    virtual void setMaximumTrackTintColor(const QColor& color);
    QColor thumbTintColor() const { return thumbTint_; }
    virtual void setThumbTintColor(const QColor& color);
    void setThumbImage(const Image& image, unsigned state = StateNormal);
    Image thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(const Image& image, unsigned state = StateNormal);
    Image minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImage(const Image& image, unsigned state = StateNormal);
    Image maximumTrackImageForState(unsigned state) const;
    Image minimumValueImage() const { return minimumValueImage_; }
    void setMinimumValueImage(const Image& image);
    Image maximumValueImage() const { return maximumValueImage_; }
    void setMaximumValueImage(const Image& image);

    // ---- Geometry (bounds coordinates) ----
    virtual QRectF minimumValueImageRectForBounds(const QRectF& bounds) const;
    virtual QRectF maximumValueImageRectForBounds(const QRectF& bounds) const;
    virtual QRectF trackRectForBounds(const QRectF& bounds) const;
    virtual QRectF thumbRectForBounds(const QRectF& bounds, const QRectF& trackRect,
                                      float value) const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override;

protected:
    void layoutSubviews() override;
    void stateDidChange() override;
    void tintColorDidChange() override;
    bool beginTracking(Touch* touch, Event* event) override;
    bool continueTracking(Touch* touch, Event* event) override;
    void endTracking(Touch* touch, Event* event) override;
    void cancelTracking(Event* event) override;

public:
    // Told when the thumb is grabbed (false to true) and let go or cancelled (true to false).
    ObservableProperty<bool>& trackingChanges() { return trackingChanges_; }

private:
    static Image forState(const std::map<unsigned, Image>& images, unsigned state);
    QSizeF thumbSize() const;
    void layoutParts();
    void applyLook();
    float valueAt(qreal thumbCenterX) const;

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    QColor minimumTrackTint_;
    QColor maximumTrackTint_{183, 183, 183};
    QColor thumbTint_{255, 255, 255};
    std::map<unsigned, Image> thumbImages_;
    std::map<unsigned, Image> minimumTrackImages_;
    std::map<unsigned, Image> maximumTrackImages_;
    Image minimumValueImage_;
    Image maximumValueImage_;
    QPointer<ImageView> minimumTrack_;
    QPointer<ImageView> maximumTrack_;
    QPointer<ImageView> thumb_;
    QPointer<ImageView> minimumValueView_;
    QPointer<ImageView> maximumValueView_;
    qreal grabOffset_ = 0;
    float valueAtTouch_ = 0;
    ObservableProperty<bool> trackingChanges_;
};

} // namespace platform
