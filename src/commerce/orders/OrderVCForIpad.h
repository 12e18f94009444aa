#pragma once
// "订单" on a tablet: the last month's orders under the title row "近一个月订单", then the row
// "一个月前订单" that opens the older orders. Rows take the grouped look, or the slide-panel
// look when the page was opened to see an order (the points manager's one-shot request).
// Main thread.

#include "src/commerce/orders/OneOrderListPage.h"

class OrderVCForIpad : public OneOrderListPage {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "订单";
    static constexpr char kListTitle[] = "近一个月订单";
    static constexpr char kOlderOrdersTitle[] = "一个月前订单";
    static constexpr char kEmptyPrompt[] = "暂无近一个月订单";
    static constexpr char kPageViewName[] = "我_订单_iOS_iPad";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr char kOlderOrdersIdentifier[] = "oneMonthBeforeOrderCell";
    static constexpr qreal kTitleRowHeight = 48;
    static constexpr qreal kListFooterHeight = 32;

    explicit OrderVCForIpad(platform::TableView::Style style = platform::TableView::Style::Plain,
                            QObject* parent = nullptr);

    const Orders& inOneMonthOrderDatas() const { return orderDatas(); }
    bool isGoSeeOrder() const { return isGoSeeOrder_; }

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

private:
    bool isGoSeeOrder_ = false;
};
