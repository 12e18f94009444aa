/*
 * Shows one order: a head with the order, a title row, a row for each book and a foot for gifts
 * not yet claimed. Each appearance triggers the pull control, whose handler refreshLines asks the
 * DAO; the answer returns through didFinishDAO or didFailDAO, which stop the indicators and reload
 * the table. Building a book row is what passes a line to the head, so the head fills only after
 * lines have arrived. The order must be set before viewDidLoad, which picks the head's form from
 * it.
 */
#include "src/commerce/orders/OrderDetailVC.h"

#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/gifts/SendBookGiftVC.h"
#include "src/commerce/orders/OrderCell.h"
#include "src/commerce/orders/OrderDetailFootView.h"
#include "src/commerce/orders/OrderDetailHeadView.h"
#include "src/commerce/orders/OrderDetailModel.h"
#include "src/commerce/orders/OrderInfoDetailCell.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/PersonOrderDetailDAO.h"
#include "src/data/BookModel.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXExtention.h"
#include "src/ui/TitleCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

#include <algorithm>

namespace {

constexpr double kHeadExtra = 20;
constexpr double kClaimedHeadShare = 1.6;
constexpr double kPhoneFootHeight = 120;
constexpr double kPadFootHeight = 240;

} // namespace

OrderDetailVC::OrderDetailVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , personOrderDetailDAO_(std::make_unique<PersonOrderDetailDAO>()) {
    personOrderDetailDAO_->setDelegate(this);
    personOrderDetailDAO_->setCurrentPage(1);
    setHidesBottomBarWhenPushed(true);
}

OrderDetailVC::~OrderDetailVC() {
    // The DAO is a member and outlives this body, so its pointer back is cleared first; it then
    // has no delegate to call while the page is torn down.
    personOrderDetailDAO_->setDelegate(nullptr);
}

// An order of another type, or no order, is neither unclaimed nor claimed, so this is not simply
// the opposite of isClaimedGift.
bool OrderDetailVC::isUnclaimedGift() const {
    return orderModel_ && orderModel_->orderModelType() == OrderModel::kGiftOrderType &&
           orderModel_->sentStatus() != OrderModel::kSentClaimed;
}

bool OrderDetailVC::isClaimedGift() const {
    return orderModel_ && orderModel_->orderModelType() == OrderModel::kGiftOrderType &&
           orderModel_->sentStatus() == OrderModel::kSentClaimed;
}

void OrderDetailVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    platform::TableView* table = tableView();
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    table->setBackgroundColor(ListCellStyle::pageGrey());

    const double width = table->bounds().width();
    const double rowHeight = OrderCell::OrderCellHeight();
    // The heights have to agree with the head's own layout: 122 + 20 = 142 for the plain form and
    // 122 * 1.6 + 20 = 215.2 for the claimed one, whose receive block takes 0.6 of a row.
    auto* head = isClaimedGift()
                     ? new OrderDetailHeadView(
                           QRectF(0, 0, width, rowHeight * kClaimedHeadShare + kHeadExtra), true)
                     : new OrderDetailHeadView(QRectF(0, 0, width, rowHeight + kHeadExtra));
    head->setBackgroundColor(ListCellStyle::rowGrey());
    head->orderInfoView()->setDelegate(this);
    head->setModel(orderModel_);
    headView_ = head;
    table->setTableHeaderView(head);

    const bool pad = ListCellStyle::isPad();
    auto* foot = new OrderDetailFootView(QRectF(0, 0, pad ? QEBConstants::slidePageWidth() : width,
                                                pad ? kPadFootHeight : kPhoneFootHeight));
    foot->setDelegate(this);
    foot->setHidden(!isUnclaimedGift());
    footView_ = foot;
    table->setTableFooterView(foot);

    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    // The handlers may run after the page is gone; the weak pointer then turns them into no-ops,
    // where a captured this would dangle.
    QPointer<OrderDetailVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->refreshLines();
        }
    });
    // The server answers every book of the order at once: the end of the list asks the same
    // page again rather than a next one.
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->personOrderDetailDAO_->setCurrentPage(weak->personOrderDetailDAO_->currentPage() +
                                                        1);
            weak->refreshLines();
        }
    });
}

void OrderDetailVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
    }
}

void OrderDetailVC::refreshLines() {
    // Puts the page back to 1 before asking, even when the end of the list has just raised it to
    // 2. Details are requested only if there is an order.
    personOrderDetailDAO_->setCurrentPage(1);
    personOrderDetailDAO_->reloadData();
    if (orderModel_) {
        personOrderDetailDAO_->requestOrderDetailsWithOrderID(orderModel_->orderId());
    }
}

