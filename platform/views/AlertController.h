#pragma once
// An alert (a box in the middle of a dimmed screen) or an action sheet (a list of choices
// from the bottom; on a tablet a popover where the caller gave it a source). Title, message,
// actions with styles and, for alerts, text fields. Present it like any controller; a tap on an
// enabled action dismisses it, then runs the action's handler.
//
// At most one cancel action: another one is refused. Text fields go into alerts only, drawn as
// rounded white boxes with their text inset. An action sheet on a tablet is a popover (centred
// without an arrow when the caller gave no source): it shows no cancel button, and a tap outside
// dismisses it and runs the cancel action's handler.

#include "platform/views/AlertAction.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace platform {

class Button;
class Label;
class TextField;
class View;

class AlertController : public ViewController {
    Q_OBJECT

public:
    enum class Style { ActionSheet = 0, Alert = 1 };

    static constexpr qreal kAlertWidth = 270;
    static constexpr qreal kButtonHeight = 44;
    static constexpr qreal kSheetButtonHeight = 57;
    static constexpr qreal kSheetMargin = 8;
    static constexpr qreal kCornerRadius = 13;
    static constexpr qreal kTextFieldHeight = 28;
    static constexpr qreal kTextFieldCornerRadius = 5;
    static constexpr qreal kTextFieldPadding = 6;

    AlertController(const QString& title, const QString& message, Style style,
                    QObject* parent = nullptr);
    ~AlertController() override;

    QString message() const { return message_; }
    void setMessage(const QString& message);
    Style preferredStyle() const { return style_; }

    // The alert takes actions without QObject parent. False for a second cancel action.
    bool addAction(AlertAction* action);
    std::vector<AlertAction*> actions() const;
    // Drawn bold; a return in a text field triggers it.
    AlertAction* preferredAction() const { return preferred_; }
    void setPreferredAction(AlertAction* action);
    // Alerts only (nullptr for an action sheet). `configure` runs on the new field at once.
    TextField* addTextField(const std::function<void(TextField*)>& configure = {});
    std::vector<TextField*> textFields() const;

    // The button showing `action`, once the view is loaded.
    Button* buttonForAction(const AlertAction* action) const;
    Label* titleLabel() const { return titleLabel_; }
    Label* messageLabel() const { return messageLabel_; }
    // Dismisses, then runs the action's handler (what a tap on its button does).
    void performAction(AlertAction* action);
    // The size the alert's panel needs.
    QSizeF contentSize() const;
    // True for an action sheet shown as a popover (its cancel action has no button).
    bool isPopoverSheet() const;

protected:
    void loadView() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    std::unique_ptr<PresentationController>
    makePresentationController(ViewController* presenting) override;

private:
    struct Parts;
    void build();
    // Places the parts in `width`; answers the height.
    qreal layoutParts(qreal width) const;
    std::vector<AlertAction*> orderedActions() const;

    QString message_;
    Style style_;
    std::vector<QPointer<AlertAction>> actions_;
    QPointer<AlertAction> preferred_;
    std::vector<QPointer<TextField>> textFields_;
    QPointer<Label> titleLabel_;
    QPointer<Label> messageLabel_;
    QPointer<View> panel_;
    QPointer<View> cancelPanel_;
    std::vector<std::pair<QPointer<AlertAction>, QPointer<Button>>> buttons_;
    std::vector<QPointer<View>> separators_;
    bool acting_ = false;
};

} // namespace platform
