#pragma once
// The edit menu: a dark rounded bar of titled items shown above (or, without room, below) a
// target rectangle of a view, with an arrow pointing at the target. It shows the items the first
// responder (or a view, or controller, up its chain) can perform, and a tap on one hides the
// menu and sends that responder the action. Items that do not fit the screen's width go on
// further pages, reached with arrow buttons at the bar's ends. Show and hide are posted as the
// platform's notifications.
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
    // The arrow's base width and height (it fills the gap to the target), and the width of the
    // page buttons.
    static constexpr qreal kArrowWidth = 18;
    static constexpr qreal kArrowHeight = 9;
    static constexpr qreal kPageButtonWidth = 36;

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

    // The menu while shown: its bar's frame in window coordinates (the arrow reaches out of
    // it), its items' buttons on the page shown, left to right.
    QRectF menuFrame() const;
    View* menuView() const { return menuView_; }
    std::vector<Button*> itemButtons() const;
    // The items shown now, on every page.
    std::vector<MenuItem> visibleItems() const { return shown_; }
    // Whether the arrow points up (the menu is below its target), and its tip in window
    // coordinates.
    bool arrowPointsUp() const { return arrowUp_; }
    QPointF arrowTip() const;
    // Pages of items: how many, which one shows, and the buttons that turn them (nullptr
    // where there is no page that way).
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int currentPage() const { return page_; }
    Button* previousPageButton() const { return previousButton_; }
    Button* nextPageButton() const { return nextButton_; }

private:
    // The responder for `action`: the first of the first responder's chain that can perform it
    // (views up the tree, with the controllers of the views that have one).
    MenuResponder* responderFor(const QString& action) const;
    void show();
    void hide();
    // Splits the shown items into pages that fit `available` points.
    void paginate(qreal available);
    // Fills the bar with the page's buttons and places it and its arrow.
    void showPage(int page);
    void post(const char* name);

    std::vector<MenuItem> items_;
    std::vector<MenuItem> shown_;
    QRectF targetRect_;
    QPointer<View> targetView_;
    ArrowDirection arrow_ = ArrowDirection::Default;
    QPointer<View> menuView_;
    std::vector<QPointer<Button>> buttons_;
    std::vector<qreal> widths_;
    std::vector<std::vector<std::size_t>> pages_;
    int page_ = 0;
    bool arrowUp_ = false;
    QPointer<Button> previousButton_;
    QPointer<Button> nextButton_;
};

} // namespace platform
