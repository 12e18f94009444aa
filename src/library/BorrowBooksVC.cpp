/*
 * Shows two lists of borrowed books behind a segment control, each with its own table, DAO, book
 * list, download records and request-ended flag. segment() bundles one side's parts, so that
 * table, DAO and download callbacks share one code path. A pull or a scroll to the end asks the
 * DAO; didFinishDAO takes over its books, records which row each book id stands in and reloads the
 * table. Download events find the record by book id and redraw the rows it names. The tables are
 * made in viewDidLoad, so code that can run earlier has to check for them.
 */
#include "src/library/BorrowBooksVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/BookOneColCell.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

const QColor kBackground(252, 252, 252);
// The height of the bar above the screen's view.
constexpr qreal kBarHeight = 44;
constexpr qreal kPhoneSegmentTop = 20;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The book id of a download event; none for a cloud document's.
std::optional<qint64> eventBookID(const QVariantMap& userInfo) {
    const QVariant bookID = userInfo.value(QString::fromLatin1(DownloadEvents::kBookIDKey));
    return bookID.isValid() ? std::optional<qint64>(bookID.toLongLong()) : std::nullopt;
}

} // namespace

BorrowBooksVC::BorrowBooksVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent)
    , userBuyBorrowDao_(std::make_unique<PersonBorrowedDao>())
    , userStoreBorrowDao_(std::make_unique<PersonBorrowedDao>()) {
    userBuyBorrowDao_->setDelegate(this);
    userStoreBorrowDao_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

BorrowBooksVC::~BorrowBooksVC() {
    // The notification blocks hold a bare this, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The DAOs are members and outlive this body; without a delegate they can't report to a screen
    // that is being destroyed.
    userBuyBorrowDao_->setDelegate(nullptr);
    userStoreBorrowDao_->setDelegate(nullptr);
}

// ---- Segments ----

BorrowBooksVC::SegmentParts BorrowBooksVC::segment(bool store) {
    // Apart from the table and the DAO, the parts point at the members themselves, so a write
    // through them changes this object. They are taken anew for each use and must not be kept
    // beyond its life.
    if (store) {
        return {userStoreBorrowTableView_,         &userStoreBorrowSectionView_,
                userStoreBorrowDao_.get(),         &allUserStoreBorrowBooks_,
                &userStoreBorrowDownloadDic_,      &isStoreBorrowRequestEnd_,
                PersonBorrowedDao::BorrowFromStore};
    }
    return {userBuyBorrowTableView_,           &userBuyBorrowSectionView_, userBuyBorrowDao_.get(),
            &allUserBuyBorrowBooks_,           &userBuyBorrowDownloadDic_, &isBuyBorrowRequestEnd_,
            PersonBorrowedDao::BorrowFromBuyer};
}

BorrowBooksVC::SegmentParts BorrowBooksVC::segmentOf(const platform::TableView* tableView) {
    // Whatever is not the store table counts as the buyer side, null included. Without the null
    // test, a null table would match a store table that has not been made yet.
    return segment(tableView && tableView == userStoreBorrowTableView_);
}

BorrowBooksVC::SegmentParts BorrowBooksVC::segmentOf(const QVBaseDAO& dao) {
    // The DAO is told by its address; one that is not the store's falls to the buyer side.
    return segment(&dao == userStoreBorrowDao_.get());
}

// ---- Life cycle ----

void BorrowBooksVC::loadView() {
    const bool pad = platform::DeviceProfile::current().isPad();
    const QRectF app = platform::Screen::mainScreen().applicationFrame();
    // On a tablet the screen sits in a sliding panel, which sets the width; a phone uses the full
    // application frame. The bar takes 44 off the height, so a frame 548 high leaves 504.
    const qreal width = pad ? RXRightSlideChild::requireWidth(*this) : app.width();
    auto* container = new platform::View(QRectF(0, 0, width, app.height() - kBarHeight));
    container->setBackgroundColor(kBackground);
    setView(container);
}

platform::TableView* BorrowBooksVC::makeTable(qint32 borrowType) {
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    // Read first and changed at the bottom alone, so the table's other insets stay as they are.
    platform::EdgeInsets inset = table->contentInset();
    inset.bottom = kBottomInset;
    table->setContentInset(inset);
    table->setDataSource(this);
    table->setDelegate(this);
    table->setBackgroundColor(kBackground);
    table->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    view()->addSubview(table);

    // The blocks stay with the table and can run after this screen is gone, hence the weak
    // pointer.
    QPointer<BorrowBooksVC> weak(this);
    // The blocks keep the side and not its parts: the table member is assigned only after this
    // method returns, so parts taken here would lack the table.
    const bool store = borrowType == PersonBorrowedDao::BorrowFromStore;
    platform::PullToRefresh::addTo(table, [weak, store] {
        if (weak) {
            const SegmentParts parts = weak->segment(store);
            // The DAO is reset before it fetches; didFinishDAO takes a reply for page 1 as the
            // start of a new list.
            parts.dao->reloadData();
            parts.dao->fetchDataWithUserBorrowType(parts.borrowType);
        }
    });
    platform::InfiniteScroll::addTo(table, [weak, store] {
        if (!weak) {
            return;
        }
        const SegmentParts parts = weak->segment(store);
        // When there is nothing more to load, no reply will come to stop the spinner through
        // stopAnimations, so it is stopped on the spot.
        if (parts.dao->hasMore()) {
            parts.dao->fetchMoreDataWithUserBorrowType(parts.borrowType);
        } else if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(parts.table)) {
            more->stopAnimating();
        }
    });
    return table;
}

