#pragma once
// A picture over a caption, with a transparent button over both that takes the taps.

#include "platform/views/Button.h"
#include "platform/views/Control.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ImageLableBtn : public platform::View {
    Q_OBJECT

public:
    explicit ImageLableBtn(const QRectF& frame);

    platform::Button* button() const { return button_; }
    platform::ImageView* topImage() const { return topImage_; }
    platform::Label* bottomLabel() const { return bottomLabel_; }

    void setImageTextTextColor(const platform::Image& image, const QString& text,
                               const QColor& textColor);
    // Touch-up-inside on the button.
    void addTargetAction(QObject* target, platform::Control::Action action);
    void setEnabled(bool enabled);

private:
    QPointer<platform::Button> button_;
    QPointer<platform::ImageView> topImage_;
    QPointer<platform::Label> bottomLabel_;
};