void OrderDetailVC::stopIndicators() {
    platform::TableView* table = tableView();
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

void OrderDetailVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (&dao != personOrderDetailDAO_.get()) {
        return;
    }
    QList<std::shared_ptr<OrderDetailModel>> lines;
    const QVariantList found =
        userInfo.value_or(QVariantMap())
            .value(QString::fromLatin1(PersonOrderDetailDAO::kOrderDetailsKey))
            .toList();
    for (const QVariant& line : found) {
        // Skips entries that hold another type or a null pointer, so the rest of the page can use
        // each line without a test.
        if (auto model = line.value<std::shared_ptr<OrderDetailModel>>()) {
            lines.append(std::move(model));
        }
    }
    if (!lines.isEmpty()) {
        // Newest first. The times are compared as text, which follows the calendar only if they
        // are all written year first with fixed widths. Lines with equal times keep the order of
        // the answer.
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a->orderTime() > b->orderTime();
        });
        orderDetailDatas_ = lines;
    } else {
        // An answer without lines, or without any user info, leads here; the lines from an earlier
        // answer stay in place.
        RXExtention::showWithPrompt(QString::fromUtf8(kNoOrderInfo));
    }
    stopIndicators();
    tableView()->reloadData();
}

void OrderDetailVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != personOrderDetailDAO_.get()) {
        return;
    }
    // Only code 1 brings up the connection message. A missing code reads as 0 and ends quietly,
    // but the indicators stop in either case.
    if (userInfo.value(QString::fromLatin1(PersonOrderDetailDAO::kCodeKey)).toLongLong() == 1) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), 1);
    }
    stopIndicators();
    tableView()->reloadData();
}

// The order passed in is ignored, since the foot sends none; the page's own order serves both
// buttons. Without one the gift page gets the id 0.
void OrderDetailVC::OnDidClickSendBook(const std::shared_ptr<OrderModel>&) {
    RXRightSlide::revealSlideVC(*this,
                                new SendBookGiftVC(QString::fromUtf8(kSendBookTitle),
                                                   orderModel_ ? orderModel_->orderId() : 0));
}

int OrderDetailVC::numberOfRows(platform::TableView*, int) {
    // The extra row is the title, so line i sits at row i + 1: two books make three rows. Without
    // lines there is no title either.
    return orderDetailDatas_.isEmpty() ? 0 : int(orderDetailDatas_.size()) + 1;
}

platform::TableViewCell* OrderDetailVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    if (indexPath.row() == 0) {
        auto* title = new TitleCell(platform::TableViewCell::CellStyle::Value1,
                                    QString::fromLatin1(kTitleCellIdentifier));
        title->textLabel()->setText(QString::fromUtf8(kGoodsTitle));
        title->textLabel()->setTextColor(ListCellStyle::lightGrey());
        title->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        title->setBackgroundColor(Qt::transparent);
        title->setSeparatorLineInset(0);
        title->setDrawHeadLine(isClaimedGift());
        return title;
    }
    const QString identifier = QString::fromLatin1(kBookCellIdentifier);
    auto* cell = qobject_cast<OrderInfoDetailCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new OrderInfoDetailCell(tableView->bounds().width(), identifier);
    }
    const std::shared_ptr<OrderDetailModel>& line = orderDetailDatas_.at(indexPath.row() - 1);
    cell->setBookModel(line->bookModel());
    // Hands the head its line, and with it the cue to show the order. With several books the head
    // keeps the line of the row built last.
    headView_->setDetailModel(line);
    // With two books row 2 is the last and its separator has no inset; row 1 is inset at both
    // ends.
    const bool last = indexPath.row() == int(orderDetailDatas_.size());
    const double inset = last ? 0 : ListCellStyle::sideInset();
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(inset);
    return cell;
}

std::optional<qreal> OrderDetailVC::heightForRow(platform::TableView*,
                                                 const platform::IndexPath& indexPath) {
    return indexPath.row() == 0 ? kTitleRowHeight : OrderInfoDetailCell::cellHeight();
}

void OrderDetailVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, true);
    if (indexPath.row() == 0) {
        return;
    }
    // The book needs no null check: OrderDetailModel makes one in its constructor and offers no
    // way to replace it.
    const std::shared_ptr<BookModel>& book = orderDetailDatas_.at(indexPath.row() - 1)->bookModel();
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(
            ScreenFactory::shared().makeBookSlideVC2(book->bookID()).release(), true);
    }
}
