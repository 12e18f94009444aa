#pragma once
// A label of up to three centred lines of 14 characters each (UTF-16 units), for the gift-pack
// popup's texts that may be long: a text of more than 42 characters is not shown at all, and
// lines a shorter text does not reach keep what they had. Main thread.

#include "platform/views/View.h"

#include <QtGui/QColor>

namespace platform {
class Label;
} // namespace platform

class ThreeLinesLable : public platform::View {
    Q_OBJECT
public:
    static constexpr qsizetype kLineLength = 14;
    static constexpr qsizetype kLineCount = 3;

    // The font is the bold system font of 12 points times `unit`.
    ThreeLinesLable(const QRectF& frame, const QColor& textColor, qreal unit);

    platform::Label* label1() const { return label1_; }
    platform::Label* label2() const { return label2_; }
    platform::Label* label3() const { return label3_; }

    void setLableText(const QString& text);

private:
    platform::Label* label1_ = nullptr;
    platform::Label* label2_ = nullptr;
    platform::Label* label3_ = nullptr;
};
