/*
 * Shows a two-level category tree as a menu and a grid, both drawn from the one tree held by the
 * request object. The selected row index links them: selectedCategory turns it into a category,
 * and the grid's methods read that category's tags. Each appearance or pull first sets the flag
 * that picks the stored reply or the server, then calls updateAllCatalogTags; didFinishDAO reloads
 * both views. The time of the last server reply, kept in the shared BookstoreCacheManager, decides
 * which source the next appearance uses.
 */
#include "src/store/BookStoreClassificationVC.h"

#include "src/account/AccountServices.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/net/NetError.h"
#include "src/store/BookClassificationDAO.h"
#include "src/store/BookstoreCacheManager.h"
#include "src/store/CategoryInfo.h"
#include "src/store/ClassificationCell.h"
#include "src/store/IphoneMuneCell.h"
#include "src/ui/LeftMarkSelectedViewCell.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXExtention.h"

#include "platform/components/PullToRefresh.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TableView.h"

namespace {

// Width left out of the grid on a pad, where a bar beside the page takes part of the screen.
constexpr double kBrowserSideBar = 64;
constexpr char kBrowserFunctionIdKey[] = "functionId";
constexpr char kBrowserCodeKey[] = "code";

// For the texts with Chinese characters, which need UTF-8 decoding; ASCII identifiers and keys use
// fromLatin1.
QString browserText(const char* text) {
    return QString::fromUtf8(text);
}

// Extra room below the content of both the menu and the grid, so that their last rows can be
// scrolled up from the bottom edge.
double browserBottomInset() {
    return ListCellStyle::isPad() ? 96 : 140;
}

} // namespace

BookStoreClassificationVC::BookStoreClassificationVC(QObject* parent)
    : platform::ViewController(parent)
    , bookClassificationDAO_(std::make_unique<BookClassificationDAO>()) {
    bookClassificationDAO_->setDelegate(this);
    setHidesBottomBarWhenPushed(true);
}

BookStoreClassificationVC::~BookStoreClassificationVC() {
    // Replies and view callbacks must not reach this object while it is being destroyed: the
    // request object goes after this body, and the views may outlast it too. The view pointers are
    // QPointers, null if a view was deleted earlier.
    bookClassificationDAO_->setDelegate(nullptr);
    if (menuTableView_) {
        menuTableView_->setDataSource(nullptr);
        menuTableView_->setDelegate(nullptr);
    }
    if (contentCollectionView_) {
        contentCollectionView_->setDataSource(nullptr);
        contentCollectionView_->setDelegate(nullptr);
    }
}

// ---- Life cycle ----

void BookStoreClassificationVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(browserText(kTitle));
    view()->setBackgroundColor(ListCellStyle::rowGrey());
    // Both frames are computed from the screen's bounds, not from the view's own size.
    const QRectF screen = platform::Screen::mainScreen().bounds();
    const double menuWidth = IphoneMuneCell::menuWidth();

    auto* menu = new platform::TableView(QRectF(0, 0, menuWidth, screen.height()),
                                         platform::TableView::Style::Plain);
    menu->setBackgroundColor(ListCellStyle::rowGrey());
    menu->setShowsVerticalScrollIndicator(false);
    menu->setSeparatorStyle(platform::TableViewCell::SeparatorStyle::None);
    platform::EdgeInsets menuInset = menu->contentInset();
    menuInset.bottom = browserBottomInset();
    menu->setContentInset(menuInset);
    menu->setDataSource(this);
    menu->setDelegate(this);
    view()->addSubview(menu);
    menuTableView_ = menu;

    auto* layout = new platform::FlowLayout();
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setItemSize(ClassificationCell::tileSize(menuWidth));
    // The grid takes what the menu leaves. With a screen 1024 wide and a menu of 200, a pad gives
    // 1024 - 64 - 200 = 760; without the side bar it would be 824.
    const double gridWidth = ListCellStyle::isPad() ? screen.width() - kBrowserSideBar - menuWidth
                                                    : screen.width() - menuWidth;
    auto* grid =
        new platform::CollectionView(QRectF(menuWidth, 0, gridWidth, screen.height()), layout);
    grid->setShowsVerticalScrollIndicator(false);
    grid->setAlwaysBounceVertical(true);
    grid->setBackgroundColor(ListCellStyle::rowGrey());
    platform::EdgeInsets gridInset = grid->contentInset();
    gridInset.bottom = browserBottomInset();
    grid->setContentInset(gridInset);
    // cellForItem casts the dequeued cell without a check and relies on this registration.
    grid->registerCellClass<ClassificationCell>(
        QString::fromLatin1(ClassificationCell::kReuseIdentifier));
    grid->setDataSource(this);
    grid->setDelegate(this);
    view()->addSubview(grid);
    contentCollectionView_ = grid;

    // There is one marker for the whole menu; it is moved into the cell of the selected row rather
    // than created per cell. It starts outside any cell, so the controller is made its parent.
    selectedView_ =
        new LeftMarkSelectedViewCell(QRectF(0, 0, menuWidth + 2, IphoneMuneCell::rowHeight()));
    selectedView_->setParent(this);

    // The pull handler is kept by the component, so it checks that the controller still exists.
    QPointer<BookStoreClassificationVC> weak(this);
    refreshControl_ = platform::PullToRefresh::addTo(menu, [weak] {
        if (weak) {
            weak->refreshControlStateChanged();
        }
    });
}