ResultSectionView* BorrowBooksVC::makeEmptyView() {
    auto* empty = new ResultSectionView(view()->bounds());
    empty->setImage(platform::Image::named(text(kEmptyImageName)));
    empty->setLittleTitle(text(kEmptyText));
    empty->setRedBtnTitle(text(kGoBookStoreTitle), this, &BorrowBooksVC::OnTabGoBookStore);
    // Starts hidden; viewForFooter decides on each call whether it shows.
    empty->setHidden(true);
    return empty;
}

void BorrowBooksVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(text(kTitle));
    userBuyBorrowTableView_ = makeTable(PersonBorrowedDao::BorrowFromBuyer);
    userStoreBorrowTableView_ = makeTable(PersonBorrowedDao::BorrowFromStore);
    // Agrees with the buyer segment as the starting one; from viewWillAppear on,
    // onSegmentValueChanged sets both tables by the selected index.
    userStoreBorrowTableView_->setHidden(true);

    // A view that is loaded again keeps the control, and with it the selected segment.
    if (!segmentControl_) {
        const bool pad = platform::DeviceProfile::current().isPad();
        // Centred across the view: a control 200 wide in a view 320 wide would start at 60.
        auto* control = new RXCenterSegmentControl(
            QRectF((view()->bounds().width() - kSegmentWidth) / 2, pad ? 0 : kPhoneSegmentTop,
                   kSegmentWidth, kSegmentHeight));
        control->setItemsRect(QRectF(0, 0, kSegmentWidth, kSegmentHeight));
        control->setItems({text(kUserBuyBorrowTitle), text(kUserStoreBorrowTitle)});
        control->setBackgroundColor(kBackground);
        control->addTarget(this, &BorrowBooksVC::onSegmentValueChanged,
                           platform::Control::ValueChanged);
        segmentControl_ = control;
        navigationItem()->setTitleView(control);
    }
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onAccountChanged(); }, this);
    center.addObserver(
        text(kDidDownloadFromBookDetailNotification), nullptr,
        [this](const platform::Notification& posted) { onDidNeedUpdateBookInfo(posted.userInfo); },
        this);
}

void BorrowBooksVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // Runs on each appearance to show the selected side. It loads that side if its list is empty,
    // while a list with books is shown as it is.
    onSegmentValueChanged(segmentControl_);
    // The handler lives from here to viewWillDisappear, so the records take in download events
    // only while the screen is up.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void BorrowBooksVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (downloadMsgHandler_) {
        // Detached before it is destroyed, so it can't call back into this screen on its way out.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
}

void BorrowBooksVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    // Closes the page view opened in viewWillAppear; both must use the same name to form a pair.
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Actions ----

void BorrowBooksVC::onSegmentValueChanged(RXCenterSegmentControl* control) {
    // viewWillAppear and onAccountChanged pass the member control, which may be null, and the
    // lines below use tables that exist only once the view is loaded.
    if (!control || !isViewLoaded()) {
        return;
    }
    const qint64 index = control->selectedIndex();
    // An index that is neither segment, such as none selected, leaves both tables as they are.
    if (index != UserBuyBorrowSegment && index != UserStoreBorrowSegment) {
        return;
    }
    const bool store = index == UserStoreBorrowSegment;
    userStoreBorrowTableView_->setHidden(!store);
    userBuyBorrowTableView_->setHidden(store);
    const SegmentParts shown = segment(store);
    // Loading goes through the pull-to-refresh control, so it shows the same spinner and runs the
    // same block as a pull by hand. A user with no borrowed books is asked for again each time
    // this side is shown.
    if (shown.books->isEmpty()) {
        platform::PullToRefresh::of(shown.table)->triggerRefresh();
    }
}

