/*
 * Runs the paging of two order lists that share one PersonOrderDAO. A request stores the page it
 * asks for on the DAO before it is sent, and the answer is read against that stored page: takePage
 * merges the orders, while takeFailure moves a later page back. The remaining functions drive a
 * table's loading indicators and open the pages reached from an order.
 */
#include "src/commerce/orders/OrderListPaging.h"

#include "src/app/RXRightSlide.h"
#include "src/commerce/gifts/SendBookGiftVC.h"
#include "src/commerce/orders/OrderDetailVC.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/PersonOrderDAO.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/TableView.h"

#include <algorithm>

namespace OrderListPaging {

std::optional<List> listOf(const QVariantMap& userInfo) {
    const QString function =
        userInfo.value(QString::fromLatin1(PersonOrderDAO::kFunctionIdKey)).toString();
    if (function == QLatin1String(PersonOrderDAO::kInOneMonthFunction)) {
        return InOneMonth;
    }
    if (function == QLatin1String(PersonOrderDAO::kOutOneMonthFunction)) {
        return OutOneMonth;
    }
    return std::nullopt;
}

qint64 currentPage(const PersonOrderDAO& dao, List list) {
    return list == InOneMonth ? dao.inOneMonthOrderCurrentPage()
                              : dao.outOneMonthOrderCurrentPage();
}

void setCurrentPage(PersonOrderDAO& dao, List list, qint64 page) {
    if (list == InOneMonth) {
        dao.setInOneMonthOrderCurrentPage(page);
    } else {
        dao.setOutOneMonthOrderCurrentPage(page);
    }
}

namespace {

void request(PersonOrderDAO& dao, List list, qint64 page) {
    // Stored ahead of the answer, because the reply handlers learn from currentPage which page was
    // asked.
    setCurrentPage(dao, list, page);
    // Cancels what is still running; it has to come before the request calls below, or it would
    // cancel the new request too.
    dao.reloadData();
    if (list == InOneMonth) {
        dao.setInOneMonthOrderPageSize(kPageSize);
        dao.requestInOneMonthOrderDatas();
    } else {
        dao.setOutOneMonthOrderPageSize(kPageSize);
        dao.requestOutOneMonthOrderDatas();
    }
}

} // namespace

void refresh(PersonOrderDAO& dao, List list) {
    request(dao, list, 1);
}

void loadNextPage(PersonOrderDAO& dao, List list) {
    request(dao, list, currentPage(dao, list) + 1);
}

PageResult takePage(Orders& list, const QVariantMap& userInfo, qint64 page) {
    Orders orders;
    for (const QVariant& entry :
         userInfo.value(QString::fromLatin1(PersonOrderDAO::kOrdersKey)).toList()) {
        // An entry that holds no order converts to a null pointer and is dropped, so the list
        // never gains null orders and the sort below can dereference each one.
        if (auto order = entry.value<std::shared_ptr<OrderModel>>()) {
            orders.append(std::move(order));
        }
    }
    if (orders.isEmpty()) {
        return page > 1 ? PageResult::EmptyLaterPage : PageResult::EmptyFirstPage;
    }
    if (page > 1) {
        list.append(orders);
    } else {
        list = orders;
    }
    // Sorts the whole list, not just the new page; orders with equal times keep the sequence they
    // arrived in. The comparison must stay strict, as the sort requires.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->orderTime() > b->orderTime(); });
    return PageResult::Filled;
}

void takeFailure(PersonOrderDAO& dao, List list, const QVariantMap& userInfo) {
    const qint64 page = currentPage(dao, list);
    // When page 3 fails the stored page returns to 2, so the next scroll asks for 3 again. Page 1
    // stays, as there is no page before it.
    if (page > 1) {
        setCurrentPage(dao, list, page - 1);
    }
    if (userInfo.value(QString::fromLatin1(PersonOrderDAO::kCodeKey)).toLongLong() == 1) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), 1);
    }
}

void stopIndicators(platform::TableView* table) {
    if (!table) {
        return;
    }
    // A table may lack either control, so each is checked on its own.
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

void startRefresh(platform::TableView* table) {
    if (platform::PullToRefresh* refresh = table ? platform::PullToRefresh::of(table) : nullptr) {
        refresh->triggerRefresh();
    }
}

void openSendBookGift(platform::ViewController& host, const std::shared_ptr<OrderModel>& order) {
    // Without an order the page gets order id 0.
    RXRightSlide::revealSlideVC(
        host, new SendBookGiftVC(QString::fromUtf8(kSendBookTitle), order ? order->orderId() : 0));
}

void openOrderDetail(platform::ViewController& host, const std::shared_ptr<OrderModel>& order) {
    auto page = std::make_unique<OrderDetailVC>(platform::TableView::Style::Plain);
    // The order is set before the reveal, since the detail page works from it once shown.
    page->setOrderModel(order);
    RXRightSlide::revealSlideVC(host, page.release());
}

} // namespace OrderListPaging
