/*
 * Shows the purchases recorded in the local database as rows with download buttons. loadList sends
 * the records to iapBooksDAO_; didFinishDAO copies the answered books into allBooks_, notes their
 * rows in buyedDownloadDic_ and reloads the table. A download event carries only a book id, which
 * refreshRowsOfBook resolves through that map so that just the affected rows are redrawn. The map
 * holds positions in allBooks_, so the two must change together. The download handler exists only
 * between viewDidAppear and viewDidDisappear.
 */
#include "src/library/IAPBoughtBooksVC.h"

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/IAPBooksInfoDAO.h"
#include "src/library/IAPRestorer.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXExtention.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

IAPBoughtBooksVC::IAPBoughtBooksVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    setHidesBottomBarWhenPushed(true);
}

IAPBoughtBooksVC::~IAPBoughtBooksVC() {
    // The restore observer captures a plain this, so it has to be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void IAPBoughtBooksVC::setCellDelegate(TweetCellActionDelegate* delegate) {
    cellDelegate_.reset(delegate);
}

void IAPBoughtBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    iapBooksDAO_ = std::make_unique<IAPBooksInfoDAO>();
    iapBooksDAO_->setDelegate(this);
    // The pull action holds a QPointer, which turns null when the controller is destroyed, so an
    // action that runs after that does nothing.
    QPointer<IAPBoughtBooksVC> weak(this);
    platform::PullToRefresh::addTo(tableView(), [weak] {
        if (weak) {
            weak->loadList();
        }
    });
    // This observer lasts from loading until destruction, unlike the download handler, so a
    // restore that finishes while another screen covers this one still reloads the list.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgIAPRestoreFinished), nullptr,
        [this](const platform::Notification&) { loadList(); }, this);
}

void IAPBoughtBooksVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    setTitle(text(kTitle));
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [this](platform::Control*, platform::Event*) {
            if (platform::NavigationController* navigation = navigationController()) {
                navigation->popViewControllerAnimated(true);
            }
        }));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [](platform::Control*, platform::Event*) {
            // Only asks for the restore. The list reloads later, when QVMsgIAPRestoreFinished is
            // posted.
            IAPRestorer::shared().requestRestoreCompletedTransactions();
        },
        text(kRestoreTitle), QString()));
}

void IAPBoughtBooksVC::viewDidAppear(bool animated) {
    WithRXRequestTableViewController::viewDidAppear(animated);
    // The load goes through the pull control, whose action calls loadList, so an appearance and a
    // pull by hand take the same path. The control must already have been added in viewDidLoad.
    platform::PullToRefresh::of(tableView())->triggerRefresh();
    // A second appearance without a disappearance in between keeps the existing handler.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void IAPBoughtBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    if (downloadMsgHandler_) {
        // The handler is detached before it is destroyed, so it cannot call this controller during
        // its own teardown.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Loading ----

void IAPBoughtBooksVC::loadList() {
    // The rows shown stay until the reply replaces them (or a failure leaves them).
    iapBooksDAO_->reloadData();
    // The purchases are read from the database on every load, so those recorded since the last one
    // are included.
    iapBooksDAO_->startRequestWithIAPModels(RXDBManager::sharedInstance().allBuyedIAPs());
}

void IAPBoughtBooksVC::stopRefreshing() {
    if (!isViewLoaded()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
}

void IAPBoughtBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (&dao != iapBooksDAO_.get()) {
        return;
    }
    // The whole list is replaced, not extended, so row numbers start again from 0.
    allBooks_ = iapBooksDAO_->books();
    if (allBooks_.isEmpty()) {
        RXExtention::showWithPrompt(text(kNoBooksPrompt));
    }
    if (dao.currentPage() == 1) {
        // addRowIndexes only adds rows. Without this clearing, a book that moved from row 3 to row
        // 0 would be listed under both, and its events would also redraw whichever book now sits
        // at row 3.
        buyedDownloadDic_.clear();
    }
    // The false files the rows under the non-search indexes, the set that
    // updateDownloadMsgForCellInfo reads.
    LibraryRowActions::addRowIndexes(buyedDownloadDic_, allBooks_, false);
    stopRefreshing();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

void IAPBoughtBooksVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // allBooks_ and the row map are left alone on a failure, so the reload draws the earlier books
    // again.
    stopRefreshing();
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// ---- Rows ----

int IAPBoughtBooksVC::numberOfRows(platform::TableView*, int) {
    return int(allBooks_.size());
}

std::optional<qreal> IAPBoughtBooksVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return BookOneColCell::cellHeight();
}

platform::TableViewCell* IAPBoughtBooksVC::cellForRow(platform::TableView* tableView,
                                                      const platform::IndexPath& indexPath) {
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = qobject_cast<BoughtBookOneColCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BoughtBookOneColCell(tableView->bounds().width(), identifier);
    }
    // Set on reused and new cells alike, so a button press on any row arrives at OnTabDownload
    // here.
    cell->setDelegate(this);
    const int row = indexPath.row();
    // The bounds check covers a row number that no longer fits the list; the cell is then returned
    // without new content.
    if (row >= 0 && row < allBooks_.size()) {
        cell->updateBookModel(allBooks_[row]);
    }
    return cell;
}

