/*
 * Shows the older orders held by OneOrderListPage as one section, with the title in row 0 and
 * order n in row n + 1. An empty section before it exists only for its footer, which leaves a gap
 * above the title. numberOfRows, cellForRow, heightForRow and didSelectRow all rely on that
 * one-row shift and have to change together.
 */
#include "src/commerce/orders/OutOneMonthOrderVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/ui/TitleCell.h"

#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace {

// HeadSection has no rows, so the row callbacks for cells and heights need not look at the
// section.
enum Section { HeadSection = 0, OrdersSection = 1 };

} // namespace

OutOneMonthOrderVC::OutOneMonthOrderVC(platform::TableView::Style style, QObject* parent)
    : OneOrderListPage(OrderListPaging::OutOneMonth, kEmptyPrompt, kPageViewName, style, parent) {
    // Set in the constructor so that it already holds when the page is pushed.
    setHidesBottomBarWhenPushed(true);
}

void OutOneMonthOrderVC::viewDidLoad() {
    setTitle(QString::fromUtf8(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    OneOrderListPage::viewDidLoad();
}

int OutOneMonthOrderVC::numberOfSections(platform::TableView*) {
    return 2;
}

int OutOneMonthOrderVC::numberOfRows(platform::TableView*, int section) {
    // Two orders give 3 rows; an empty list gives 0, so the title does not stand alone.
    return section == OrdersSection && !orderDatas().isEmpty() ? int(orderDatas().size()) + 1 : 0;
}

platform::TableViewCell* OutOneMonthOrderVC::cellForRow(platform::TableView* tableView,
                                                        const platform::IndexPath& indexPath) {
    if (indexPath.row() == 0) {
        auto* title = new TitleCell(platform::TableViewCell::CellStyle::Subtitle,
                                    QString::fromLatin1(kTitleCellIdentifier));
        title->textLabel()->setText(QString::fromUtf8(kTitle));
        return title;
    }
    const QString identifier = QString::fromLatin1(OrderCell::kOlderOrdersForIpadIdentifier);
    auto* cell = qobject_cast<OrderCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new OrderCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        // Set only on creation, since the identifier is particular to this list and a reused cell
        // already carries the setting. A cell style that varies by order would have to be set
        // outside this branch.
        cell->setIsFromSliderVC(true);
    }
    // Runs for new and reused cells alike, as a reused one still shows its former order.
    showOrder(*cell, indexPath.row() - 1);
    return cell;
}

std::optional<qreal> OutOneMonthOrderVC::heightForRow(platform::TableView*,
                                                      const platform::IndexPath& indexPath) {
    return indexPath.row() == 0 ? kTitleRowHeight : OrderCell::OrderCellHeight();
}

platform::View* OutOneMonthOrderVC::viewForFooter(platform::TableView*, int) {
    return nullptr;
}

std::optional<qreal> OutOneMonthOrderVC::heightForFooter(platform::TableView*, int section) {
    // The space comes from the height alone, because viewForFooter supplies no view.
    return section == HeadSection ? kHeadFooterHeight : 0.0;
}

void OutOneMonthOrderVC::didSelectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, false);
    // The title row gives -1 and opens nothing; the last valid row is the number of orders.
    const int index = indexPath.row() - 1;
    if (indexPath.section() == OrdersSection && index >= 0 && index < orderDatas().size()) {
        OrderListPaging::openOrderDetail(*this, orderDatas().at(index));
    }
}
