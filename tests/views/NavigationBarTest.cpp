#include "platform/views/NavigationBar.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::BarButtonItem;
using platform::NavigationBar;
using platform::NavigationItem;

// The colour a button's title is drawn in now.
QColor titleColor(platform::Button* button) {
    return button && button->titleLabel() ? button->titleLabel()->textColor() : QColor();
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
    EXPECT_EQ(titleColor(back), QColor(Qt::white)) << "made after the tint was set";
    EXPECT_EQ(titleColor(right), QColor(Qt::white));

    bar->setTintColor(QColor(255, 200, 0));
    EXPECT_EQ(titleColor(back), QColor(255, 200, 0)) << "the tint changed on the bar";
    EXPECT_EQ(titleColor(right), QColor(255, 200, 0));

    // A tint of the window above, inherited by the bar.
    bar->setTintColor(QColor());
    window.setTintColor(QColor(0, 200, 120));
    EXPECT_EQ(titleColor(back), QColor(0, 200, 120));
}

} // namespace
