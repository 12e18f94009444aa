#pragma once
// The text field of the kit's input dialogs: text inset 13 points from the left, a square clear
// button at the right edge, and a light grey placeholder in the system font of 15 points.

#include "platform/views/TextField.h"

class CustomTextField : public platform::TextField {
    Q_OBJECT

public:
    using platform::TextField::TextField;

    // (13, 0, w - h, h).
    QRectF editingRectForBounds(const QRectF& bounds) const override;
    // The bounds inset by 13 across and 4.5 down.
    QRectF placeholderRectForBounds(const QRectF& bounds) const override;
    // (w - h + 1, 0, h, h).
    QRectF clearButtonRectForBounds(const QRectF& bounds) const override;

protected:
    void drawPlaceholderInRect(QPainter& painter, const QRectF& rect) override;
};
