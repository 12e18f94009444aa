/*
 * Builds and lays out an alert or action sheet from a list of actions, a title, a message and text
 * fields. build() throws away the panel, labels and buttons and makes new ones, so changes to the
 * actions or fields after loading go through it. layoutParts() then places what build() recorded
 * and answers the height, and contentSize() uses that answer to size the view and its
 * presentation. A tap goes to performAction(), which dismisses first and runs the handler
 * afterwards. The acting_ flag is shared with viewDidDisappear(), so one dismissal cannot run both
 * a chosen action and the cancel action.
 */
#include "platform/views/AlertController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/PresentationController.h"
#include "platform/views/Screen.h"
#include "platform/views/TextField.h"
#include "platform/views/View.h"

#include <algorithm>

namespace platform {

namespace {

const QColor kPanelColor(248, 248, 248);
const QColor kSeparatorColor(0, 0, 0, 50);
const QColor kDestructiveColor(255, 59, 48);
const QColor kSheetTitleColor(143, 143, 143);
const QColor kTextFieldBorderColor(0, 0, 0, 64);
constexpr qreal kAlertPadding = 20;
constexpr qreal kSidePadding = 16;
constexpr qreal kLabelGap = 4;
constexpr qreal kFieldGap = 8;
constexpr qreal kSheetTitlePadding = 14;
constexpr qreal kTitleFontSize = 17;
constexpr qreal kMessageFontSize = 13;
constexpr qreal kButtonFontSize = 17;
constexpr qreal kSheetButtonFontSize = 20;

// Places an alert in the middle of a dimmed screen and an action sheet at its bottom.
class AlertPresentation : public PresentationController {
public:
    // Holds the alert weakly: once it is gone, the frame falls back to the whole container and
    // fading is off.
    AlertPresentation(AlertController* alert, ViewController* presenting)
        : PresentationController(alert, presenting, Style::Custom)
        , alert_(alert) {}