void BookStoreClassificationVC::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(browserText(kEventPage));
    // A time of 0 means no server reply has been recorded, and the stored tree is tried first.
    // Otherwise the age decides: with a last refresh at 1000, an appearance at 2800 still uses the
    // stored reply (1800 <= 1800), and one at 2801 asks the server. The flag must be set before
    // the request below.
    const double last = BookstoreCacheManager::sharedInstance().classificationLastRefreshTime();
    bookClassificationDAO_->setRequestCategoryCache(
        last == 0 || BookstoreCacheManager::referenceDateNow() - last <= kCacheSeconds);
    updateAllCatalogTags();
}

void BookStoreClassificationVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(browserText(kPageViewName));
    AccountServices::shared().refreshTransactions();
}

void BookStoreClassificationVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    // Closes both page logs, the one opened in viewWillAppear and the one opened in viewDidAppear;
    // each begin needs its end with the same name.
    platform::AnalyticsClient::eventsAndPages().endLogPageView(browserText(kEventPage));
    platform::AnalyticsClient::pageViews().endLogPageView(browserText(kPageViewName));
    // The next appearance loads the tree again, and menuTableViewReloadData uses this offset to
    // bring the menu back to where the user left it.
    if (menuTableView_) {
        lastPoint_ = menuTableView_->contentOffset();
    }
}

// ---- Loading ----

void BookStoreClassificationVC::updateAllCatalogTags() {
    // The request takes no argument for its source: callers choose between stored reply and server
    // with setRequestCategoryCache beforehand. Cancelling first keeps an older request from
    // answering as well.
    bookClassificationDAO_->reloadData();
    bookClassificationDAO_->requestCategoryList();
}

void BookStoreClassificationVC::menuTableViewReloadData() {
    if (!menuTableView_) {
        return;
    }
    // lastPoint_ is (0, 0) until the page has disappeared once, and again after a pull, so in
    // those cases the menu goes to its top.
    menuTableView_->setContentOffset(lastPoint_, true);
    menuTableView_->reloadData();
    // With no category at the selected row the grid is not reloaded here.
    if (selectedCategory() && contentCollectionView_) {
        contentCollectionView_->reloadData();
    }
}

void BookStoreClassificationVC::refreshControlStateChanged() {
    // The selection and offset are reset at once, while the request waits for the delay. The reply
    // then draws the menu from its top with the first category selected.
    lastPoint_ = QPointF(0, 0);
    menuTableViewSelectedRow_ = 0;
    QPointer<BookStoreClassificationVC> weak(this);
    // The controller may be closed during the delay, hence the weak pointer and the test inside.
    platform::DispatchQueue::after(kPullDelayMs, platform::DispatchQueue::main(), [weak] {
        if (!weak) {
            return;
        }
        weak->bookClassificationDAO_->reloadData();
        // Forces the server whatever the age of the stored tree. The flag stays false until the
        // next viewWillAppear decides again.
        weak->bookClassificationDAO_->setRequestCategoryCache(false);
        weak->updateAllCatalogTags();
    });
}

void BookStoreClassificationVC::stopRefreshing() {
    if (refreshControl_) {
        refreshControl_->stopAnimating();
    }
}

