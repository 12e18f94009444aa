#pragma once
// What the order list screens share: which of the two server lists a reply or a table belongs
// to, the paging of a list on its PersonOrderDAO (pull-to-refresh asks page 1, scrolling on the
// next page, 20 orders each), taking an answered page into a list kept latest first, the
// connection-failure toast and the send-a-book page of a gift order. Main thread.

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <optional>

#include <memory>

class OrderModel;
class PersonOrderDAO;

namespace platform {
class TableView;
class ViewController;
} // namespace platform

namespace OrderListPaging {

using Orders = QList<std::shared_ptr<OrderModel>>;

// Posted when the user leaves a send-a-book page: every open order list reloads.
inline constexpr char kRefreshOrderListNotification[] =
    "RXRefreshOrderListAfterSendBookNotification_";
inline constexpr qint64 kPageSize = 20;
inline constexpr char kConnectionFailureKey[] = "A connection failure occurred";
inline constexpr char kSendBookTitle[] = "送书";

// The last month's orders and the older ones.
enum List : qint64 { InOneMonth = 0, OutOneMonth = 1 };

// The list a reply or failure names by its "functionId"; none for another function.
std::optional<List> listOf(const QVariantMap& userInfo);

qint64 currentPage(const PersonOrderDAO& dao, List list);
void setCurrentPage(PersonOrderDAO& dao, List list, qint64 page);
// Page 1 of the list, cancelling both lists' running requests first.
void refresh(PersonOrderDAO& dao, List list);
// The page after the current one, cancelling both lists' running requests first.
void loadNextPage(PersonOrderDAO& dao, List list);

enum class PageResult { Filled, EmptyFirstPage, EmptyLaterPage };
// Takes the orders of an answered page: page 1 replaces the list, a later page is added; the
// list is then sorted by order time (its text sorts in time order), latest first. An empty
// page leaves the list as it was; the caller steps a later page back, so the next scroll asks
// the same page again.
PageResult takePage(Orders& list, const QVariantMap& userInfo, qint64 page);
// A failure: a later page steps back, and code 1 shows the connection-failure toast.
void takeFailure(PersonOrderDAO& dao, List list, const QVariantMap& userInfo);

void stopIndicators(platform::TableView* table);
void startRefresh(platform::TableView* table);
// The send-a-book page of a gift order, revealed from `host`.
void openSendBookGift(platform::ViewController& host, const std::shared_ptr<OrderModel>& order);
// The order's detail page, revealed from `host`.
void openOrderDetail(platform::ViewController& host, const std::shared_ptr<OrderModel>& order);

} // namespace OrderListPaging
