/*
 * Styles a label as a badge and resizes it whenever its text is set; counts go through the same
 * path as text.
 */
#include "ui/NotificationIndicator.h"

#include "ui/QVCategory.h"

namespace {
constexpr qreal kOneCharacterWidth = 18;
constexpr qreal kWidthPerCharacter = 7;
} // namespace

NotificationIndicator::NotificationIndicator(const QRectF& frame)
    : Label(frame) {
    setTextColor(Qt::white);
    setTextAlignment(platform::TextAlignment::Center);
    QFont font{QString::fromLatin1(kFontFamily)};
    font.setPointSizeF(12);
    setFont(font);
    // Half of the 18-point width for one character.
    setCornerRadius(9);
    setClipsToBounds(true);
}

void NotificationIndicator::setText(const QString& text) {
    Label::setText(text);
    // Three characters give 7 x 2 + 18 = 32. An empty text gives 11, and a minus sign counts as a
    // character.
    QVCategory::setWidth(*this, kWidthPerCharacter * (text.size() - 1) + kOneCharacterWidth);
}

void NotificationIndicator::setCount(long count) {
    setText(QString::number(count));
}
