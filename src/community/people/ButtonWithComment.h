#pragma once
// A counter button: a large number above a small caption ("关注", "粉丝").

#include "platform/views/Button.h"

#include <QtCore/QPointer>

namespace platform {
class Label;
}

class ButtonWithComment : public platform::Button {
    Q_OBJECT

public:
    explicit ButtonWithComment(const QRectF& frame = QRectF());

    platform::Label* topLabel() const { return topLabel_; }
    platform::Label* underLabel() const { return underLabel_; }

    // The caption, then the number through updateTopLabelText.
    void setTopLabelText(const QString& number, const QString& caption);
    // Shows a number of 0 or more; an empty text or a negative number (unknown) keeps the
    // number shown.
    void updateTopLabelText(const QString& number);

private:
    QPointer<platform::Label> topLabel_;
    QPointer<platform::Label> underLabel_;
};
