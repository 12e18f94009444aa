#pragma once
// The bar item of every screen: a bar button item whose view is a system button with a title
// or an icon, tinted in the theme main colour and recoloured when the edition switches. The
// ready-made back and close items show the "Btn_Bar_Back" and "Btn_Bar_Close" icons.

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"

class NaviBarItem : public platform::BarButtonItem {
    Q_OBJECT

public:
    using Action = platform::Control::Action;

    static constexpr qreal kFontSize = 16;
    static constexpr char kBackImage[] = "Btn_Bar_Back";
    static constexpr char kCloseImage[] = "Btn_Bar_Close";

    // The item's button: the title (none clears it) in system 16, the named image (none, or a
    // name without a picture, clears it), sized to fit, in the theme colour, sending `action`
    // on a tap. The caller owns it until it joins a view.
    static platform::Button* buttonWithTarget(QObject* target, Action action, const QString& title,
                                              const QString& image);

    // The item takes the button; the caller owns the item until a navigation item takes it.
    NaviBarItem(QObject* target, Action action, const QString& title, const QString& image);

    static NaviBarItem* backItemWithTarget(QObject* target, Action action);
    static NaviBarItem* closeItemWithTarget(QObject* target, Action action);

    platform::Button* customView() const;

protected:
    // For a derived item that makes its own button.
    explicit NaviBarItem(platform::Button* button);
};
