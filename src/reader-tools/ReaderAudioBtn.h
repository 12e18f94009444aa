#pragma once
// The top bar's read-aloud button: a template picture in a 24-point square centred in the
// button, tinted with the reader's text colour. The reading screen may replace the picture
// (an audio-track or read-aloud icon); ReaderSearchBtn is the same with another picture.

#include "platform/views/Button.h"

#include <memory>

class ReaderAudioBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr char kBtnImageName[] = "Reader_Btn_Audio";
    // The side of the square the picture is shown in.
    static constexpr qreal kImageSide = 24;

    explicit ReaderAudioBtn(Type type = Type::Custom, const QRectF& frame = QRectF());
    // A button of `type`; the caller owns it until it joins a superview.
    static std::unique_ptr<ReaderAudioBtn> buttonWithType(Type type);

    // The picture of the class (overridden by the search button).
    virtual platform::Image btnImg() const;
    platform::Image btnImage() const { return btnImage_; }
    // Shows a template copy of `image`; a null picture shows the class's picture again.
    void setBtnImage(const platform::Image& image);
    // Takes the reader's text colour now.
    void updateTintColor();
    void updateTextColor() { updateTintColor(); }

protected:
    void layoutSubviews() override;
    // Both the class picture and the tint are set here, after the subclass exists.
    void setUp();

private:
    platform::Image btnImage_;
};
