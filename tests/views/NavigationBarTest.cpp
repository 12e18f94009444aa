#include "platform/views/NavigationBar.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace navigationbartest {

namespace {

using platform::BarButtonItem;
using platform::NavigationBar;
using platform::NavigationItem;

// The colour a button's title is drawn in now, as "#aarrggbb".
std::string titleColor(platform::Button* button) {
    const QColor color =
        button && button->titleLabel() ? button->titleLabel()->textColor() : QColor();
    return color.name(QColor::HexArgb).toStdString();
}

std::string named(const QColor& color) {
    return color.name(QColor::HexArgb).toStdString();
}

TEST(NavigationBarTest, ButtonTitlesOnADarkBarFollowTheBarsTint) {
    // The items outlive the window and its bar.
    NavigationItem shelf(QStringLiteral("Shelf"));
    NavigationItem book(QStringLiteral("Book"));
    BarButtonItem done(QStringLiteral("Done"), BarButtonItem::Style::Done, nullptr);
    book.setRightBarButtonItem(&done);
    platform::Window window;
    window.makeKeyAndVisible();
    auto* bar = new NavigationBar(QRectF(0, 20, window.bounds().width(), NavigationBar::kHeight));
    window.addSubview(bar);
    bar->setBarTintColor(QColor(20, 20, 20));
    bar->setTintColor(Qt::white);
    bar->setItems({&shelf, &book});

    platform::Button* back = bar->backButton();
    ASSERT_NE(back, nullptr);
    auto* right = qobject_cast<platform::Button*>(done.view());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(titleColor(back), named(QColor(Qt::white))) << "made after the tint was set";
    EXPECT_EQ(titleColor(right), named(QColor(Qt::white)));

    bar->setTintColor(QColor(255, 200, 0));
    EXPECT_EQ(titleColor(back), named(QColor(255, 200, 0))) << "the tint changed on the bar";
    EXPECT_EQ(titleColor(right), named(QColor(255, 200, 0)));

    // A tint of the window above, inherited by the bar.
    bar->setTintColor(QColor());
    window.setTintColor(QColor(0, 200, 120));
    EXPECT_EQ(titleColor(back), named(QColor(0, 200, 120)));
}

} // namespace

} // namespace navigationbartest
