#pragma once
// The small icon-and-title entry of an outside login (WeChat): an icon on the left, a grey
// title after it and a clear button over the whole control that takes the touches.

#include "platform/views/Button.h"
#include "platform/views/Control.h"

#include <QtCore/QPointer>

namespace platform {
class ImageView;
class Label;
} // namespace platform

class ThirdPartyLoginBtn : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kIconWidth = 18;
    static constexpr qreal kIconHeight = 15;
    static constexpr qreal kTitleGap = 5;
    static constexpr qreal kTitleFontSize = 12;
    static constexpr int kTitleGrey = 165;

    explicit ThirdPartyLoginBtn(const QRectF& frame = QRectF());

    platform::ImageView* iconImageView() const { return iconImageView_; }
    platform::Label* titleLab() const { return titleLab_; }
    platform::Button* operationBtn() const { return operationBtn_; }

    // Forwarded to operationBtn, so the whole control reacts.
    template <class T>
    void addTarget(T* target, void (T::*method)(), unsigned events) {
        operationBtn_->addTarget(target, method, events);
    }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> iconImageView_;
    QPointer<platform::Label> titleLab_;
    QPointer<platform::Button> operationBtn_;
};
