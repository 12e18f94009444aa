#pragma once
// The edit menu: a dark bar of titled items shown above (or, without room, below) a target
// rectangle of a view. It shows the items the first responder (or a view, or controller, up
// its chain) can perform, and a tap on one hides the menu and sends that responder the action.
// Show and hide are posted as the platform's notifications.
//
// One per process (sharedMenuController()), on the main thread. The menu view lives in the
// target view's window while shown.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <vector>

namespace platform {

class Button;
class View;

// A menu entry: its title and the action name the responder is asked about.
struct MenuItem {
    QString title;
    QString action;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// What a view or controller answers for the menu. Mix it into a View or ViewController.
class MenuResponder {
public:
    virtual ~MenuResponder() = default;
    // Whether it can perform `action` now; `sender` is the menu controller.
    virtual bool canPerformAction(const QString& action, QObject* sender);
    virtual void performAction(const QString& action, QObject* sender);
};

class MenuController : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kWillShowMenuNotification =
        "UIMenuControllerWillShowMenuNotification";
    static constexpr const char* kDidShowMenuNotification =
        "UIMenuControllerDidShowMenuNotification";
    static constexpr const char* kWillHideMenuNotification =
        "UIMenuControllerWillHideMenuNotification";
    static constexpr const char* kDidHideMenuNotification =
        "UIMenuControllerDidHideMenuNotification";
    static constexpr qreal kHeight = 36;
    static constexpr qreal kArrowGap = 10;
    static constexpr qreal kItemPadding = 12;
    static constexpr qreal kScreenMargin = 4;
    static constexpr qreal kFontSize = 14;

    enum class ArrowDirection { Default, Up, Down };

    static MenuController& sharedMenuController();

    MenuController();
    ~MenuController() override;

    std::vector<MenuItem> menuItems() const { return items_; }
    void setMenuItems(const std::vector<MenuItem>& items);
    // `rect` in `view`'s bounds coordinates.
    void setTargetRect(const QRectF& rect, View* view);
    QRectF targetRect() const { return targetRect_; }
    View* targetView() const { return targetView_; }
    ArrowDirection arrowDirection() const { return arrow_; }
    void setArrowDirection(ArrowDirection direction) { arrow_ = direction; }

    bool isMenuVisible() const { return menuView_ != nullptr; }
    // Showing needs a target view in a window and at least one item the responders can
    // perform; otherwise nothing shows.
    void setMenuVisible(bool visible, bool animated = false);
    // Rebuilds a shown menu (items, target, what the responders can do).
    void update();

    // The menu while shown: its frame in window coordinates, its items' buttons left to right.
    QRectF menuFrame() const;
    View* menuView() const { return menuView_; }
    std::vector<Button*> itemButtons() const;
    // The items shown now.
    std::vector<MenuItem> visibleItems() const { return shown_; }

private:
    // The responder for `action`: the first of the first responder's chain that can perform it
    // (views up the tree, with the controllers of the views that have one).
    MenuResponder* responderFor(const QString& action) const;
    void show();
    void hide();
    void post(const char* name);

    std::vector<MenuItem> items_;
    std::vector<MenuItem> shown_;
    QRectF targetRect_;
    QPointer<View> targetView_;
    ArrowDirection arrow_ = ArrowDirection::Default;
    QPointer<View> menuView_;
    std::vector<QPointer<Button>> buttons_;
};

} // namespace platform
