/*
 * Shows a bar of actions beside a target rectangle and sends the chosen one to the nearest object
 * up from the first responder that accepts it. show() filters the items by that search, measures
 * their titles, splits them into pages by width and leaves showPage() to build the buttons, the
 * arrow and the bar's frame. The numbers in pages_ index both shown_ and widths_, so the three
 * must be rebuilt together. The target has to be set before the menu is shown, because its window
 * is where the bar goes.
 */
#include "platform/views/MenuController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QColor kMenuColor(34, 34, 34, 235);
const QColor kDividerColor(255, 255, 255, 70);
constexpr qreal kCornerRadius = 8;
// Above everything else in the window.
constexpr qreal kMenuZ = 10000;
constexpr qreal kPageTriangle = 9;

// The bar: a dark rounded box; its arrow is a child reaching out of it.
class MenuBar : public View {
public:
    using View::View;

protected:
    void draw(QPainter& painter, const QRectF&) override {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMenuColor);
        painter.drawRoundedRect(bounds(), kCornerRadius, kCornerRadius);
        painter.restore();
    }
};

// A triangle of the bar's colour pointing up or down from its base.
class MenuArrow : public View {
public:
    MenuArrow(const QRectF& frame, bool pointsUp)
        : View(frame)
        , up_(pointsUp) {
        setUserInteractionEnabled(false);
    }

protected:
    void draw(QPainter& painter, const QRectF&) override {
        const QRectF b = bounds();
        // The tip comes first, then the two ends of the base on the opposite edge.
        const QPointF points[] = {
            up_ ? QPointF(b.center().x(), b.top()) : QPointF(b.center().x(), b.bottom()),
            up_ ? b.bottomLeft() : b.topLeft(), up_ ? b.bottomRight() : b.topRight()};
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMenuColor);
        painter.drawPolygon(points, 3);
        painter.restore();
    }

private:
    bool up_;
};

