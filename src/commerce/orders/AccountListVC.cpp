/*
 * Shows the wallet history as a paged list. Pulling down, reaching the end and retrying after an
 * error all lead to fetchAccountList, which replaces any running request and remembers the new
 * one's id in task_. An answer is accepted only while task_ still holds its id; onHistory or
 * onFailure then clears task_ and stops the indicators. The rows are drawn from accounts_, so that
 * list is changed before the table is reloaded.
 */
#include "src/commerce/orders/AccountListVC.h"

#include "src/app/RXRightSlide.h"
#include "src/commerce/orders/AccountCell.h"
#include "src/commerce/orders/PurchaseRecordVC.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/TableView.h"

#include <QtCore/QPointer>

namespace {

QString historyLatin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

AccountListVC::AccountListVC(QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent) {}

AccountListVC::~AccountListVC() {
    // The weak pointers in the answer handlers are still set at this point, so it is the cleared
    // task_ that keeps an answer to the cancel from reaching a half-destroyed page.
    cancelTask();
}

void AccountListVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    platform::TableView* table = tableView();
    table->setBackgroundColor(ListCellStyle::rowGrey());

    // The handlers are stored with the table, so they hold the page weakly and do nothing once it
    // is gone.
    QPointer<AccountListVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->fetchAccountList(1);
        }
    });
    // No end-of-list state: an empty later page leaves curPage, so the next scroll to the end
    // asks for the same page again.
    platform::InfiniteScroll::addTo(table, [weak] {
        if (weak) {
            weak->fetchAccountList(weak->curPage_ + 1);
        }
    });
    // The amount's theme colour is read when a row is filled, so the rows must be filled again to
    // take on a new theme.
    QEBThemeColor::qeb_updateColorWithBlock<AccountListVC>(this, [](AccountListVC* page) {
        if (page->tableView()) {
            page->tableView()->reloadData();
        }
    });
    // This comes last because it needs the control added above; its handler makes the first load,
    // for page 1.
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->triggerRefresh();
    }
}

void AccountListVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(QString::fromUtf8(kPageName));
}

void AccountListVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(QString::fromUtf8(kPageName));
}

QVariantMap AccountListVC::historyParameters(qint64 page) const {
    QVariantMap parameters{{historyLatin1(kPageKey), page}, {historyLatin1(kCountKey), pageCount_}};
    // Logged out, the last user's saved pin would ask for that user's records: the device's
    // own wallet is asked for, as the client identifies the caller.
    if (UserPinProvider::loggedIn()) {
        parameters.insert(historyLatin1(ZODOdevCommunityClient::kUserNameKey),
                          UserPinProvider::current());
    } else {
        parameters.insert(historyLatin1(ZODOdevCommunityClient::kDeviceIdKey),
                          ZODOdevUtils::uuid());
    }
    return parameters;
}

void AccountListVC::cancelTask() {
    // Forgotten first: an answer the cancel may still deliver finds no task of its own.
    const platform::HttpClient::RequestId running = task_;
    task_ = 0;
    if (running) {
        platform::HttpClient::shared().cancel(running);
    }
}

void AccountListVC::fetchAccountList(qint64 page) {
    cancelTask();
    QPointer<AccountListVC> weak(this);
    // The id is known once GET returns, before any answer: an answer of a cancelled task finds
    // another id (or none) in task_ and is dropped.
    auto id = std::make_shared<platform::HttpClient::RequestId>(0);
    *id = ZODOdevCommunityClient::defaultClient().GET(
        historyLatin1(kHistoryPath), historyParameters(page),
        [weak, id, page](const QVariant& reply) {
            // If request 7 was replaced by request 8, an answer to 7 finds 8 in task_ and leaves
            // the list alone.
            if (weak && weak->task_ == *id) {
                weak->onHistory(page, reply.toMap());
            }
        },
        [weak, id](const NetError& error, const QVariant&) {
            if (weak && weak->task_ == *id) {
                weak->onFailure(error.localizedDescription);
            }
        });
    task_ = *id;
}

void AccountListVC::onHistory(qint64 page, const QVariantMap& reply) {
    QList<AccountInfo> records;
    for (const QVariant& entry : reply.value(historyLatin1(kHistoryKey)).toList()) {
        // An entry that is not a map is skipped; as an empty map it would turn into a top-up of 0.
        if (entry.typeId() == QMetaType::QVariantMap) {
            records.append(AccountInfo(entry.toMap()));
        }
    }
    // After page 2 brings records the next scroll asks for page 3; a refresh that brings records
    // sets the count back to 1, in step with the replaced list.
    if (!records.isEmpty()) {
        curPage_ = page;
    }
    if (page == 1) {
        accounts_ = records;
    } else {
        accounts_.append(records);
    }
    task_ = 0;
    tableView()->reloadData();
    stopIndicators();
}

void AccountListVC::onFailure(const QString& description) {
    // The loaded records and curPage_ stay as they are, so if page 3 fails, the next scroll to the
    // end asks for page 3 again.
    task_ = 0;
    stopIndicators();
    showErrViewWithDescription(description);
}

// Both indicators are stopped whichever one started the request: a refresh may have cancelled a
// scroll's request, and the dropped answer of that request stops nothing.
void AccountListVC::stopIndicators() {
    platform::TableView* table = tableView();
    if (!table) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

bool AccountListVC::onErrorViewWillReload(ErrorView*) {
    // Starts from page 1 whichever page had failed, so a successful retry replaces the whole list.
    fetchAccountList(1);
    return true;
}

int AccountListVC::numberOfRows(platform::TableView*, int) {
    return int(accounts_.size());
}

platform::TableViewCell* AccountListVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    const QString identifier = historyLatin1(kCellIdentifier);
    auto* cell = qobject_cast<AccountCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new AccountCell(tableView->bounds().width(), identifier);
    }
    // The last row's line runs the full width. The insets are set on each call because a reused
    // cell keeps those of its former row.
    const bool last = indexPath.row() + 1 == int(accounts_.size());
    const qreal inset =
        last ? 0 : (ListCellStyle::isPad() ? kPadSeparatorInset : kPhoneSeparatorInset);
    cell->setSeparatorLineInset(inset);
    cell->setSeparatorLineTailInset(inset);
    if (indexPath.row() >= 0 && indexPath.row() < accounts_.size()) {
        cell->updateAccount(accounts_.at(indexPath.row()));
    }
    return cell;
}

std::optional<qreal> AccountListVC::heightForRow(platform::TableView*, const platform::IndexPath&) {
    return kRowHeight;
}

void AccountListVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    // A top-up carries no order id, so only a purchase has a record to open.
    if (!UserPinProvider::current().isEmpty() && row >= 0 && row < accounts_.size() &&
        accounts_.at(row).consumptionType() == AccountInfo::kPurchase) {
        auto* record = new PurchaseRecordVC(platform::TableView::Style::Plain);
        record->setRxOrderId(accounts_.at(row).rxOrderId());
        RXRightSlide::revealSlideVC(*this, record);
    }
    // The row is deselected after every tap, whether or not a record opened. The table is held
    // weakly because it may be gone when the 300 ms have passed.
    QPointer<platform::TableView> table(tableView);
    platform::DispatchQueue::after(kDeselectDelayMs, platform::DispatchQueue::main(),
                                   [table, indexPath] {
                                       if (table) {
                                           table->deselectRow(indexPath, true);
                                       }
                                   });
}