void BorrowBooksVC::OnTabGoBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    // The pop may already have destroyed this screen when the delay ends, so the block captures
    // nothing from it.
    platform::DispatchQueue::after(kOpenBookStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void BorrowBooksVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                                  unsigned event) {
    if (!bookMolel) {
        return;
    }
    switch (event) {
    case DownloadBtn::EventRead:
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWillOpenToReadNotification), bookMolel);
        break;
    case DownloadBtn::EventCancel:
        ZODOdevDownloadManager::sharedInstance().cancelDownloadTask(bookMolel);
        break;
    // Goes through downloadBook and not straight to the manager, because a copy of the book may
    // already be stored.
    case DownloadBtn::EventDownload:
        downloadBook(bookMolel);
        break;
    default:
        break;
    }
}

// The copy stored for this user decides: without one the book is simply downloaded, a trial copy
// is dropped first, a subscription copy is relabelled without a download, and a copy from another
// source is downloaded again.
void BorrowBooksVC::downloadBook(const std::shared_ptr<BookModel>& book) {
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    RXDBManager& db = RXDBManager::sharedInstance();
    const QString pin = UserManager::currentUserPin();
    // Looked up with the current user's pin, so the decision rests on this account's copy.
    const std::shared_ptr<BookModel> stored = db.bookModelWithBookID(book->bookID(), pin);
    if (!stored) {
        downloads.addDownloadTask(book);
        return;
    }
    switch (stored->bookSource()) {
    case BookModel::SourceTrial:
        // The shelf drops the trial copy first; the borrowed book comes after.
        platform::NotificationCenter::defaultCenter().post(
            text(LocalBooksVC::kDeleteWithBookModelNotification), book);
        // The delay gives the deletion posted above time to finish, as both concern the same book
        // id. The block holds the book itself and not this screen, so the download starts even if
        // the screen is closed meanwhile.
        platform::DispatchQueue::after(
            kDownloadAfterTrialMs, platform::DispatchQueue::main(),
            [book] { ZODOdevDownloadManager::sharedInstance().addDownloadTask(book); });
        break;
    case BookModel::SourceSubscription: {
        // The card copy's file is on the device already: it only becomes the borrowed one.
        const qint32 source = book->bookSource();
        // Only the two borrowed sources may overwrite the stored one; for others nothing is
        // changed and nothing is downloaded.
        if (source != BookModel::SourceBuyBorrow && source != BookModel::SourceStoreBorrow) {
            break;
        }
        db.updateBookSource(source, book->bookID(), pin);
        // The book's source also tells which list it is in, so one side is enough to look at. Its
        // row is redrawn after the database change, so that it can show the new state.
        const SegmentParts parts = segment(source == BookModel::SourceStoreBorrow);
        const auto record = parts.downloads->find(book->bookID());
        if (record != parts.downloads->end()) {
            updateDownloadMsgForCellInfo(record->second, parts.table, true);
        }
        break;
    }
    default:
        downloads.addDownloadTask(book);
        break;
    }
}

void BorrowBooksVC::onAccountChanged() {
    // Emptying the lists is what makes the new user's books load: onSegmentValueChanged, called at
    // the end, refreshes the shown side only when its list is empty. The other side follows when
    // its segment is chosen.
    allUserBuyBorrowBooks_.clear();
    allUserStoreBorrowBooks_.clear();
    if (!isViewLoaded()) {
        return;
    }
    // Both tables are reloaded at once, since their row counts still come from the lists just
    // emptied.
    userBuyBorrowTableView_->reloadData();
    userStoreBorrowTableView_->reloadData();
    onSegmentValueChanged(segmentControl_);
}

void BorrowBooksVC::onDidNeedUpdateBookInfo(const QVariantMap& userInfo) {
    const QVariant bookID = userInfo.value(text(kBookInfoNeedUpdateKey));
    if (!bookID.isValid()) {
        return;
    }
    // The id is passed on under the download events' key, so the same lookup serves both. The
    // update does nothing, as redrawing the rows is all that is wanted.
    forEachRecordOf({{QString::fromLatin1(DownloadEvents::kBookIDKey), bookID}},
                    [](PCDownloadCellInfo&) {});
}

void BorrowBooksVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& cellInfo,
                                                 platform::TableView* tableView, bool) {
    if (!tableView) {
        return;
    }
    // The record only names the rows; what they show comes from the book list of the same side.
    const Books& books = *segmentOf(tableView).books;
    for (const int index : cellInfo.nonSearchIndexes()) {
        // A row with no cell at the moment gives null and is skipped; cellForRow fills it from the
        // same list when it is scrolled in.
        auto* cell = qobject_cast<BoughtBookOneColCell*>(
            tableView->cellForRow(platform::IndexPath(0, index)));
        // An index can lie past the end, because onAccountChanged empties the lists but leaves the
        // records until the next first page.
        if (cell && index < books.size()) {
            cell->updateBookModel(books.at(index));
        }
    }
}

// ---- DAOs ----

void BorrowBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // The list is replaced as a whole and not appended to, so its indexes are again the table's
    // row numbers.
    const SegmentParts parts = segmentOf(dao);
    *parts.books = parts.dao->books();
    // A first page starts a new list in which old row numbers may mean other books, so the records
    // go. Later pages keep them, and with them the progress of running downloads.
    if (parts.dao->currentPage() == 1) {
        parts.downloads->clear();
    }
    for (int index = 0; index < parts.books->size(); ++index) {
        const qint64 bookID = parts.books->at(index)->bookID();
        // Ids already recorded on earlier pages are left alone, so their progress is not reset. If
        // page 1 brought ids 5 and 8 and page 2 adds 9, the loop sees all three but creates only
        // 9, with row 2.
        if (parts.downloads->count(bookID) == 0) {
            PCDownloadCellInfo& record = (*parts.downloads)[bookID];
            record.setBookId(bookID);
            record.nonSearchIndexes().insert(index);
        }
    }
    *parts.requestEnded = true;
    // Must come last, because it reloads the table, which reads the new list and the ended flag
    // for its rows and footer.
    stopAnimations(parts.table);
}

void BorrowBooksVC::didFailDAO(QVBaseDAO& dao, const QVariantMap&) {
    // The books loaded so far stay. With none, the flag lets the empty view appear after a failure
    // just as after an empty reply.
    const SegmentParts parts = segmentOf(dao);
    *parts.requestEnded = true;
    stopAnimations(parts.table);
}

void BorrowBooksVC::stopAnimations(platform::TableView* tableView) {
    if (!tableView) {
        return;
    }
    // The DAO's reply doesn't say whether a pull or a scroll asked for it, so both controls are
    // stopped.
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView)) {
        more->stopAnimating();
    }
    tableView->reloadData();
}

// ---- Download events ----

template <class Update>
void BorrowBooksVC::forEachRecordOf(const QVariantMap& userInfo, Update update) {
    // Events without a book id, such as those of cloud documents, end here.
    const std::optional<qint64> bookID = eventBookID(userInfo);
    if (!bookID) {
        return;
    }
    // The same book can be borrowed both ways, so both sides are searched; an id found in neither
    // changes nothing.
    for (const bool store : {false, true}) {
        const SegmentParts parts = segment(store);
        const auto record = parts.downloads->find(*bookID);
        if (record != parts.downloads->end()) {
            update(record->second);
            updateDownloadMsgForCellInfo(record->second, parts.table, true);
        }
    }
}

void BorrowBooksVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                         const QVariantMap& userInfo) {
    // A waiting download starts from nothing, so progress left from an earlier attempt is cleared.
    forEachRecordOf(userInfo, [](PCDownloadCellInfo& record) { record.setProgress(0); });
}

void BorrowBooksVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                           const QVariantMap& userInfo) {
    const float progress =
        userInfo.value(QString::fromLatin1(DownloadEvents::kProgressKey)).toFloat();
    forEachRecordOf(userInfo,
                    [progress](PCDownloadCellInfo& record) { record.setProgress(progress); });
}

void BorrowBooksVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                         const QVariantMap& userInfo) {
    // The record keeps the progress reached so far; the rows are only redrawn to show the pause.
    forEachRecordOf(userInfo, [](PCDownloadCellInfo&) {});
}

void BorrowBooksVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                           const QVariantMap& userInfo) {
    // Records keep progress in percent, as the progress events bring it.
    forEachRecordOf(userInfo, [](PCDownloadCellInfo& record) { record.setProgress(100); });
}

void BorrowBooksVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                         const QVariantMap& userInfo) {
    // Checked here as well as in forEachRecordOf, since otherwise a cloud document's failure would
    // raise this screen's error message.
    if (!eventBookID(userInfo)) {
        return;
    }
    const QString message =
        userInfo.value(QString::fromLatin1(DownloadEvents::kMessageKey)).toString();
    // Shown for a book in neither list too, since the lists are searched only afterwards. Title
    // and reason are filled in by one arg() call, so a "%2" inside a title is not taken for a
    // place marker. An empty message leaves out the reason together with the text around it.
    platform::ProgressHud::showErrorWithStatus(
        text(kDownloadFailedFormat)
            .arg(userInfo.value(QString::fromLatin1(DownloadEvents::kTitleKey)).toString(),
                 message.isEmpty() ? QString() : text(kFailureMessageFormat).arg(message)));
    forEachRecordOf(userInfo, [](PCDownloadCellInfo&) {});
}

// ---- The tables ----

int BorrowBooksVC::numberOfRows(platform::TableView* tableView, int) {
    // Needed because segmentOf answers an unknown table with the buyer side, whose rows would then
    // appear in it.
    if (tableView != userBuyBorrowTableView_ && tableView != userStoreBorrowTableView_) {
        return 0;
    }
    return static_cast<int>(segmentOf(tableView).books->size());
}

std::optional<qreal> BorrowBooksVC::heightForRow(platform::TableView*, const platform::IndexPath&) {
    return BookOneColCell::cellHeight();
}

platform::TableViewCell* BorrowBooksVC::cellForRow(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) {
    const QString identifier =
        text(kCellIdentifierFormat).arg(segmentControl_ ? segmentControl_->selectedIndex() : 0);
    auto* cell = qobject_cast<BoughtBookOneColCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BoughtBookOneColCell(tableView->bounds().width(), identifier);
        // Set once for a new cell; a reused one still has it.
        cell->setDelegate(this);
    }
    const Books& books = *segmentOf(tableView).books;
    const int row = indexPath.row();
    // A row outside the list leaves the cell unfilled, and a reused cell then keeps its earlier
    // book.
    if (row >= 0 && row < books.size()) {
        cell->updateBookModel(books.at(row));
    }
    return cell;
}

platform::View* BorrowBooksVC::viewForFooter(platform::TableView* tableView, int) {
    const SegmentParts parts = segmentOf(tableView);
    // The table lets a footer it drops go; a new one takes its place.
    QPointer<ResultSectionView>& emptyView = *parts.emptyView;
    if (!emptyView) {
        emptyView = makeEmptyView();
    }
    // The ended flag keeps the empty view from showing while the first request is still running.
    emptyView->setHidden(!(parts.books->isEmpty() && *parts.requestEnded));
    return emptyView;
}

std::optional<qreal> BorrowBooksVC::heightForFooter(platform::TableView* tableView, int) {
    const SegmentParts parts = segmentOf(tableView);
    // Must use the same condition as viewForFooter. An empty side gets a footer as high as the
    // whole view, and a side with books gets 0, so no gap opens below its rows.
    return parts.books->isEmpty() && *parts.requestEnded ? view()->bounds().height() : 0.0;
}

void BorrowBooksVC::didSelectRow(platform::TableView* tableView,
                                 const platform::IndexPath& indexPath) {
    // The table can be gone before the delay is over, and the weak pointer then makes the block do
    // nothing.
    QPointer<platform::TableView> table(tableView);
    platform::DispatchQueue::after(kDeselectDelayMs, platform::DispatchQueue::main(),
                                   [table, indexPath] {
                                       if (table) {
                                           table->deselectRow(indexPath, true);
                                       }
                                   });
    const Books& books = *segmentOf(tableView).books;
    const int row = indexPath.row();
    platform::NavigationController* navigation = navigationController();
    // The highlight is already due to fade by now, so a tap that opens nothing doesn't leave the
    // row selected.
    if (row < 0 || row >= books.size() || !navigation) {
        return;
    }
    // release() gives up ownership of the new screen, which from here on rests with the navigation
    // controller.
    navigation->pushViewController(
        ScreenFactory::shared().makeBookSlideVC2(books.at(row)->bookID()).release(), true);
}
