#pragma once
// The block a list shows when it has nothing to show: an illustration, a title, a smaller
// explanatory text and up to two wide buttons (green above red). Title, text and buttons stay
// hidden until their setters run; the block is laid out for the phone or the tablet, centred
// in a short view (compact layout), or near the top of a tablet modal sheet.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

class ResultSectionView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kButtonImageName = "Border_Btn_Red_S44";
    static constexpr qreal kIconWidth = 248;
    static constexpr qreal kIconHeight = 128;
    static constexpr qreal kButtonHeight = 44;
    static constexpr qreal kDescriptionGap = 8;
    static constexpr qreal kMaxDescriptionHeight = 128;
    static constexpr qreal kModalIconTop = 32;

    explicit ResultSectionView(const QRectF& frame = QRectF());

    void setImage(const platform::Image& image);
    // The colour of the title and the description.
    void setTextColor(const QColor& color);
    // Sets and shows both texts.
    void setTitle(const QString& title, const QString& littleTitle);
    // Sets and shows the description and hides the title (the description moves up).
    void setLittleTitle(const QString& text);
    // Titles the button, adds the target and action for touch-up-inside (earlier ones stay) and
    // shows the button.
    template <class T, class M>
    void setRedBtnTitle(const QString& title, T* target, M action) {
        showButton(*redBtn_, title);
        redBtn_->addTarget(target, action, platform::Control::TouchUpInside);
    }
    template <class T, class M>
    void setGreenBtnTitle(const QString& title, T* target, M action) {
        showButton(*greenBtn_, title);
        greenBtn_->addTarget(target, action, platform::Control::TouchUpInside);
    }

    bool isModalForIpad() const { return isModalForIpad_; }
    // Takes effect at the next layout.
    void setIsModalForIpad(bool modal);
    bool compactLayout() const { return compactLayout_; }
    void setCompactLayout(bool compact);

    platform::ImageView* iconView() const { return iconView_; }
    platform::Label* titleLb() const { return titleLb_; }
    platform::Label* descriptionLb() const { return descriptionLb_; }
    platform::Button* greenBtn() const { return greenBtn_; }
    platform::Button* redBtn() const { return redBtn_; }

protected:
    void layoutSubviews() override;

private:
    void showButton(platform::Button& button, const QString& title);

    bool isModalForIpad_ = false;
    bool compactLayout_ = false;
    QPointer<platform::ImageView> iconView_;
    QPointer<platform::Label> titleLb_;
    QPointer<platform::Label> descriptionLb_;
    QPointer<platform::Button> greenBtn_;
    QPointer<platform::Button> redBtn_;
};
