/*
 * Makes the themed button first and then wraps it as the bar item's view. The public constructor
 * and the back and close factories all go through buttonWithTarget(), so they share font, sizing,
 * tint and tap handling.
 */
#include "src/ui/NaviBarItem.h"

#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

platform::Button* NaviBarItem::buttonWithTarget(QObject* target, Action action,
                                                const QString& title, const QString& image) {
    auto* button = new platform::Button(platform::Button::Type::System);
    button->titleLabel()->setFont(platform::systemFont(kFontSize));
    button->setTitle(title);
    button->setImage(image.isEmpty() ? platform::Image() : platform::Image::named(image));
    // Must follow the font, title and image, since they determine the fitted size.
    button->sizeToFit();
    // The closure captures nothing and gets the button as its argument, so it holds no pointer of
    // its own.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(button, [](platform::Button* shown) {
        shown->setTintColor(QEBConstants::themeMainColor());
    });
    // An empty action leaves the button without a target.
    if (action) {
        button->addTarget(target, std::move(action), platform::Control::TouchUpInside);
    }
    return button;
}

NaviBarItem::NaviBarItem(platform::Button* button)
    : BarButtonItem(button) {}

// The button is made before the base is constructed, which works because buttonWithTarget() is
// static.
NaviBarItem::NaviBarItem(QObject* target, Action action, const QString& title, const QString& image)
    : NaviBarItem(buttonWithTarget(target, std::move(action), title, image)) {}

NaviBarItem* NaviBarItem::backItemWithTarget(QObject* target, Action action) {
    return new NaviBarItem(target, std::move(action), QString(), QString::fromLatin1(kBackImage));
}

NaviBarItem* NaviBarItem::closeItemWithTarget(QObject* target, Action action) {
    return new NaviBarItem(target, std::move(action), QString(), QString::fromLatin1(kCloseImage));
}

// Narrows the base's view to a button; the cast gives null if the view is of another type.
platform::Button* NaviBarItem::customView() const {
    return qobject_cast<platform::Button*>(BarButtonItem::customView());
}