// A small white triangle pointing left or right, the page buttons' picture.
Image pageTriangle(bool right) {
    const qreal scale = Screen::mainScreen().scale();
    // Drawn in the screen's own pixels to stay sharp: 9 points become 18 pixels at scale 2, and 14
    // at scale 1.5 after rounding up.
    QImage pixels(QSize(1, 1) * static_cast<int>(std::ceil(kPageTriangle * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal s = kPageTriangle;
    const QPointF points[] = {right ? QPointF(s, s / 2) : QPointF(0, s / 2),
                              right ? QPointF(s * 0.2, 0) : QPointF(s * 0.8, 0),
                              right ? QPointF(s * 0.2, s) : QPointF(s * 0.8, s)};
    painter.drawPolygon(points, 3);
    // The painter must finish with the pixels before they are moved into the image.
    painter.end();
    return Image(std::move(pixels), scale);
}

} // namespace

// Refuses by default, so an action appears only when some responder overrides this to accept it.
bool MenuResponder::canPerformAction(const QString&, QObject*) {
    return false;
}

void MenuResponder::performAction(const QString&, QObject*) {}

MenuController& MenuController::sharedMenuController() {
    static MenuController controller;
    return controller;
}

MenuController::MenuController() = default;

// A shown menu belongs to its window's tree.
MenuController::~MenuController() = default;

// A menu already up keeps its buttons until update() or the next time it is shown.
void MenuController::setMenuItems(const std::vector<MenuItem>& items) {
    items_ = items;
}

// The rectangle is in the view's own coordinates and is converted each time a page is laid out.
void MenuController::setTargetRect(const QRectF& rect, View* view) {
    targetRect_ = rect;
    targetView_ = view;
}

// At each step up from the first responder the view is asked before the controller found for it,
// and the first to accept wins. Without a first responder the answer is null, so no item would be
// shown.
MenuResponder* MenuController::responderFor(const QString& action) const {
    for (View* view = View::currentFirstResponder(); view; view = view->superview()) {
        if (auto* responder = dynamic_cast<MenuResponder*>(view);
            responder && responder->canPerformAction(action, const_cast<MenuController*>(this))) {
            return responder;
        }
        if (auto* responder = dynamic_cast<MenuResponder*>(ViewController::controllerForView(view));
            responder && responder->canPerformAction(action, const_cast<MenuController*>(this))) {
            return responder;
        }
    }
    return nullptr;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
    (void)animated;
    if (visible) {
        show();
    } else {
        hide();
    }
}

// Builds the bar again from its first page, so that new items, another target or a changed first
// responder take effect. No hide notifications are posted, though show() posts its own two again.
void MenuController::update() {
    if (isMenuVisible()) {
        if (menuView_) {
            menuView_->removeFromSuperview();
        }
        // Cleared before show(), which returns at once while a menu is visible.
        menuView_ = nullptr;
        buttons_.clear();
        show();
    }
}

void MenuController::post(const char* name) {
    NotificationCenter::defaultCenter().post(QString::fromUtf8(name), this);
}

void MenuController::show() {
    if (isMenuVisible()) {
        return;
    }
    View* window = targetView_ ? targetView_->window() : nullptr;
    shown_.clear();
    for (const MenuItem& item : items_) {
        if (responderFor(item.action)) {
            shown_.push_back(item);
        }
    }
    // With no window or no accepted item nothing is posted and nothing appears.
    if (!window || shown_.empty()) {
        return;
    }
    post(kWillShowMenuNotification);
    auto* menu = new MenuBar();
    menu->setZPosition(kMenuZ);
    window->addSubview(menu);
    menuView_ = menu;
    const QFontMetricsF metrics(systemFont(kFontSize));
    widths_.clear();
    for (const MenuItem& item : shown_) {
        // Rounded up so that a title is not cut by a fraction of a point, with padding on both
        // sides.
        widths_.push_back(std::ceil(metrics.horizontalAdvance(item.title)) + 2 * kItemPadding);
    }
    paginate(window->bounds().width() - 2 * kScreenMargin);
    showPage(0);
    post(kDidShowMenuNotification);
}

// Fills pages greedily, keeping room for a previous button on every page but the first and for a
// next button on every page but the last. Suppose 300 points are available, page buttons take 30
// and three items take 120 each: all need 360, so the first page has room for 270 and takes two;
// the second starts at 30, needs 150 and takes the third.
void MenuController::paginate(qreal available) {
    pages_.clear();
    std::size_t next = 0;
    while (next < widths_.size()) {
        const qreal before = pages_.empty() ? 0 : kPageButtonWidth;
        std::vector<std::size_t> page;
        qreal used = before;
        // Everything left fits: the last page, with no next button.
        qreal rest = before;
        for (std::size_t i = next; i < widths_.size(); ++i) {
            rest += widths_[i];
        }
        const qreal room = rest <= available ? available : available - kPageButtonWidth;
        // A page takes at least one item even if it is too wide; otherwise next would not advance
        // and the outer loop would never end.
        while (next < widths_.size() && (page.empty() || used + widths_[next] <= room)) {
            used += widths_[next];
            page.push_back(next++);
        }
        pages_.push_back(std::move(page));
    }
}

void MenuController::showPage(int page) {
    View* menu = menuView_;
    View* window = menu ? menu->superview() : nullptr;
    if (!window || pages_.empty()) {
        return;
    }
    // A number out of range lands on the nearest page.
    page_ = std::clamp(page, 0, pageCount() - 1);
    for (View* child : menu->subviews()) {
        child->removeFromSuperview();
    }
    buttons_.clear();
    previousButton_ = nullptr;
    nextButton_ = nullptr;
    const QFont font = systemFont(kFontSize);
    // One device pixel in points, for example 0.5 at scale 2.
    const qreal pixel = 1 / Screen::mainScreen().scale();
    qreal x = 0;
    // Dividers take no width, since x stays put, and the left edge of the bar gets none.
    const auto addDivider = [&] {
        if (x > 0) {
            auto* divider = new View(QRectF(x, 0, pixel, kHeight));
            divider->setBackgroundColor(kDividerColor);
            divider->setUserInteractionEnabled(false);
            menu->addSubview(divider);
        }
    };
    const auto addPageButton = [&](bool forward) {
        addDivider();
        auto* button = new Button(Button::Type::Custom, QRectF(x, 0, kPageButtonWidth, kHeight));
        button->setImage(pageTriangle(forward));
        const int target = page_ + (forward ? 1 : -1);
        button->addAction([this, target](Control*, Event*) { showPage(target); },
                          Control::TouchUpInside);
        menu->addSubview(button);
        x += kPageButtonWidth;
        return button;
    };
    if (page_ > 0) {
        previousButton_ = addPageButton(false);
    }
    for (const std::size_t i : pages_[static_cast<std::size_t>(page_)]) {
        addDivider();
        auto* button = new Button(Button::Type::Custom, QRectF(x, 0, widths_[i], kHeight));
        button->setTitle(shown_[i].title);
        button->setTitleColor(QColor(255, 255, 255));
        button->setTitleColor(QColor(255, 255, 255, 128), Control::StateHighlighted);
        button->titleLabel()->setFont(font);
        // The handler needs its own copy, as hide() empties shown_ before the action is performed.
        const QString action = shown_[i].action;
        button->addAction(
            [this, action](Control*, Event*) {
                // Looked up again at the tap, because the first responder may have changed since
                // the menu was shown. The bar is hidden before the action runs, so the action may
                // show a menu of its own.
                MenuResponder* responder = responderFor(action);
                hide();
                if (responder) {
                    responder->performAction(action, this);
                }
            },
            Control::TouchUpInside);
        menu->addSubview(button);
        buttons_.emplace_back(button);
        x += widths_[i];
    }
    if (page_ + 1 < pageCount()) {
        nextButton_ = addPageButton(true);
    }

    // Above the target when there is room under the status bar, else below it; the arrow
    // points at the target's middle, kept clear of the rounded corners.
    const QRectF target = targetView_ ? targetView_->convertRectToView(targetRect_, nullptr)
                                      : QRectF(menu->frame().center(), QSizeF());
    const QRectF screen = window->bounds();
    const qreal top = screen.top() + Screen::mainScreen().applicationFrame().top() + kScreenMargin;
    const qreal width = std::min(x, screen.width() - 2 * kScreenMargin);
    // Suppose the bar is 40 high, the gap 10 and top 30: a target starting at 100 leaves the bar
    // at 50, so it goes above; one starting at 70 would put it at 20, so it goes below. Up forces
    // it below, and a direction other than Up or Default puts it above.
    arrowUp_ = arrow_ == ArrowDirection::Up ||
               (arrow_ == ArrowDirection::Default && target.top() - kArrowGap - kHeight < top);
    const qreal y = arrowUp_ ? target.bottom() + kArrowGap : target.top() - kArrowGap - kHeight;
    // The width was limited to the screen less both margins, which keeps the upper limit from
    // falling under the lower one, as std::clamp requires.
    const qreal left = std::clamp(target.center().x() - width / 2, screen.left() + kScreenMargin,
                                  screen.right() - kScreenMargin - width);
    // When neither side has room, as with a target filling the screen, the bar is held on screen
    // and covers part of the target.
    const QRectF bar(left, std::clamp(y, top, screen.bottom() - kHeight), width, kHeight);
    menu->setFrame(bar);
    const qreal half = kArrowWidth / 2;
    // On a bar too narrow for both corners and the arrow, the upper limit would fall under the
    // lower; std::max makes them equal, and the arrow then stays by the left corner.
    const qreal tipX =
        std::clamp(target.center().x(), bar.left() + kCornerRadius + half,
                   std::max(bar.left() + kCornerRadius + half, bar.right() - kCornerRadius - half));
    const qreal overlap = pixel; // no seam between the bar and its arrow
    // The arrow's frame is in the bar's coordinates, hence the subtraction of bar.left(). Its y
    // lies above 0 or ends below the bar's height, so it sticks out on the side of the target.
    menu->addSubview(new MenuArrow(
        arrowUp_
            ? QRectF(tipX - bar.left() - half, -kArrowHeight + overlap, kArrowWidth, kArrowHeight)
            : QRectF(tipX - bar.left() - half, kHeight - overlap, kArrowWidth, kArrowHeight),
        arrowUp_));
}

// Finds the arrow by its type among the bar's children, as showPage() makes a new one for each
// page. The point is the middle of the arrow's outer edge, or (0, 0) when there is no menu.
QPointF MenuController::arrowTip() const {
    if (!menuView_) {
        return {};
    }
    for (View* child : menuView_->subviews()) {
        if (dynamic_cast<MenuArrow*>(child) != nullptr) {
            const QRectF r = child->convertRectToView(child->bounds(), nullptr);
            return arrowUp_ ? QPointF(r.center().x(), r.top())
                            : QPointF(r.center().x(), r.bottom());
        }
    }
    return {};
}

// Observers of the first notification still find the menu up; those of the second find it gone and
// its lists empty, so they can show it again.
void MenuController::hide() {
    if (!isMenuVisible()) {
        return;
    }
    post(kWillHideMenuNotification);
    menuView_->removeFromSuperview();
    menuView_ = nullptr;
    buttons_.clear();
    shown_.clear();
    pages_.clear();
    widths_.clear();
    page_ = 0;
    post(kDidHideMenuNotification);
}

QRectF MenuController::menuFrame() const {
    return menuView_ ? menuView_->frame() : QRectF();
}

// Holds the buttons of the current page alone, without the page buttons; entries that have become
// null are left out.
std::vector<Button*> MenuController::itemButtons() const {
    std::vector<Button*> list;
    for (const auto& button : buttons_) {
        if (button) {
            list.push_back(button);
        }
    }
    return list;
}

} // namespace platform
