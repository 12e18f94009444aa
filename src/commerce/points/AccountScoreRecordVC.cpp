/*
 * Shows the points history as a table fed by the DAO that the page owns. Pulling down, reaching
 * the end and the first load ask the DAO for records; the answers arrive in didFinishDAO() or
 * didFailDAO(), which update recordDatas_ or show an error. Both then go through
 * stopIndicatorsAndReload(), and the table rebuilds its rows from recordDatas_. The idiom, tablet
 * or phone, decides the cell class and the row height.
 */
#include "src/commerce/points/AccountScoreRecordVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/commerce/orders/AccountCell.h"
#include "src/commerce/points/AccountScoreRecordCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/TableView.h"

#include <QtCore/QPointer>

namespace {

QString recordsPageText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives an empty string for a key the table lacks, so the raw key does not reach the screen.
QString recordsLocalizedOrEmpty(const char* key) {
    const platform::LocalizedStrings& table = platform::LocalizedStrings::mainTable();
    const QString name = QString::fromLatin1(key);
    return table.contains(name) ? table.localizedString(name) : QString();
}

} // namespace

AccountScoreRecordVC::AccountScoreRecordVC(platform::TableView::Style style, QObject* parent)
    : WithRXRequestTableViewController(style, parent)
    , accountScoreRecordDAO_(std::make_unique<AccountScoreRecordDAO>()) {
    accountScoreRecordDAO_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
    setObjectName(QStringLiteral("AccountScoreRecordVC"));
}

AccountScoreRecordVC::~AccountScoreRecordVC() {
    // The DAO is destroyed after this body has run. Clearing the delegate first keeps it from
    // calling a page that is already being torn down.
    accountScoreRecordDAO_->setDelegate(nullptr);
}

void AccountScoreRecordVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(recordsPageText(kTitle));
    view()->setBackgroundColor(ListCellStyle::pageGrey());
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    platform::TableView* table = tableView();
    // The scroll handlers hold the page through a QPointer, which turns null when the page is
    // deleted, so a late call does nothing.
    QPointer<AccountScoreRecordVC> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            // The reset has to come before the fetch: it cancels a running request and puts the
            // paging back, so that the fetch asks for page 1.
            weak->accountScoreRecordDAO_->reloadData();
            weak->accountScoreRecordDAO_->fetchData();
        }
    });
    platform::InfiniteScroll::addTo(table, [weak] {
        if (!weak) {
            return;
        }
        if (weak->accountScoreRecordDAO_->hasMore()) {
            weak->accountScoreRecordDAO_->fetchMoreData();
        } else if (platform::InfiniteScroll* more =
                       platform::InfiniteScroll::of(weak->tableView())) {
            // No request goes out in this case, so no reply would stop the spinner; it is stopped
            // by hand.
            more->stopAnimating();
        }
    });
    QEBThemeColor::qeb_updateColorWithBlock<AccountScoreRecordVC>(
        this, [](AccountScoreRecordVC* page) {
            if (page->tableView()) {
                page->tableView()->reloadData();
            }
        });
    // The records belong to the page and not to its view, so a view loaded while some are held
    // sends no request.
    if (recordDatas_.isEmpty()) {
        accountScoreRecordDAO_->reloadData();
        accountScoreRecordDAO_->fetchData();
    }
}

void AccountScoreRecordVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // On a tablet the page stands on the right of the screen: the HUD goes with it.
    if (ListCellStyle::isPad()) {
        // A quarter of the page's width to the right: 256 for a page 1024 wide.
        platform::ProgressHud::setDefaultOffsetFromCenter(QPointF(view()->bounds().width() / 4, 0));
    }
}

void AccountScoreRecordVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(recordsPageText(kPageViewName));
}

void AccountScoreRecordVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (ListCellStyle::isPad()) {
        // The offset is a default shared with the HUDs of other pages, so it is put back when this
        // page leaves.
        platform::ProgressHud::resetDefaultOffsetFromCenter();
    }
}

void AccountScoreRecordVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    // Closes the page view begun in viewDidAppear(); the names have to match for the two to belong
    // together.
    platform::AnalyticsClient::pageViews().endLogPageView(recordsPageText(kPageViewName));
}

void AccountScoreRecordVC::didFinishDAO(QVBaseDAO& dao,
                                        const std::optional<QVariantMap>& userInfo) {
    if (&dao != accountScoreRecordDAO_.get() || !userInfo) {
        return;
    }
    const AccountScoreRecordDAO::Records records = AccountScoreRecordDAO::recordsOf(*userInfo);
    if (records.isEmpty()) {
        RXExtention::showWithPrompt(recordsPageText(kNoRecords));
    } else if (accountScoreRecordDAO_->currentPage() <= 1) {
        // Page 1 replaces the list, so a refresh does not show records twice. Later pages are
        // appended: 20 records and another 20 make 40 rows.
        recordDatas_ = records;
    } else {
        recordDatas_.append(records);
    }
    stopIndicatorsAndReload();
}

void AccountScoreRecordVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != accountScoreRecordDAO_.get()) {
        return;
    }
    // A missing code reads as 0 and is not taken for a connection failure. Other codes show no
    // message here, but the indicators still stop.
    if (userInfo.value(QString::fromLatin1(AccountScoreRecordDAO::kCodeKey)).toLongLong() ==
        kConnectionFailureCode) {
        platform::ProgressHud::showErrorWithStatus(recordsLocalizedOrEmpty(kConnectionFailureKey));
    }
    stopIndicatorsAndReload();
}

void AccountScoreRecordVC::stopIndicatorsAndReload() {
    // A reply can come while no view is loaded. There is nothing to stop then, and the records are
    // already in recordDatas_ for the table to read later.
    platform::TableView* table = isViewLoaded() ? tableView() : nullptr;
    if (!table) {
        return;
    }
    // Either indicator may have started the request, so both are stopped, whichever it was.
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
    table->reloadData();
}

int AccountScoreRecordVC::numberOfRows(platform::TableView*, int) {
    return int(recordDatas_.size());
}

std::optional<qreal> AccountScoreRecordVC::heightForRow(platform::TableView*,
                                                        const platform::IndexPath&) {
    // The phone height has to equal the height of the marker in AccountScoreRecordCell (36 + 1 +
    // 14 + 1 + 36 = 88), or the timeline breaks between rows.
    return ListCellStyle::isPad() ? kPadRowHeight : kPhoneRowHeight;
}

platform::TableViewCell* AccountScoreRecordVC::cellForRow(platform::TableView* tableView,
                                                          const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    const int row = indexPath.row();
    // A row outside the list still gets a cell, since the table needs one, but no record is put
    // into it.
    const bool known = row >= 0 && row < recordDatas_.size();
    platform::TableViewCell* reused = tableView->dequeueReusableCell(identifier);
    if (ListCellStyle::isPad()) {
        // The cast gives null both when there is nothing to reuse and when the cell is of another
        // class; a new cell is made in either case.
        auto* cell = qobject_cast<AccountCell*>(reused);
        if (!cell) {
            cell = new AccountCell(tableView->bounds().width(), identifier);
            cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        }
        // The last row's line runs the full width: with 20 records row 19 gets 0 and the others
        // 30. It is set outside the creation branch because a reused cell keeps the inset of its
        // former row.
        const qreal inset = row + 1 == recordDatas_.size() ? 0 : kPadSeparatorInset;
        cell->setSeparatorLineInset(inset);
        cell->setSeparatorLineTailInset(inset);
        if (known) {
            cell->updateAccountScoreRecord(recordDatas_.at(row));
        }
        return cell;
    }
    auto* cell = qobject_cast<AccountScoreRecordCell*>(reused);
    if (!cell) {
        cell = new AccountScoreRecordCell(platform::TableViewCell::CellStyle::Default, identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->contentView()->setBackgroundColor(ListCellStyle::rowGrey());
    }
    if (known) {
        cell->setModel(recordDatas_.at(row));
    }
    return cell;
}