void IAPBoughtBooksVC::didSelectRow(platform::TableView* tableView,
                                    const platform::IndexPath& indexPath) {
    tableView->deselectRow(indexPath, true);
    const int row = indexPath.row();
    TweetCellActionDelegate* listener = cellDelegate_.get();
    // On a pad, without a listener or with a row outside the list, a tap does no more than clear
    // the highlight.
    if (platform::DeviceProfile::current().isPad() || !listener || row < 0 ||
        row >= allBooks_.size()) {
        return;
    }
    // The tap came from the row itself, so there is no button to pass on.
    listener->onBookBtnPressed(nullptr, allBooks_[row]);
}

// ---- A row's button and the download events ----

void IAPBoughtBooksVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                                     unsigned event) {
    // A card copy becomes a device-store purchase; loan copies are downloaded again.
    static const LibraryRowActions::StoredCopyRule rule{{BookModel::SourceSubscription},
                                                        BookModel::SourceBoughtWithoutAccount};
    // True is returned only for the download event with a book present, so the row is redrawn just
    // then and bookMolel can be dereferenced without a further check.
    if (LibraryRowActions::onTabDownload(bookMolel, event, rule)) {
        refreshRowsOfBook(bookMolel->bookID());
    }
}

void IAPBoughtBooksVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& info, bool) {
    // An event can only change cells that exist, so nothing is done before the view is loaded.
    if (!isViewLoaded()) {
        return;
    }
    LibraryRowActions::refreshRows(*tableView(), info.nonSearchIndexes(), allBooks_);
}

void IAPBoughtBooksVC::refreshRowsOfBook(qint64 bookID) {
    const auto found = buyedDownloadDic_.find(bookID);
    // Id 0 is what eventBookID gives for an event without a readable book id, so it never matches
    // a row, even if a record without an id was listed under 0.
    if (bookID != 0 && found != buyedDownloadDic_.end()) {
        updateDownloadMsgForCellInfo(found->second, true);
    }
}

void IAPBoughtBooksVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void IAPBoughtBooksVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                              const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void IAPBoughtBooksVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void IAPBoughtBooksVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                              const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void IAPBoughtBooksVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                            const QVariantMap& userInfo) {
    const qint64 bookID = LibraryRowActions::eventBookID(userInfo);
    // The handler also reports failures of books outside this list. They have to be dropped before
    // the HUD is shown, or this screen would announce them.
    if (buyedDownloadDic_.find(bookID) == buyedDownloadDic_.end()) {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(LibraryRowActions::downloadFailedText(userInfo));
    refreshRowsOfBook(bookID);
}
