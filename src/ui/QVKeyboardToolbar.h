#pragma once
// A light bar to sit above the on-screen keyboard, with a grey "取消" button at the left and a
// red "完成" at the right, under a grey hairline.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"

#include <QtCore/QPointer>

class QVKeyboardToolbar;

class QVKeyboardToolbarDelegate {
public:
    virtual ~QVKeyboardToolbarDelegate() = default;
    // A button was tapped: index 0 the cancel button, 1 the done button.
    virtual void QVKeyboardToolbarClickedButton(QVKeyboardToolbar* toolbar,
                                                platform::Button* button, int atIndex) {
        Q_UNUSED(toolbar);
        Q_UNUSED(button);
        Q_UNUSED(atIndex);
    }
};

class QVKeyboardToolbar : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kDoneTitle[] = "完成";
    static constexpr char kBackgroundColor[] = "#f0f1f2";
    static constexpr char kLineColor[] = "#bfbfbf";
    static constexpr char kCancelColor[] = "#848689";
    static constexpr char kDoneColor[] = "#f15353";
    static constexpr qreal kButtonSide = 42;
    static constexpr qreal kButtonMargin = 7;
    static constexpr qreal kFontSize = 16;

    explicit QVKeyboardToolbar(const QRectF& frame = QRectF());

    // The caller owns the toolbar until it joins a view.
    static QVKeyboardToolbar* toolbarWithFrame(const QRectF& frame);
    static QVKeyboardToolbar* toolbarWithFrame(const QRectF& frame, const QString& leftButtonTitle,
                                               const QString& rightButtonTitle);

    // One toolbar button: the title in `titleColor` (a hex text), dark grey while pressed.
    platform::Button* buttonWithTitle(const QString& title, const QRectF& frame,
                                      const char* titleColor);
    void clickButton(platform::Button* button);

    platform::Button* leftButton() const { return leftButton_; }
    platform::Button* rightButton() const { return rightButton_; }
    int type() const { return type_; }
    QVKeyboardToolbarDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(QVKeyboardToolbarDelegate* delegate) { delegate_ = delegate; }

private:
    QPointer<platform::Button> leftButton_;
    QPointer<platform::Button> rightButton_;
    int type_ = 0;
    QVKeyboardToolbarDelegate* delegate_ = nullptr;
};
