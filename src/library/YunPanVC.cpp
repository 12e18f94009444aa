/*
 * Shows the cloud-disk list or its search results in one table, downloads or opens a row's
 * document and leads to the upload screen. Two DAOs fetch the lists and both answer in
 * `didFinishDAO`, which stores the books, indexes their rows by server id in `yunDownloadDic_` and
 * reloads the table. `searching_` decides which DAO is asked, which list the table reads and which
 * set of row indexes a download event refreshes. The DAOs and the pull and scroll controls are
 * created in `viewDidLoad`, so loading depends on a loaded view; the download handler lives from
 * `viewWillAppear` to `viewWillDisappear`.
 */
#include "src/library/YunPanVC.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlideChild.h"
#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/BookOneColCell.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/YunPanSearchDao.h"
#include "src/library/YunPanUploadDocVC.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

const QColor kBarBackground(252, 252, 252);
constexpr qreal kFieldCap = 5;
constexpr qreal kBarCapVertical = 10;
constexpr qreal kBarCapHorizontal = 110;
// Records keep progress in percent, as the progress events bring it.
constexpr float kFinishedProgress = 100;

// The titles and texts of this class are UTF-8 char arrays, many of them Chinese, so they have to
// be decoded as UTF-8; Latin-1 would garble them.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

YunPanVC::YunPanVC(QObject* parent)
    : WithRXRequestTableViewController(platform::TableView::Style::Plain, parent) {
    // Set at construction because the flag has to be in place before the screen is pushed.
    setHidesBottomBarWhenPushed(true);
}

YunPanVC::~YunPanVC() {
    // The login observer captures a bare `this`, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Both DAOs are null if the view never loaded. Clearing the delegate first keeps a late answer
    // from reaching a screen that is being destroyed.
    if (yunDAO_) {
        yunDAO_->setDelegate(nullptr);
    }
    if (searchDAO_) {
        searchDAO_->setDelegate(nullptr);
    }
}

// ---- Life cycle ----

void YunPanVC::viewDidLoad() {
    WithRXRequestTableViewController::viewDidLoad();
    setTitle(text(kTitle));
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { OnTabUpload(); }, text(kUploadTitle),
        QString()));

    yunDAO_ = std::make_unique<YunPanDao>();
    yunDAO_->setDelegate(this);
    searchDAO_ = std::make_unique<YunPanSearchDao>();
    searchDAO_->setDelegate(this);

    // A table that already has a header keeps it, and then no search bar is made; the other
    // methods therefore check `searchBar_` before using it.
    if (!tableView()->tableHeaderView() && !searchBar_) {
        setupSearchBar();
    }
    // The two controls keep these callbacks, so they hold a guarded pointer and do nothing once
    // the screen is gone.
    QPointer<YunPanVC> weak(this);
    platform::PullToRefresh::addTo(tableView(), [weak] {
        if (weak) {
            weak->onRefresh();
        }
    });
    platform::InfiniteScroll::addTo(tableView(), [weak] {
        if (weak) {
            weak->onLoadMore();
        }
    });
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onAccountChanged(); }, this);
}

void YunPanVC::setupSearchBar() {
    platform::TableView* table = tableView();
    auto* bar = new platform::SearchBar(QRectF(0, 0, table->bounds().width(), kSearchBarHeight));
    bar->setDelegate(this);
    if (platform::TextField* field = bar->searchTextField()) {
        field->setBackground(platform::Image::named(text(kSearchFieldImage))
                                 .resizableImage({kFieldCap, kFieldCap, kFieldCap, kFieldCap},
                                                 platform::Image::ResizingMode::Stretch));
    }
    bar->setBackgroundColor(kBarBackground);
    // The caps are the edges that keep their size while the middle of the image stretches: 10 at
    // top and bottom, 110 at the left and right.
    bar->setBackgroundImage(platform::Image::named(text(kSearchBarImage))
                                .resizableImage({kBarCapVertical, kBarCapHorizontal,
                                                 kBarCapVertical, kBarCapHorizontal},
                                                platform::Image::ResizingMode::Stretch));
    bar->setPlaceholder(text(kPlaceholder));
    table->setTableHeaderView(bar);
    QEBThemeColor::qeb_updateColorWithBlock<platform::SearchBar>(
        bar,
        [](platform::SearchBar* shown) { shown->setTintColor(QEBConstants::themeMainColor()); });
    searchBar_ = bar;
}

