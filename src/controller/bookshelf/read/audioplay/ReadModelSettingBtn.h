#pragma once
// One of the read-aloud panel's two mode buttons: a label, an icon to its right, and an
// invisible button over the whole view that reports the tap.

#include "platform/views/View.h"

#include <QtGui/QColor>

namespace platform {
class Button;
class Image;
class ImageView;
class Label;
} // namespace platform

class ReadModelSettingBtn : public platform::View {
    Q_OBJECT

public:
    ReadModelSettingBtn(const QRectF& frame, const QString& title, const platform::Image& icon);

    platform::Label* modelLabel() const { return modelLabel_; }
    platform::ImageView* modelImageView() const { return modelImageView_; }
    platform::Button* modelButton() const { return modelButton_; }
    // The label in `color`, and the icon drawn as a template in the same colour.
    void setTitleColor(const QColor& color, const platform::Image& image);

protected:
    void layoutSubviews() override;

private:
    platform::Label* modelLabel_ = nullptr;
    platform::ImageView* modelImageView_ = nullptr;
    platform::Button* modelButton_ = nullptr;
};
