#pragma once
// An action sheet whose buttons run closures: an optional title over a column of buttons and a
// separate cancel button, sliding up from the bottom of a dimmed window. A tap on a button or
// on the dimmed part (which counts as cancel) dismisses the sheet, then runs the closure.
//
// Made with new; showInView() puts it over the window of the given view, which owns it from then
// on; it leaves the window and is deleted once dismissed. Main thread only.

#include "platform/components/ClosureButtonView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace platform {

class Label;

class BlockActionSheet : public ClosureButtonView {
    Q_OBJECT

public:
    static constexpr qreal kButtonHeight = 50;
    static constexpr qreal kMargin = 8;
    static constexpr double kSlideSeconds = 0.25;

    explicit BlockActionSheet(const QString& title = QString());
    ~BlockActionSheet() override;

    QString title() const { return title_; }

    // The sheet's panel (for tests and callers that place things by it).
    View* panel() const { return panel_; }
    // A caller's view shown above the buttons at its own height and the panel's width (a grid of
    // share targets, a picker). The sheet takes it.
    View* contentView() const { return contentView_; }
    void setContentView(View* view);

    // Over the window of `view` (the key window when none); nothing without a window.
    void showInView(View* view);
    // Dismisses as a tap on the button would; an index out of range only dismisses.
    void dismissWithClickedButtonIndex(int index, bool animated);

    void touchesEnded(const TouchSet& touches, Event* event) override;

protected:
    void layoutSubviews() override;

private:
    void buildViews();
    qreal panelHeight() const;

    QString title_;
    QPointer<View> panel_;
    QPointer<View> group_;
    QPointer<View> contentView_;
    qreal contentHeight_ = 0;
    QPointer<Label> titleLabel_;
};

} // namespace platform
