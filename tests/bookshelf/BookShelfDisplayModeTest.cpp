// The shelf's display mode as the user defaults keep it.

#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

namespace bookshelfdisplaymodetest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Goes to the raw key on purpose: qv_shelf_selectedMenu() stores the default when it finds no
// title, so a check through it could not tell whether anything was written.
QString stored() {
    return platform::UserDefaults::standard().stringForKey(
        text(BookShelfDisplayMode::kSelectedMenuKey));
}

TEST(BookShelfDisplayModeTest, TheFirstReadStoresTheCoverMode) {
    // Has to stand before the accessor call: that read writes the default, after which the key is
    // no longer null.
    EXPECT_TRUE(stored().isNull());
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedMenu(), text("封面模式"));
    EXPECT_EQ(stored(), text("封面模式"));
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedDisplayMode(), 0);
}

TEST(BookShelfDisplayModeTest, BothSortsAreTheListAndAnyOtherTitleTheGrid) {
    const struct {
        const char* title;
        int mode;
    } cases[] = {{"按时间排序", 1}, {"按名称排序", 1}, {"封面模式", 0}, {"整理", 0}};
    // The cases share one key, so each title replaces the one before; the third also shows the
    // mode falling back from 1 to 0.
    for (const auto& c : cases) {
        BookShelfDisplayMode::qv_shelf_setSelectedMenu(text(c.title));
        EXPECT_EQ(stored(), text(c.title));
        EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedDisplayMode(), c.mode) << c.title;
    }
}

TEST(BookShelfDisplayModeTest, AnEmptyTitleWritesNothingAndAStoredOneIsReadBack) {
    platform::UserDefaults::standard().setString(text("按名称排序"),
                                                 text(BookShelfDisplayMode::kSelectedMenuKey));
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedMenu(), text("按名称排序"));
    // The null title leaves the one stored above in place, so the mode below is still 1.
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(QString());
    EXPECT_EQ(stored(), text("按名称排序"));
    EXPECT_EQ(BookShelfDisplayMode::qv_shelf_selectedDisplayMode(), 1);
}

} // namespace

} // namespace bookshelfdisplaymodetest