void YunPanVC::viewWillAppear(bool animated) {
    WithRXRequestTableViewController::viewWillAppear(animated);
    // Starts loading through the pull-to-refresh control, whose callback is `onRefresh`, so the
    // spinner shows and the current mode picks the request. The control exists by now because
    // `viewDidLoad` added it.
    platform::PullToRefresh::of(tableView())->triggerRefresh();
    // An existing handler is kept, so a second appearance without a disappearance between them
    // does not replace it.
    if (!downloadMsgHandler_) {
        downloadMsgHandler_ = std::make_unique<DownloadMessageHandler>();
        downloadMsgHandler_->setDelegate(this);
    }
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void YunPanVC::viewWillDisappear(bool animated) {
    WithRXRequestTableViewController::viewWillDisappear(animated);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
    }
    if (downloadMsgHandler_) {
        // Detached before it is destroyed, so no download event reaches this screen while it is
        // away. The refresh at the next appearance brings the rows up to date.
        downloadMsgHandler_->setDelegate(nullptr);
        downloadMsgHandler_.reset();
    }
}

void YunPanVC::viewDidDisappear(bool animated) {
    WithRXRequestTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Loading ----

void YunPanVC::onRefresh() {
    // In search mode the key is read from the bar again, so a refresh searches for the text that
    // stands there now, even if it was edited after the last submit.
    if (searching_) {
        searchDAO_->setSearchKey(searchBar_ ? searchBar_->text() : QString());
        searchDAO_->reloadData();
        searchDAO_->fetchData();
        return;
    }
    yunDAO_->reloadData();
    yunDAO_->fetchData();
}

void YunPanVC::onLoadMore() {
    YunPanDao* dao = searching_ ? searchDAO_.get() : yunDAO_.get();
    if (dao->hasMore()) {
        dao->fetchMoreData();
    } else if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(tableView())) {
        // With no further page no request goes out and no DAO answer would come to end the
        // animation, so it is stopped here.
        more->stopAnimating();
    }
}

void YunPanVC::stopAnimations() {
    platform::TableView* table = tableView();
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (platform::InfiniteScroll* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
    // Both DAO callbacks rely on this reload to show the new rows and to have the footer asked for
    // again after `isShowNull_` changed.
    table->reloadData();
}

void YunPanVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // The cast holds because this screen sets itself as delegate only on its two DAOs, and both
    // are `YunPanDao` objects. The address then tells which list the answer belongs to.
    auto& source = static_cast<YunPanDao&>(dao);
    if (&dao == searchDAO_.get()) {
        filteredBooks_ = source.books();
    } else {
        allBooks_ = source.books();
    }
    // A first page starts the list anew, so the old row indexes and progress no longer apply.
    // Later pages keep the records, and with them the progress of running downloads.
    if (source.currentPage() == 1) {
        yunDownloadDic_.clear();
    }
    const Books& shown = allBooks();
    for (int index = 0; index < shown.size(); ++index) {
        const std::shared_ptr<Document>& document = shown.at(index)->doc();
        // Rows without a document share the record of key 0.
        const qint64 serverID = document ? document->serverID() : 0;
        // `operator[]` creates the record on first sight and finds it again for a repeated id, so
        // a document listed in rows 3 and 8 has one record holding both indexes.
        PCDownloadCellInfo& record = yunDownloadDic_[serverID];
        record.setServerID(serverID);
        (searching_ ? record.searchIndexes() : record.nonSearchIndexes()).insert(index);
    }
    isShowNull_ = shown.isEmpty();
    if (isViewLoaded()) {
        stopAnimations();
    }
}

void YunPanVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {
    // A failure leaves the lists as they were, so the empty view appears only when nothing is
    // listed already.
    isShowNull_ = allBooks().isEmpty();
    if (isViewLoaded()) {
        stopAnimations();
    }
}

void YunPanVC::onAccountChanged() {
    // Emptied before the reload so that the previous account's documents vanish at once instead of
    // staying until the answer arrives. The search mode is kept, so the refresh below repeats the
    // search if one is shown.
    allBooks_.clear();
    filteredBooks_.clear();
    if (!isViewLoaded()) {
        return;
    }
    tableView()->reloadData();
    platform::PullToRefresh::of(tableView())->triggerRefresh();
}

// ---- Search ----

void YunPanVC::setSearching(bool searching) {
    searching_ = searching;
    // The newly shown list may still be loading, so the empty view stays off until a DAO answer
    // decides.
    isShowNull_ = false;
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    table->reloadData();
    if (!searching) {
        // The list starts right under the search bar, which moves out of sight.
        table->setContentOffset(QPointF(0, kSearchBarHeight - table->contentInset().top), true);
    }
}

void YunPanVC::searchBarTextDidBeginEditing(platform::SearchBar* searchBar) {
    searchBar->setShowsCancelButton(true, false);
    // The dimming view is built on first use and then reused; on reuse it is brought to the front,
    // since other subviews may have been added over it.
    if (!searchDimingView_) {
        auto* dimming = new platform::View();
        dimming->setBackgroundColor(QColor::fromRgbF(0, 0, 0, kDimmingAlpha));
        auto* tap = new platform::TapGestureRecognizer(dimming);
        tap->addTarget(this, [this](platform::GestureRecognizer*) { onTapSearchDimingView(); });
        dimming->addGestureRecognizer(tap);
        view()->addSubview(dimming);
        searchDimingView_ = dimming;
    } else {
        view()->bringSubviewToFront(searchDimingView_);
    }
    // Starts below the search bar, so the bar stays bright and usable. The frame is set each time
    // because the sizes can change between uses.
    searchDimingView_->setFrame(
        QRectF(0, kSearchBarHeight, searchBar->bounds().width(), view()->bounds().height()));
    searchDimingView_->setHidden(false);
    searchDimingView_->setAlpha(0);
    QPointer<YunPanVC> weak(this);
    platform::View::animate(
        kDimmingDuration, 0, platform::AnimationOptions::CurveEaseOut,
        [weak] {
            if (weak && weak->searchDimingView_) {
                // The colour itself carries an alpha of 0.33, so a view alpha of 1 gives the
                // intended 33 percent black.
                weak->searchDimingView_->setAlpha(1);
            }
        },
        [weak](bool) {
            if (weak && weak->isViewLoaded()) {
                weak->tableView()->setScrollEnabled(false);
            }
        });
}

void YunPanVC::searchBarTextDidEndEditing(platform::SearchBar* searchBar) {
    searchBar->setShowsCancelButton(false, false);
    QPointer<YunPanVC> weak(this);
    platform::View::animate(
        kDimmingDuration, 0, platform::AnimationOptions::CurveEaseOut,
        [weak] {
            if (weak && weak->searchDimingView_) {
                weak->searchDimingView_->setAlpha(0);
            }
        },
        [weak](bool) {
            if (!weak) {
                return;
            }
            if (weak->searchDimingView_) {
                // Hidden only after the fade has ended; an earlier hide would cut the animation
                // off. A hidden view also lets touches through to the table again.
                weak->searchDimingView_->setHidden(true);
                weak->searchDimingView_->setAlpha(1);
            }
            if (weak->isViewLoaded()) {
                weak->tableView()->setScrollEnabled(true);
            }
        });
}

