#pragma once
// A selection handle of the reading page: a blue bar as high as the line at one edge of the
// selection, with a round knob above it (the start handle) or below it (the end handle), which
// the reader drags to move that edge. The handle is at least 44 points high so that the finger
// finds it; the bar sits in its middle column.

#include "platform/views/Button.h"

#include <QtCore/QPointF>

class TextSelectionEndBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr double kSize = 44;
    static constexpr double kMinHeight = 44;
    static constexpr double kBarWidth = 3;
    // Between the bar and the edge of the handle that the knob takes.
    static constexpr double kKnobGap = 16;
    static const QColor kBarColor;
    static const QString kKnobImageName;

    // `initWithSelectPos:`: 44 x 44 at the origin, transparent; `isAtEnd` false for the start.
    explicit TextSelectionEndBtn(bool isAtEnd);

    bool isAtEnd() const { return isAtEnd_; }
    qint64 offsetInChapter() const { return offsetInChapter_; }
    void setOffsetInChapter(qint64 offset) { offsetInChapter_ = offset; }
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double height) { lineHeight_ = height; }

    // Places the handle so that its bar covers the line of height `height` whose top is
    // `position` (in the parent view). A position or height that is not a finite number leaves
    // the handle as it is.
    void updateHeight(double height, const QPointF& position);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    const bool isAtEnd_;
    qint64 offsetInChapter_ = 0;
    double lineHeight_ = 0;
};
