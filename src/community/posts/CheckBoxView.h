#pragma once
// A labelled check box ("同时转发"): a square box and its label, red when checked. A transparent
// button covers the box and the label's start for a caller to wire; the view has no action of
// its own. No screen shows one yet.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class CheckBoxView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kLabelText[] = "同时转发";
    static constexpr int kCheckedRed = 217;
    static constexpr int kCheckedGreen = 65;
    static constexpr int kCheckedBlue = 78;
    static constexpr int kBoxGrey = 242;
    static constexpr int kLabelGrey = 51;

    explicit CheckBoxView(const QRectF& frame = QRectF());
    ~CheckBoxView() override;

    // The view's height: 24.
    static double checkBoxViewHight();

    bool isChecked() const { return isChecked_; }
    // Stores the state and recolours the box and the label.
    void setIsChecked(bool checked);

    platform::ImageView* imageView() const { return imageView_; }
    platform::Label* label() const { return label_; }
    platform::Button* button() const { return button_; }

protected:
    void layoutSubviews() override;

private:
    bool isChecked_ = false;
    QPointer<platform::ImageView> imageView_;
    QPointer<platform::Label> label_;
    QPointer<platform::Button> button_;
};