void YunPanVC::searchBarSearchButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    // Must come before `setSearching`, which reloads the table from this list at once; otherwise
    // the results of the previous search would show under the new key.
    filteredBooks_.clear();
    setSearching(true);
    // The key and page size are set before `fetchData`, so that the request goes out with them.
    searchDAO_->setSearchKey(searchBar->text());
    searchDAO_->setPageSize(20);
    searchDAO_->reloadData();
    searchDAO_->fetchData();
    platform::AnalyticsClient::pageViews().event(text(kSubmoduleEvent), text(kSearchLabel));
}

void YunPanVC::searchBarCancelButtonClicked(platform::SearchBar* searchBar) {
    searchBar->resignFirstResponder();
    // The text is cleared along with the mode, so the bar does not show a key that the whole list
    // below does not follow.
    searchBar->setText(QString());
    setSearching(false);
}

void YunPanVC::onTapSearchDimingView() {
    if (!searchBar_) {
        return;
    }
    searchBar_->resignFirstResponder();
    // An empty field means there is nothing to search for, so the whole list returns. With text in
    // it the mode stays, and results already shown remain.
    if (searchBar_->text().isEmpty()) {
        setSearching(false);
    }
}

// ---- Upload ----

void YunPanVC::OnTabUpload() {
    if (searchBar_) {
        // Does the same as the cancel button, so the user comes back from the upload screen to the
        // whole list rather than to old results.
        searchBarCancelButtonClicked(searchBar_);
    }
    auto* upload = new YunPanUploadDocVC(platform::TableView::Style::Plain);
    if (platform::DeviceProfile::current().isPad()) {
        if (platform::NavigationController* navigation = navigationController()) {
            navigation->pushViewController(upload, true);
        } else {
            // Without a navigation controller nothing takes the new screen over, so it is released
            // here.
            delete upload;
        }
    } else {
        // On the phone the upload screen is presented, not pushed, so it needs a navigation
        // controller of its own to have a bar for its items.
        presentViewController(new NKNavigationController(upload), true);
    }
    platform::AnalyticsClient::pageViews().event(text(kSubmoduleEvent), text(kUploadLabel));
}

// ---- A row's button ----

void YunPanVC::OnTabDownload(DownloadBtn*, const std::shared_ptr<BookModel>& bookMolel,
                             unsigned event) {
    if (!bookMolel) {
        return;
    }
    ZODOdevDownloadManager& downloads = ZODOdevDownloadManager::sharedInstance();
    switch (event) {
    case DownloadBtn::EventDownload:
        downloads.addDownloadTask(bookMolel);
        break;
    case DownloadBtn::EventCancel:
        downloads.cancelDownloadTask(bookMolel);
        break;
    case DownloadBtn::EventRead:
        // The screen does not open the reader itself; it posts the book model as the
        // notification's object and leaves the opening to the observers. Event values other than
        // these three are ignored.
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWillOpenToReadNotification), bookMolel);
        break;
    default:
        break;
    }
}

// ---- Download events ----

void YunPanVC::updateDownloadMsgForCellInfo(const PCDownloadCellInfo& cellInfo, bool) {
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    const Books& shown = allBooks();
    // Records keep separate indexes for the two lists, because one document can be in row 12 of
    // the whole list and row 0 of the results.
    for (const int index : searching_ ? cellInfo.searchIndexes() : cellInfo.nonSearchIndexes()) {
        auto* cell =
            qobject_cast<BoughtBookOneColCell*>(table->cellForRow(platform::IndexPath(0, index)));
        // The cell is null for a row without a visible cell; such a row gets its model from
        // `cellForRow` when it scrolls in. The bound check covers indexes recorded for a longer
        // list: index 25 is skipped when only 20 books are shown.
        if (cell && index < shown.size()) {
            cell->updateBookModel(shown.at(index));
        }
    }
}