void BookStoreClassificationVC::didFinishDAO(QVBaseDAO& dao,
                                             const std::optional<QVariantMap>& userInfo) {
    // Replies of other requests, or without details, are ignored entirely: they neither stop the
    // pull animation nor redraw.
    if (&dao != bookClassificationDAO_.get() || !userInfo ||
        userInfo->value(QString::fromLatin1(kBrowserFunctionIdKey)).toString() !=
            QLatin1String(BookClassificationDAO::kCategoryListFunction)) {
        return;
    }
    BookClassificationDAO& classification = *bookClassificationDAO_;
    // An empty tree only adds a message; the steps below still run, so the pull animation ends and
    // the menu is redrawn.
    if (classification.cates().isEmpty()) {
        RXExtention::showErrorWithStatusDuration(browserText(kNoDataText), kErrorSeconds);
    }
    BookstoreCacheManager& cache = BookstoreCacheManager::sharedInstance();
    // Read before the flag is changed below. Testing the flag again afterwards would count the
    // stored reply as one from the server and record a refresh time for it.
    const bool fromStoredReply = classification.requestCategoryCache();
    if (fromStoredReply && cache.classificationLastRefreshTime() == 0) {
        // The first load since launch showed the stored tree: the server's follows at once.
        classification.setRequestCategoryCache(false);
        updateAllCatalogTags();
    }
    // Only a server reply moves the time, so showing the stored tree does not extend its 30
    // minutes. This also ends the first-load case above, since the time is no longer 0.
    if (!fromStoredReply) {
        cache.setClassificationLastRefreshTime(BookstoreCacheManager::referenceDateNow());
    }
    stopRefreshing();
    menuTableViewReloadData();
}

// The recorded refresh time is left alone, so the next appearance chooses its source as if this
// request had not been made. Only a connection failure shows a message; the pull animation stops
// for every failure of this request object.
void BookStoreClassificationVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    if (&dao != bookClassificationDAO_.get()) {
        return;
    }
    if (userInfo.value(QString::fromLatin1(kBrowserCodeKey)).toLongLong() ==
        NetError::kConnectionFailure) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), kErrorSeconds);
    }
    stopRefreshing();
}

std::shared_ptr<CategoryInfo> BookStoreClassificationVC::selectedCategory() const {
    const auto& cates = bookClassificationDAO_->cates();
    // The row outlives the tree it was chosen in, so it is checked on each use. Before the first
    // reply, with no categories, row 0 fails 0 >= 0 and gives null; with 5 categories, rows 0 to 4
    // are valid.
    if (menuTableViewSelectedRow_ < 0 || menuTableViewSelectedRow_ >= cates.size()) {
        return nullptr;
    }
    return cates.at(menuTableViewSelectedRow_);
}

// ---- The menu ----

int BookStoreClassificationVC::numberOfRows(platform::TableView*, int) {
    return int(bookClassificationDAO_->cates().size());
}

std::optional<qreal> BookStoreClassificationVC::heightForRow(platform::TableView*,
                                                             const platform::IndexPath&) {
    return IphoneMuneCell::rowHeight();
}

platform::TableViewCell*
BookStoreClassificationVC::cellForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) {
    const int row = indexPath.row();
    // Each row has an identifier of its own, 300 for row 0 and 305 for row 5, so a cell is only
    // reused for the row it was made for. No class is registered for them; a missing cell is
    // created below.
    const QString identifier =
        QString::fromLatin1(kMenuCellFormat).arg(row + kMenuCellIdentifierBase);
    auto* cell = qobject_cast<IphoneMuneCell*>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new IphoneMuneCell(platform::TableViewCell::CellStyle::Subtitle, identifier);
    }
    // Set on each call, not just on creation, because a dequeued cell keeps its earlier state.
    cell->setDrawHeadLine(row == 0);
    cell->setSeparatorLineInset(0);
    cell->setSeparatorLineTailInset(0);
    const auto& cates = bookClassificationDAO_->cates();
    if (row < cates.size()) {
        cell->setBackgroundColor(ListCellStyle::pageGrey());
        cell->setSelectedBgColor(ListCellStyle::rowGrey());
        cell->setAccessoryType(platform::TableViewCell::AccessoryType::None);
        cell->textLabel()->setText(cates.at(row)->name());
        const std::shared_ptr<CategoryInfo> selected = selectedCategory();
        // Moves the single marker into the selected row's cell, with its text matching the row.
        // This is how the marker finds its place after a reload or when the row comes back on
        // screen.
        if (selected && selected->name() == cates.at(row)->name() && selectedView_) {
            selectedView_->removeFromSuperview();
            selectedView_->textLabel()->setText(cates.at(row)->name());
            cell->addSubview(selectedView_);
            // Through the table, so that its own selection agrees when it lays the row out.
            tableView->selectRow(indexPath, false, platform::TableView::ScrollPosition::None);
        } else {
            tableView->deselectRow(indexPath, false);
        }
    }
    return cell;
}

