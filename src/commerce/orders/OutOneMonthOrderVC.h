/*
 * Declares a page that takes its orders from OneOrderListPage and adds only the table layout, the
 * titles and the bar button. The table callbacks share one layout, an empty head section followed
 * by the title row and the orders, so a change to one of them usually involves the others.
 */
#pragma once
// "一个月前订单" on a tablet: the orders older than a month under a title row, opened from the
// tablet order page. Main thread.

#include "src/commerce/orders/OneOrderListPage.h"

class OutOneMonthOrderVC : public OneOrderListPage {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "一个月前订单";
    static constexpr char kEmptyPrompt[] = "暂无一个月前订单";
    static constexpr char kPageViewName[] = "订单_一个月前订单_iOS_iPad";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    // Height of the title row only; order rows take theirs from OrderCell.
    static constexpr qreal kTitleRowHeight = 32;
    // Gap above the title, made by the footer of the empty head section.
    static constexpr qreal kHeadFooterHeight = 32;

    explicit OutOneMonthOrderVC(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);

    // A reference to the inherited list, not a copy, so it follows later changes.
    const Orders& outOneMonthOrderDatas() const { return orderDatas(); }

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
};
