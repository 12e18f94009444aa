#pragma once
// The vertical list of tabs a tablet shows down the left edge: a table of tab bar items, one
// row per item (93 points tall by default), each its image over its title, drawn in the normal
// tint colour, or in the selected tint colour on a lighter band when selected. It is its own data
// source; its delegate (the tab container) decides what a tap selects.
//
// Items are not owned. Main thread only.

#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <vector>

namespace platform {

class TabBarItem;

class VerticalTabBar : public TableView, public TableViewDataSource {
    Q_OBJECT

public:
    static constexpr qreal kDefaultRowHeight = 93;
    static constexpr qreal kTitleFontSize = 11;
    static constexpr qreal kImageSide = 30;

    explicit VerticalTabBar(const QRectF& frame = QRectF());
    ~VerticalTabBar() override;

    std::vector<TabBarItem*> items() const;
    // Reloads the rows.
    void setItems(const std::vector<TabBarItem*>& items);
    // The selected row's item; nullptr clears the selection. An item not in the list clears it.
    TabBarItem* selectedItem() const;
    void setSelectedItem(TabBarItem* item);

    // The colour of the items' titles and template images; light grey by default.
    QColor normalTintColor() const { return normalTint_; }
    void setNormalTintColor(const QColor& color);
    // The selected item's colour; white by default.
    QColor selectedTintColor() const { return selectedTint_; }
    void setSelectedTintColor(const QColor& color);
    // The band behind the selected item; white at 10 % by default.
    QColor selectedBackgroundColor() const { return selectedBackground_; }
    void setSelectedBackgroundColor(const QColor& color);

    // ---- TableViewDataSource ----
    int numberOfRows(TableView* tableView, int section) override;
    TableViewCell* cellForRow(TableView* tableView, const IndexPath& indexPath) override;

private:
    std::vector<QPointer<TabBarItem>> items_;
    QColor normalTint_ = QColor(153, 153, 153);
    QColor selectedTint_ = QColor(255, 255, 255);
    QColor selectedBackground_ = QColor(255, 255, 255, 26);
};

} // namespace platform