    bool hasDimming() const override { return true; }
    bool fades() const override {
        return alert_ && alert_->preferredStyle() == AlertController::Style::Alert;
    }
    QRectF frameOfPresentedViewInContainerView() const override {
        // The frame is relative to the container, so its own origin is dropped and just its size
        // counts.
        const QRectF bounds(QPointF(0, 0), containerBounds().size());
        if (!alert_) {
            return bounds;
        }
        if (alert_->preferredStyle() == AlertController::Style::Alert) {
            QRectF frame(QPointF(0, 0), alert_->contentSize());
            // A 270 by 124 alert in a 320 by 568 container lands at (25, 222).
            frame.moveCenter(bounds.center());
            return frame;
        }
        const QSizeF size = alert_->contentSize();
        // Centred across and kSheetMargin above the bottom: a 359 by 179 sheet in a 375 by 667
        // container starts at (8, 480).
        return QRectF(bounds.center().x() - size.width() / 2,
                      bounds.bottom() - AlertController::kSheetMargin - size.height(), size.width(),
                      size.height());
    }

private:
    QPointer<AlertController> alert_;
};

View* separator(View* parent) {
    auto* line = new View();
    line->setBackgroundColor(kSeparatorColor);
    // A line must not take touches meant for the buttons around it.
    line->setUserInteractionEnabled(false);
    parent->addSubview(line);
    return line;
}

} // namespace

AlertController::AlertController(const QString& title, const QString& message, Style style,
                                 QObject* parent)
    : ViewController(parent)
    , message_(message)
    , style_(style) {
    setTitle(title);
    // The style and device are judged once, here. The presentation style chosen decides later
    // whether isPopoverSheet() holds, and with it the sheet's width and whether a cancel button is
    // built.
    if (style == Style::ActionSheet && DeviceProfile::current().isPad()) {
        setModalPresentationStyle(ModalPresentationStyle::Popover);
    } else {
        setModalPresentationStyle(ModalPresentationStyle::Custom);
    }
    setModalTransitionStyle(style == Style::Alert ? ModalTransitionStyle::CrossDissolve
                                                  : ModalTransitionStyle::CoverVertical);
}

AlertController::~AlertController() = default;

// Before the view is built there is no label, and build() picks up the stored text. Afterwards the
// label is updated in place and a layout pass is requested, since the new text may need another
// height.
void AlertController::setMessage(const QString& message) {
    message_ = message;
    if (messageLabel_) {
        messageLabel_->setText(message);
        view()->setNeedsLayout();
    }
}

// Refuses null, an action already in the list and a second cancel action. In each case the list
// and the action's parent stay as they were.
bool AlertController::addAction(AlertAction* action) {
    if (!action) {
        return false;
    }
    const auto list = actions();
    if (std::find(list.begin(), list.end(), action) != list.end()) {
        return false;
    }
    if (action->style() == AlertAction::Style::Cancel &&
        std::any_of(list.begin(), list.end(),
                    [](AlertAction* a) { return a->style() == AlertAction::Style::Cancel; })) {
        return false;
    }
    // An action that already has a parent keeps it, so its owner may delete it before the alert
    // goes; the list therefore holds weak pointers.
    if (!action->parent()) {
        action->setParent(this);
    }
    actions_.emplace_back(action);
    if (isViewLoaded()) {
        build();
    }
    return true;
}

// Leaves out actions deleted since they were added, so callers get no null entries.
std::vector<AlertAction*> AlertController::actions() const {
    std::vector<AlertAction*> list;
    for (const auto& action : actions_) {
        if (action) {
            list.push_back(action);
        }
    }
    return list;
}

void AlertController::setPreferredAction(AlertAction* action) {
    preferred_ = action;
    if (isViewLoaded()) {
        // Boldness is chosen while the buttons are made, so a new preference needs a rebuild.
        build();
    }
}

TextField* AlertController::addTextField(const std::function<void(TextField*)>& configure) {
    if (style_ != Style::Alert) {
        return nullptr;
    }
    // Starts at the inner width, 270 - 2 * 16 = 238; layoutParts() sets the final frame.
    auto* field = new TextField(QRectF(0, 0, kAlertWidth - 2 * kSidePadding, kTextFieldHeight));
    // The platform's inset look: a white rounded box with a hairline edge, the text kept off it.
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setBackgroundColor(Qt::white);
    field->setCornerRadius(kTextFieldCornerRadius);
    // One device pixel: 0.5 at scale 2.
    field->setBorderWidth(1 / Screen::mainScreen().scale());
    field->setBorderColor(kTextFieldBorderColor);
    field->setClipsToBounds(true);
    // An empty view at the left edge pushes the text in by kTextFieldPadding.
    field->setLeftView(new View(QRectF(0, 0, kTextFieldPadding, kTextFieldHeight)));
    field->setLeftViewMode(TextField::ViewMode::Always);
    field->setFont(systemFont(kMessageFontSize));
    // Gives the field an owner at once, as it may wait for the view to load before it joins a
    // panel.
    field->setParent(this);
    textFields_.emplace_back(field);
    // Runs after the field is listed but before any rebuild, so the layout sees the configured
    // field.
    if (configure) {
        configure(field);
    }
    if (isViewLoaded()) {
        build();
    }
    return field;
}

std::vector<TextField*> AlertController::textFields() const {
    std::vector<TextField*> list;
    for (const auto& field : textFields_) {
        if (field) {
            list.push_back(field);
        }
    }
    return list;
}

Button* AlertController::buttonForAction(const AlertAction* action) const {
    for (const auto& [a, button] : buttons_) {
        if (a == action) {
            return button;
        }
    }
    return nullptr;
}

std::vector<AlertAction*> AlertController::orderedActions() const {
    auto list = actions();
    // With two buttons side by side the cancel one goes left; in a list it goes last.
    const bool sideBySide = style_ == Style::Alert && list.size() == 2;
    // Puts actions for which the test is true first and otherwise keeps the order they were added
    // in. In an alert, OK then Cancel becomes Cancel, OK; with a third action the test flips and
    // Cancel moves to the end.
    std::stable_partition(list.begin(), list.end(), [sideBySide](AlertAction* a) {
        return (a->style() == AlertAction::Style::Cancel) == sideBySide;
    });
    return list;
}

// Ignores disabled actions and any call after the first accepted one, so a double tap during the
// dismissal runs one handler.
void AlertController::performAction(AlertAction* action) {
    if (!action || !action->isEnabled() || acting_) {
        return;
    }
    // Set before dismissing, because viewDidDisappear() reads it to tell a choice from a tap
    // outside.
    acting_ = true;
    // The action may be deleted while the dismissal is animating; the weak pointer then skips the
    // handler.
    QPointer<AlertAction> guard(action);
    dismissViewControllerAnimated(true, [guard] {
        if (guard) {
            guard->run();
        }
    });
}

bool AlertController::isPopoverSheet() const {
    return style_ == Style::ActionSheet &&
           modalPresentationStyle() == ModalPresentationStyle::Popover;
}

void AlertController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Acts only when a popover sheet is really being dismissed and no action was chosen;
    // disappearing for another reason must not count as cancel.
    if (acting_ || !isPopoverSheet() || !isBeingDismissed()) {
        return;
    }
    // Dismissed without a choice (a tap outside): that is the cancel action.
    acting_ = true;
    // The sheet is already going, so the handler is run directly and not through performAction(),
    // which would dismiss again. Without a cancel action nothing runs.
    for (AlertAction* action : actions()) {
        if (action->style() == AlertAction::Style::Cancel) {
            action->run();
            break;
        }
    }
}

