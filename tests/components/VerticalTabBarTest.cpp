#include "platform/components/VerticalTabBar.h"

#include "platform/views/TabBarItem.h"
#include "tests/support/TestEnvironment.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace verticaltabbartest {

namespace {

using platform::VerticalTabBar;

TEST(VerticalTabBarTest, ItemsAreRowsAndTheSelectionFollowsTheItem) {
    VerticalTabBar bar(QRectF(0, 0, 64, 600));
    platform::TabBarItem first(QStringLiteral("书城"));
    platform::TabBarItem second(QStringLiteral("书架"));
    platform::TabBarItem stranger(QStringLiteral("其他"));
    bar.setItems({&first, &second});
    EXPECT_EQ(bar.numberOfRows(&bar, 0), 2);
    bar.setSelectedItem(&second);
    EXPECT_EQ(bar.selectedItem(), &second);
    bar.setSelectedItem(&stranger);
    EXPECT_EQ(bar.selectedItem(), nullptr);
    bar.setSelectedItem(&first);
    bar.setSelectedItem(nullptr);
    EXPECT_EQ(bar.selectedItem(), nullptr);
}

TEST(VerticalTabBarTest, TheSelectedRowIsDrawnOnItsBand) {
    VerticalTabBar bar(QRectF(0, 0, 64, 200));
    bar.setSelectedBackgroundColor(QColor(0, 200, 0));
    platform::TabBarItem first(QStringLiteral("书城"));
    platform::TabBarItem second(QStringLiteral("书架"));
    bar.setItems({&first, &second});
    bar.setSelectedItem(&second);
    bar.layoutIfNeeded();
    QImage image(64, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    bar.render(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(3, 93 + 3), QColor(0, 200, 0));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::black));
}

} // namespace

} // namespace verticaltabbartest