PCDownloadCellInfo* YunPanVC::recordOf(const QVariantMap& userInfo) {
    const QVariant serverID = userInfo.value(QString::fromLatin1(DownloadEvents::kServerIDKey));
    if (!serverID.isValid()) {
        return nullptr;
    }
    // Looked up with `find` so that an event for an unlisted document adds no record. The returned
    // pointer is valid only until the record is cleared, as a new first page does, so callers use
    // it at once and do not keep it.
    const auto found = yunDownloadDic_.find(serverID.toLongLong());
    return found == yunDownloadDic_.end() ? nullptr : &found->second;
}

void YunPanVC::refreshRowsOf(const QVariantMap& userInfo, float progress, bool setProgress) {
    PCDownloadCellInfo* record = recordOf(userInfo);
    if (!record) {
        return;
    }
    // Paused and failed events pass false, and their 0 is ignored: a download paused at 40 percent
    // keeps 40 in its record. Waiting resets it to 0 and finishing sets 100.
    if (setProgress) {
        record->setProgress(progress);
    }
    updateDownloadMsgForCellInfo(*record, true);
}

void YunPanVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                    const QVariantMap& userInfo) {
    refreshRowsOf(userInfo, 0, true);
}

void YunPanVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                      const QVariantMap& userInfo) {
    refreshRowsOf(userInfo,
                  userInfo.value(QString::fromLatin1(DownloadEvents::kProgressKey)).toFloat(),
                  true);
}

void YunPanVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                    const QVariantMap& userInfo) {
    refreshRowsOf(userInfo, 0, false);
}

void YunPanVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                      const QVariantMap& userInfo) {
    refreshRowsOf(userInfo, kFinishedProgress, true);
}

void YunPanVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                    const QVariantMap& userInfo) {
    refreshRowsOf(userInfo, 0, false);
}

// ---- The table ----

int YunPanVC::numberOfRows(platform::TableView*, int) {
    return static_cast<int>(allBooks().size());
}

std::optional<qreal> YunPanVC::heightForRow(platform::TableView*, const platform::IndexPath&) {
    return BookOneColCell::cellHeight();
}

platform::TableViewCell* YunPanVC::cellForRow(platform::TableView* tableView,
                                              const platform::IndexPath& indexPath) {
    const QString identifier = text(kCellIdentifier);
    auto* cell = qobject_cast<BoughtBookOneColCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new BoughtBookOneColCell(tableView->bounds().width(), identifier);
        // Set only on creation; a reused cell keeps this delegate, through which its button
        // reaches `OnTabDownload`.
        cell->setDelegate(this);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    const Books& shown = allBooks();
    const int row = indexPath.row();
    // A row outside the list still gets a cell, only without a new model, because the table needs
    // one for each row it asks about.
    if (row >= 0 && row < shown.size()) {
        cell->updateBookModel(shown.at(row));
    }
    return cell;
}

platform::View* YunPanVC::viewForFooter(platform::TableView* tableView, int) {
    if (!isShowNull_) {
        return nullptr;
    }
    if (!nullView_) {
        nullView_ = new ResultSectionView(tableView->bounds());
    }
    // One view serves both modes and is reused, so frame, image and text are set on each call;
    // otherwise a failed search could leave its message over an empty cloud disk.
    nullView_->setFrame(tableView->bounds());
    nullView_->setImage(
        platform::Image::named(text(searching_ ? kNoResultImageName : kEmptyImageName)));
    nullView_->setLittleTitle(text(searching_ ? kNoResultText : kEmptyText));
    return nullView_;
}

std::optional<qreal> YunPanVC::heightForFooter(platform::TableView* tableView, int) {
    // The footer fills what the search bar leaves free: in a table 600 high it gets 556. With
    // books listed it takes no space.
    return isShowNull_ ? tableView->bounds().height() - kSearchBarHeight : 0.0;
}
