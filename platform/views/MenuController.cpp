#include "platform/views/MenuController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>

namespace platform {

namespace {

const QColor kMenuColor(34, 34, 34, 235);
const QColor kDividerColor(255, 255, 255, 70);
constexpr qreal kCornerRadius = 8;
// Above everything else in the window.
constexpr qreal kMenuZ = 10000;

} // namespace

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

void MenuController::setMenuItems(const std::vector<MenuItem>& items) {
    items_ = items;
}

void MenuController::setTargetRect(const QRectF& rect, View* view) {
    targetRect_ = rect;
    targetView_ = view;
}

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

void MenuController::update() {
    if (isMenuVisible()) {
        if (menuView_) {
            menuView_->removeFromSuperview();
        }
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
    if (!window || shown_.empty()) {
        return;
    }
    post(kWillShowMenuNotification);
    auto* menu = new View();
    menu->setBackgroundColor(kMenuColor);
    menu->setCornerRadius(kCornerRadius);
    menu->setClipsToBounds(true);
    menu->setZPosition(kMenuZ);
    const QFont font = systemFont(kFontSize);
    const QFontMetricsF metrics(font);
    const qreal pixel = 1 / Screen::mainScreen().scale();
    qreal x = 0;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (i > 0) {
            auto* divider = new View(QRectF(x, 0, pixel, kHeight));
            divider->setBackgroundColor(kDividerColor);
            menu->addSubview(divider);
        }
        const qreal width = metrics.horizontalAdvance(shown_[i].title) + 2 * kItemPadding;
        auto* button = new Button(Button::Type::Custom, QRectF(x, 0, width, kHeight));
        button->setTitle(shown_[i].title);
        button->setTitleColor(QColor(255, 255, 255));
        button->setTitleColor(QColor(255, 255, 255, 128), Control::StateHighlighted);
        button->titleLabel()->setFont(font);
        const QString action = shown_[i].action;
        button->addAction(
            [this, action](Control*, Event*) {
                MenuResponder* responder = responderFor(action);
                hide();
                if (responder) {
                    responder->performAction(action, this);
                }
            },
            Control::TouchUpInside);
        menu->addSubview(button);
        buttons_.emplace_back(button);
        x += width;
    }
    // Above the target when there is room under the status bar, else below it.
    const QRectF target = targetView_->convertRectToView(targetRect_, nullptr);
    const QRectF screen = window->bounds();
    const qreal top = screen.top() + Screen::mainScreen().applicationFrame().top() + kScreenMargin;
    const qreal width = std::min(x, screen.width() - 2 * kScreenMargin);
    const bool below = arrow_ == ArrowDirection::Up || (arrow_ == ArrowDirection::Default &&
                                                        target.top() - kArrowGap - kHeight < top);
    const qreal y = below ? target.bottom() + kArrowGap : target.top() - kArrowGap - kHeight;
    const qreal left = std::clamp(target.center().x() - width / 2, screen.left() + kScreenMargin,
                                  screen.right() - kScreenMargin - width);
    menu->setFrame(QRectF(left, std::clamp(y, top, screen.bottom() - kHeight), width, kHeight));
    window->addSubview(menu);
    menuView_ = menu;
    post(kDidShowMenuNotification);
}

void MenuController::hide() {
    if (!isMenuVisible()) {
        return;
    }
    post(kWillHideMenuNotification);
    menuView_->removeFromSuperview();
    menuView_ = nullptr;
    buttons_.clear();
    shown_.clear();
    post(kDidHideMenuNotification);
}

QRectF MenuController::menuFrame() const {
    return menuView_ ? menuView_->frame() : QRectF();
}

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
