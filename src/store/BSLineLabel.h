#pragma once
// The struck-through price label of the store's price rows, covers and book detail header:
// every text set on it is shown in "Heiti SC" (where installed) at the label's size, in its
// text colour, with one line through it in the strike colour.

#include "platform/views/Label.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class BSLineLabel : public platform::Label {
    Q_OBJECT

public:
    static constexpr const char* kFontFamily = "Heiti SC";
    // The strike's alpha when no colour of its own is set.
    static constexpr double kDefaultStrikeAlpha = 0.84;

    explicit BSLineLabel(const QRectF& frame = QRectF());

    // Shows the text struck through.
    void setText(const QString& text);

    // Invalid (none) by default: the strike takes the text colour at kDefaultStrikeAlpha.
    QColor strikeThroughColor() const { return strikeThroughColor_; }
    void setStrikeThroughColor(const QColor& color);
    // The colour the strike is drawn in.
    QColor effectiveStrikeThroughColor() const;
    // The strike's height above the text block's top, or nothing without a text.
    std::optional<double> strikeThroughY() const;

protected:
    void drawTextInRect(QPainter& painter, const QRectF& rect) override;

private:
    QFont shownFont() const;

    QColor strikeThroughColor_;
};