void AlertController::loadView() {
    // The height is provisional; build() replaces it with the measured one. The view must be set
    // first because build() reads it back through view().
    auto* root = new View(QRectF(QPointF(0, 0), QSizeF(kAlertWidth, 100)));
    setView(root);
    build();
}

void AlertController::build() {
    View* root = view();
    for (View* child : root->subviews()) {
        child->removeFromSuperview();
    }
    // These lists describe the discarded views. Left filled, they would give layoutParts() extra
    // buttons and pair new buttons with old separators.
    buttons_.clear();
    separators_.clear();
    const bool alert = style_ == Style::Alert;
    auto* panel = new View();
    panel->setBackgroundColor(kPanelColor);
    panel->setCornerRadius(kCornerRadius);
    panel->setClipsToBounds(true);
    root->addSubview(panel);
    panel_ = panel;
    if (!title().isEmpty()) {
        auto* label = new Label();
        label->setText(title());
        label->setFont(alert ? boldSystemFont(kTitleFontSize) : boldSystemFont(kMessageFontSize));
        label->setTextColor(alert ? QColor(0, 0, 0) : kSheetTitleColor);
        label->setTextAlignment(TextAlignment::Center);
        // Zero means no line limit, so long text wraps and layoutParts() measures its full height.
        label->setNumberOfLines(0);
        panel->addSubview(label);
        titleLabel_ = label;
    }
    if (!message_.isEmpty()) {
        auto* label = new Label();
        label->setText(message_);
        label->setFont(systemFont(kMessageFontSize));
        label->setTextColor(alert ? QColor(0, 0, 0) : kSheetTitleColor);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        panel->addSubview(label);
        messageLabel_ = label;
    }
    // Fields are moved into the new panel, not recreated like the labels and buttons, so pointers
    // handed out by addTextField() still refer to the fields shown.
    for (TextField* field : textFields()) {
        panel->addSubview(field);
    }
    View* cancelPanel = nullptr;
    for (AlertAction* action : orderedActions()) {
        const bool cancel = action->style() == AlertAction::Style::Cancel;
        if (cancel && isPopoverSheet()) {
            // A tap outside the popover is its cancel.
            continue;
        }
        // Buttons share the main panel, except a sheet's cancel button, which gets a rounded panel
        // of its own below it.
        View* holder = panel;
        if (cancel && !alert) {
            cancelPanel = new View();
            cancelPanel->setBackgroundColor(QColor(255, 255, 255));
            cancelPanel->setCornerRadius(kCornerRadius);
            cancelPanel->setClipsToBounds(true);
            root->addSubview(cancelPanel);
            holder = cancelPanel;
        } else {
            // One separator for each button in the main panel, in the same order; layoutParts()
            // relies on this pairing.
            separators_.emplace_back(separator(panel));
        }
        auto* button = new Button(Button::Type::System);
        button->setTitle(action->title());
        const qreal size = alert ? kButtonFontSize : kSheetButtonFontSize;
        button->titleLabel()->setFont(cancel || action == preferred_ ? boldSystemFont(size)
                                                                     : systemFont(size));
        if (action->style() == AlertAction::Style::Destructive) {
            button->setTitleColor(kDestructiveColor);
        }
        button->setEnabled(action->isEnabled());
        // With the button as context, the connection ends when a rebuild destroys the button.
        connect(action, &AlertAction::enabledChanged, button,
                [button](bool enabled) { button->setEnabled(enabled); });
        QPointer<AlertAction> guard(action);
        button->addAction(
            [this, guard](Control*, Event*) {
                if (guard) {
                    performAction(guard);
                }
            },
            Control::TouchUpInside);
        holder->addSubview(button);
        buttons_.emplace_back(action, button);
    }
    cancelPanel_ = cancelPanel;
    // Measuring must wait until the labels, fields, buttons and separators are all recorded, since
    // contentSize() works by laying them out.
    const QSizeF size = contentSize();
    setPreferredContentSize(size);
    root->setBounds(QRectF(QPointF(0, 0), size));
    layoutParts(size.width());
}

