#pragma once
// The spinning wheel that says "working": twelve spokes that turn one step at a time while
// animating, on the platform clock. Hidden while stopped unless told otherwise.

#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

namespace platform {

class ActivityIndicator : public View {
    Q_OBJECT

public:
    // Numbered as the platform numbers them: a 37-point white wheel, 20-point white and grey.
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };

    static constexpr double kTurnSeconds = 1.0;
    static constexpr int kSpokes = 12;

    // Sized for the style, at the origin.
    explicit ActivityIndicator(Style style = Style::White);
    // At `frame`; the wheel is centred in it at the style's size.
    ActivityIndicator(const QRectF& frame, Style style);
    ~ActivityIndicator() override;

    Style style() const { return style_; }
    void setStyle(Style style);
    // The spokes' colour: the style's unless set.
    QColor color() const;
    void setColor(const QColor& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The spoke drawn brightest now, 0..kSpokes-1 (follows the clock while animating).
    int currentStep() const;

    static QSizeF sizeForStyle(Style style);
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;

private:
    class Wheel;
    void refresh();

    Style style_;
    QColor color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    QPointer<Wheel> wheel_;
};

} // namespace platform
