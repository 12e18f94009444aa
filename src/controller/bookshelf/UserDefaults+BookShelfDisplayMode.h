#pragma once
// The shelf's display mode in the user defaults: the title of the display-mode menu row chosen
// last ("封面模式" the grid, "按名称排序" and "按时间排序" the list in that order). The first
// read of a store without it stores the grid. Main thread.

#include <QtCore/QString>

class BookShelfDisplayMode {
public:
    static constexpr char kSelectedMenuKey[] =
        "user has selected menu such as coverMode nameSortMode timeSortMode";
    static constexpr char kCoverMode[] = "封面模式";
    static constexpr char kNameSortMode[] = "按名称排序";
    static constexpr char kTimeSortMode[] = "按时间排序";

    // The saved title (stores "封面模式" when there is none).
    static QString qv_shelf_selectedMenu();
    // Saves `title`; an empty title or the one saved already writes nothing.
    static void qv_shelf_setSelectedMenu(const QString& title);
    // 0 for the grid, 1 for either list sort.
    static int qv_shelf_selectedDisplayMode();
};