// Although const, this moves the parts: the height comes from a real layout at the chosen width.
QSizeF AlertController::contentSize() const {
    qreal width = kAlertWidth;
    if (style_ == Style::ActionSheet) {
        const qreal screen = Screen::mainScreen().bounds().width();
        // A popover is 270 + 2 * 16 = 302 wide. Other sheets use the screen's shorter side less
        // both margins, so 375 by 667 gives 359 in either orientation.
        width = modalPresentationStyle() == ModalPresentationStyle::Popover
                    ? kAlertWidth + 2 * kSidePadding
                    : std::min<qreal>(screen, Screen::mainScreen().bounds().height()) -
                          2 * kSheetMargin;
    }
    return QSizeF(width, layoutParts(width));
}

// Walks down with y as the next free position: text, fields, buttons, then a sheet's cancel panel.
// An alert with a title 20 high, a message 16 high and two buttons goes 20, 44, 64, then 80 after
// the closing padding, and 124 after the button row.
qreal AlertController::layoutParts(qreal width) const {
    const bool alert = style_ == Style::Alert;
    const qreal inner = width - 2 * kSidePadding;
    const qreal pad = alert ? kAlertPadding : kSheetTitlePadding;
    qreal y = 0;
    const bool hasText = titleLabel_ || messageLabel_ || !textFields_.empty();
    if (hasText) {
        y += pad;
    }
    for (Label* label : {titleLabel_.data(), messageLabel_.data()}) {
        if (!label) {
            continue;
        }
        // The height limit is far beyond real text, so only the width constrains the wrapping.
        const qreal height = label->sizeThatFits(QSizeF(inner, 10000)).height();
        label->setFrame(QRectF(kSidePadding, y, inner, height));
        y += height + kLabelGap;
    }
    for (TextField* field : textFields()) {
        y += kFieldGap;
        field->setFrame(QRectF(kSidePadding, y, inner, kTextFieldHeight));
        y += kTextFieldHeight;
    }
    if (hasText) {
        // The last label already added kLabelGap; taking it off leaves exactly the padding below
        // it.
        y += pad - kLabelGap;
    }
    const qreal buttonHeight = alert ? kButtonHeight : kSheetButtonHeight;
    const qreal pixel = 1 / Screen::mainScreen().scale();
    std::vector<Button*> listed;
    Button* cancelButton = nullptr;
    for (const auto& [action, button] : buttons_) {
        if (!button) {
            continue;
        }
        // A sheet's cancel button is set aside because it lies in another panel; an alert's stays
        // in the list with the rest.
        if (!alert && action && action->style() == AlertAction::Style::Cancel) {
            cancelButton = button;
        } else {
            listed.push_back(button);
        }
    }
    const bool sideBySide = alert && listed.size() == 2;
    std::size_t line = 0;
    // Hands out separators in the order build() made them, and null when they run out.
    auto nextSeparator = [&]() -> View* {
        return line < separators_.size() ? separators_[line++].data() : nullptr;
    };
    // Two alert buttons share one row: the first separator becomes the line above them, the second
    // the upright line between them.
    if (sideBySide) {
        if (View* s = nextSeparator()) {
            s->setFrame(QRectF(0, y, width, pixel));
        }
        if (View* s = nextSeparator()) {
            s->setFrame(QRectF(width / 2, y, pixel, buttonHeight));
        }
        listed[0]->setFrame(QRectF(0, y, width / 2, buttonHeight));
        listed[1]->setFrame(QRectF(width / 2, y, width / 2, buttonHeight));
        y += buttonHeight;
    } else {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (View* s = nextSeparator()) {
                s->setFrame(QRectF(0, y, width, pixel));
            }
            if (i == 0 && !hasText) {
                // No separator above the first button when nothing is above it.
                if (line > 0 && separators_[line - 1]) {
                    separators_[line - 1]->setHidden(true);
                }
            }
            listed[i]->setFrame(QRectF(0, y, width, buttonHeight));
            y += buttonHeight;
        }
    }
    const qreal panelHeight = y;
    if (panel_) {
        panel_->setFrame(QRectF(0, 0, width, panelHeight));
    }
    if (cancelButton) {
        y += kSheetMargin;
        if (cancelPanel_) {
            cancelPanel_->setFrame(QRectF(0, y, width, buttonHeight));
        }
        // The origin is zero because the button's frame is relative to its own panel, which was
        // placed at y.
        cancelButton->setFrame(QRectF(0, 0, width, buttonHeight));
        y += buttonHeight;
    }
    return y;
}

// Lays the parts out again at the width the view really got, which may differ from the one build()
// asked for.
void AlertController::viewDidLayoutSubviews() {
    layoutParts(view()->bounds().width());
}

std::unique_ptr<PresentationController>
AlertController::makePresentationController(ViewController* presenting) {
    return std::make_unique<AlertPresentation>(this, presenting);
}

} // namespace platform
