#pragma once
// A count badge: white centred text in "HelveticaNeue" 12 in a pill whose width grows by 7
// points a character from 18 points for one.

#include "platform/views/Label.h"

class NotificationIndicator : public platform::Label {
    Q_OBJECT

public:
    static constexpr const char* kFontFamily = "HelveticaNeue";

    explicit NotificationIndicator(const QRectF& frame = QRectF());

    // The text, and the width 7 x (characters - 1) + 18.
    void setText(const QString& text);
    void setCount(long count);
};
