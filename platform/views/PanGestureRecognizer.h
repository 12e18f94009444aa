#pragma once
// Recognises a drag: begins once the touches' centroid has moved 10 points from where they came
// down (with between minimum and maximum touches), reports Changed on every move, and ends when
// the last touch lifts. Translation and velocity are measured in any view's coordinates.

#include "platform/views/GestureRecognizer.h"
#include "platform/views/VelocityTracker.h"

#include <QtCore/QPointF>

#include <climits>

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT

public:
    // Movement, in points, before a pan begins.
    static constexpr qreal kHysteresis = 10;

    explicit PanGestureRecognizer(QObject* parent = nullptr);

    bool isContinuous() const override { return true; }

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int count);
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int count);

    // The movement of the centroid since the touches came down (or since setTranslation), in
    // `view`'s coordinates; nullptr gives window coordinates. Also answers before the pan began
    // (in gestureRecognizerShouldBegin), from the first touch down.
    QPointF translationInView(const View* view) const;
    // Makes the translation in `view` read `translation` from here on.
    void setTranslation(const QPointF& translation, const View* view);
    // Points per second in `view`'s coordinates, over the last 100 ms of movement; zero when the
    // touches have rested longer than that.
    QPointF velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void reset() override;

private:
    void rebaseAfterTouchChange(const QPointF& oldCentroid);
    void addSample();
    QPointF currentCentroid() const;

    int minimumTouches_ = 1;
    int maximumTouches_ = INT_MAX;
    // Window coordinates of where the translation is measured from.
    QPointF origin_;
    QPointF lastCentroid_;
    bool tracking_ = false;
    VelocityTracker<QPointF> samples_;
    QPointF endVelocity_;
};

} // namespace platform
