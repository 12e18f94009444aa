#pragma once
// A dialog whose buttons run closures: a title, a message and one or more buttons in a box in
// the middle of a dimmed window. Two buttons sit side by side (the cancel one on the left), more
// are stacked. A tap dismisses the dialog, then runs the button's closure.
//
// Made with new; show() puts it over the key window (or the window given), which owns it from
// then on; it leaves the window and is deleted once dismissed. Main thread only.

#include "platform/components/ClosureButtonView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace platform {

class Label;

class BlockAlertView : public ClosureButtonView {
    Q_OBJECT

public:
    static constexpr qreal kBoxWidth = 270;
    static constexpr qreal kButtonHeight = 44;
    static constexpr double kFadeSeconds = 0.2;

    BlockAlertView(const QString& title, const QString& message);
    ~BlockAlertView() override;

    QString title() const { return title_; }
    QString message() const { return message_; }

    // Over the key window, or over `window` when given; with no window it does nothing.
    void show(View* window = nullptr);
    // Dismisses as a tap on the button would: hides, then runs its closure. An index out of
    // range only dismisses.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // Called after every dismissal with the index (−1 when dismissed without a button).
    void setDidDismiss(std::function<void(int index)> didDismiss) {
        didDismiss_ = std::move(didDismiss);
    }

protected:
    void layoutSubviews() override;

private:
    void buildViews();

    QString title_;
    QString message_;
    std::function<void(int)> didDismiss_;
    QPointer<View> box_;
    QPointer<Label> titleLabel_;
    QPointer<Label> messageLabel_;
};

} // namespace platform