void BookStoreClassificationVC::didSelectRow(platform::TableView* tableView,
                                             const platform::IndexPath& indexPath) {
    // Done before the test below, so tapping the row that is already selected still scrolls it to
    // the top.
    tableView->scrollToRow(indexPath, platform::TableView::ScrollPosition::Top, true);
    const int row = indexPath.row();
    if (row == menuTableViewSelectedRow_) {
        return;
    }
    // menuTableViewSelectedRow_ still holds the old row here; it must not be updated before this
    // line, or the old row would stay selected.
    tableView->deselectRow(platform::IndexPath::forRow(int(menuTableViewSelectedRow_), 0), false);
    tableView->selectRow(indexPath, false, platform::TableView::ScrollPosition::None);
    platform::TableViewCell* cell = tableView->cellForRow(indexPath);
    const auto& cates = bookClassificationDAO_->cates();
    // The table may have no cell for the row at this moment. The marker is then placed by
    // cellForRow once the row is drawn.
    if (cell) {
        if (selectedView_ && row < cates.size()) {
            selectedView_->removeFromSuperview();
            selectedView_->textLabel()->setText(cates.at(row)->name());
            cell->addSubview(selectedView_);
        }
    }
    // Must come before the grid reload, because numberOfItems and cellForItem find their category
    // through this row.
    menuTableViewSelectedRow_ = row;
    if (contentCollectionView_) {
        contentCollectionView_->reloadData();
    }
}

// ---- The grid ----

int BookStoreClassificationVC::numberOfItems(platform::CollectionView*, int) {
    const std::shared_ptr<CategoryInfo> category = selectedCategory();
    // A missing category or one without tags gives an empty grid.
    return category && category->tags() ? int(category->tags()->size()) : 0;
}

platform::CollectionViewCell*
BookStoreClassificationVC::cellForItem(platform::CollectionView* collectionView,
                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<ClassificationCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(ClassificationCell::kReuseIdentifier), indexPath));
    const std::shared_ptr<CategoryInfo> category = selectedCategory();
    const int item = indexPath.item();
    // The tree can differ from the one the grid last counted; an item outside it returns the cell
    // without new content.
    if (!category || !category->tags() || item >= category->tags()->size()) {
        return cell;
    }
    // Pictures are looked up by the sub-category's id written as decimal text, so id 42 uses the
    // key "42". An id without an entry yields the map's default value.
    const auto& tag = category->tags()->at(item);
    cell->setClassificationName(
        tag->name(), tag->totalBookCount(),
        bookClassificationDAO_->catesChildImages().value(QString::number(tag->catId())));
    // The first tile of each grid row has no line on its left.
    cell->leftineView()->setHidden(ListCellStyle::isPad() ? item % 3 == 0 : item % 2 == 0);
    return cell;
}

void BookStoreClassificationVC::didSelectItem(platform::CollectionView*,
                                              const platform::IndexPath& indexPath) {
    // The local shared_ptr keeps the category alive while tag is used, up to the event logged
    // after the list has been opened.
    const std::shared_ptr<CategoryInfo> category = selectedCategory();
    const int item = indexPath.item();
    if (!category || !category->tags() || item < 0 || item >= category->tags()->size()) {
        return;
    }
    const auto& tag = category->tags()->at(item);
    // release() hands the new list page over as a raw pointer; this method keeps no ownership of
    // it.
    RXRightSlide::revealSlideVC(
        *this,
        ScreenFactory::shared().makeBookStoreCategoryListVC(tag->catId(), tag->name()).release());
    // The event name is fixed and the sub-category's name goes along as its label, so taps can be
    // told apart by sub-category.
    platform::AnalyticsClient::eventsAndPages().event(browserText(kSubCategoryEvent), tag->name());
}
