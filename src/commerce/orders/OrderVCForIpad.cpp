/*
 * Lays out the tablet's order table over the list that OneOrderListPage holds, in three fixed
 * sections: an empty one, the orders under a title row, and one row leading to the older orders.
 * The title row shifts the orders by one, so numberOfRows adds one to the count, and cellForRow
 * and didSelectRow take it off again to get an order index. isGoSeeOrder_ picks the look:
 * viewDidLoad reads it to decide on the bar button, and cellForRow reads it again to style each
 * row.
 */
#include "src/commerce/orders/OrderVCForIpad.h"

#include "src/account/AccountServices.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OutOneMonthOrderVC.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXSimpleListCell.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"
#include "platform/views/TableView.h"

namespace {

// The values are the table's section indexes, so numberOfSections has to change along with this
// list. EmptySection gets neither rows nor footer height.
enum Section { EmptySection = 0, OrdersSection = 1, OlderOrdersSection = 2 };
// Handed to setCellPosition for rows in the grouped look. Single equals First plus Last, 1 + 4 =
// 5.
constexpr int kPositionFirst = 1;
constexpr int kPositionMiddle = 2;
constexpr int kPositionLast = 4;
constexpr int kPositionSingle = 5;

} // namespace

OrderVCForIpad::OrderVCForIpad(platform::TableView::Style style, QObject* parent)
    : OneOrderListPage(OrderListPaging::InOneMonth, kEmptyPrompt, kPageViewName, style, parent) {}

void OrderVCForIpad::viewDidLoad() {
    // The bar button is settled here once, on load; a later change of the flag reaches the rows
    // but not the button.
    isGoSeeOrder_ = AccountServices::shared().isGoSeeOrder();
    setTitle(QString::fromUtf8(kTitle));
    if (isGoSeeOrder_) {
        RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    }
    OneOrderListPage::viewDidLoad();
}

int OrderVCForIpad::numberOfSections(platform::TableView*) {
    return 3;
}

int OrderVCForIpad::numberOfRows(platform::TableView*, int section) {
    switch (section) {
    case OrdersSection:
        // With 3 orders this gives 4 rows, the title included. With none the title goes as well,
        // while the older-orders row below stays reachable.
        return orderDatas().isEmpty() ? 0 : int(orderDatas().size()) + 1;
    case OlderOrdersSection:
        return 1;
    default:
        return 0;
    }
}

platform::TableViewCell* OrderVCForIpad::cellForRow(platform::TableView* tableView,
                                                    const platform::IndexPath& indexPath) {
    isGoSeeOrder_ = AccountServices::shared().isGoSeeOrder();
    if (indexPath.section() == OlderOrdersSection) {
        const QString identifier = QString::fromLatin1(kOlderOrdersIdentifier);
        auto* older = qobject_cast<RXSimpleListCell*>(tableView->dequeueReusableCell(identifier));
        // The cast gives null both when nothing was dequeued and when the cell is of another type,
        // so either way a new cell is made.
        if (!older) {
            older = new RXSimpleListCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
        }
        older->textLabel()->setText(QString::fromUtf8(kOlderOrdersTitle));
        if (platform::View* accessory = older->accessoryView()) {
            accessory->setHidden(true);
        }
        older->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        QEBThemeColor::qeb_updateColorWithBlock<RXSimpleListCell>(older, [](RXSimpleListCell* row) {
            row->textLabel()->setTextColor(QEBConstants::themeMainColor());
        });
        if (isGoSeeOrder_) {
            older->setDrawHeadLine(true);
            older->setSeparatorLineInset(0);
            older->setSeparatorLineTailInset(0);
        } else {
            older->setCsStyle(true);
            older->setCellPosition(kPositionSingle);
        }
        return older;
    }
    if (indexPath.row() == 0) {
        // Title cells are built anew on each call instead of being dequeued, so no earlier styling
        // can linger on them.
        auto* title = new TitleCell(platform::TableViewCell::CellStyle::Subtitle,
                                    QString::fromLatin1(kTitleCellIdentifier));
        title->textLabel()->setText(QString::fromUtf8(kListTitle));
        if (!isGoSeeOrder_) {
            title->setCsStyle(true);
            title->setCellPosition(kPositionSingle);
        }
        return title;
    }
    const QString identifier = QString::fromLatin1(OrderCell::kNormalIdentifier);
    auto* cell = qobject_cast<OrderCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new OrderCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    // Row 1 is order 0, because row 0 was answered above.
    const int index = indexPath.row() - 1;
    showOrder(*cell, index);
    if (isGoSeeOrder_) {
        cell->setIsFromSliderVC(true);
    } else {
        const int count = int(orderDatas().size());
        cell->setCsStyle(true);
        // Single is tested first because a lone order is both the first and the last. With 3
        // orders, rows 1, 2 and 3 become indexes 0, 1 and 2 and take First, Middle and Last.
        cell->setCellPosition(count == 1           ? kPositionSingle
                              : index == 0         ? kPositionFirst
                              : index == count - 1 ? kPositionLast
                                                   : kPositionMiddle);
    }
    return cell;
}

std::optional<qreal> OrderVCForIpad::heightForRow(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    // Only real orders get the order height; the title row and the older-orders row share
    // kTitleRowHeight.
    return indexPath.section() == OrdersSection && indexPath.row() > 0
               ? OrderCell::OrderCellHeight()
               : kTitleRowHeight;
}

platform::View* OrderVCForIpad::viewForFooter(platform::TableView*, int) {
    return nullptr;
}

std::optional<qreal> OrderVCForIpad::heightForFooter(platform::TableView*, int section) {
    // The gap depends on the section alone, so it also stands above the older-orders row when
    // there are no orders.
    return section == OrdersSection ? kListFooterHeight : 0.0;
}

void OrderVCForIpad::didSelectRow(platform::TableView* tableView,
                                  const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, false);
    if (indexPath.section() == OlderOrdersSection) {
        RXRightSlide::revealSlideVC(*this,
                                    new OutOneMonthOrderVC(platform::TableView::Style::Plain));
        return;
    }
    // A tap on the title row gives -1 and falls through the range check, which also keeps at()
    // within the list.
    const int index = indexPath.row() - 1;
    if (indexPath.section() == OrdersSection && index >= 0 && index < orderDatas().size()) {
        OrderListPaging::openOrderDetail(*this, orderDatas().at(index));
    }
}
