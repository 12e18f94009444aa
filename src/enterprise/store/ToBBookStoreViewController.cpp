/*
 * Runs the reading room as a chain of requests. loadFrameData fetches the module list,
 * moduleListLoaded filters it into subModules_, and loadSubModuleContents fetches contents in list
 * order, with moduleLoadSucceed recording the finished module, redrawing and starting the next. A
 * collection section is an index into subModules_, so a change to that list must be followed by
 * reloadCollection, which also drops the cells made ahead by index path. Drawing, sizing and taps
 * all resolve an item through cellClassForItemAtIndexPath. An account change cancels the list
 * request and empties the lists.
 */
#include "src/enterprise/store/ToBBookStoreViewController.h"

#include "src/enterprise/store/ToB_LWebAddress.h"

#include "src/app/AppManager.h"
#include "src/app/MainTab.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/UserPinProvider.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/enterprise/store/ToB_LBookListStyleCell.h"
#include "src/enterprise/store/ToB_LGridCell.h"
#include "src/enterprise/store/ToB_LHeadLinesCell.h"
#include "src/enterprise/store/ToB_LHorizontalScrollBooksCell.h"
#include "src/enterprise/store/ToB_LModuleTitleCell.h"
#include "src/enterprise/store/ToB_LMoreBooksVC.h"
#include "src/enterprise/store/ToB_LReadStatisticsCell.h"
#include "src/enterprise/store/ToB_LScrollBannerCell.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/BSCellClassTable.h"
#include "src/store/BookStoreNaviController.h"
#include "src/ui/ErrorView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/PopupNavigationBar.h"
#include "src/util/QEBConstants.h"
#include "src/util/qeb_Array.h"

#include "platform/components/ModelMapper.h"
#include "platform/components/PullToRefresh.h"
#include "platform/components/WebImage.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/CollectionReusableView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/LayoutAttributes.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

const QColor kBackground(252, 252, 252);
const QColor kFooterLine(236, 236, 236);

// The header's constants hold Chinese text as UTF-8 bytes, so a Latin-1 conversion would garble
// titles and event names.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

} // namespace

ToBBookStoreViewController::ToBBookStoreViewController(QObject* parent)
    : platform::ViewController(parent) {
    // Set in the constructor because the tab bar needs the item before this screen's view is
    // loaded.
    setTabBarItem(MainTab::tabBarItemWithTitle(text(kTitle), text(kTabImage)));
    // Modules belong to the account they were loaded for.
    platform::NotificationCenter::defaultCenter().addObserver(
        text(QVMsgUserLoginSuccess), nullptr, [this](const auto&) { accountChanged(); }, this);
}

ToBBookStoreViewController::~ToBBookStoreViewController() {
    // The reply handlers hold a weak pointer as well, so a reply that still arrives finds no
    // controller and does nothing.
    cancelModuleListRequest();
    // Null when the view was never loaded. Otherwise the collection is detached here, because it
    // holds this object as data source and delegate and could still ask it for cells while the
    // base class is being torn down.
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

// ---- Set-up ----

void ToBBookStoreViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    navigationItem()->setTitle(text(kTitle));
    auto* collection = new platform::CollectionView(view()->bounds(), new platform::FlowLayout());
    collection->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    collection->setBackgroundColor(kBackground);
    collection->setAlwaysBounceVertical(true);
    collection->setDataSource(this);
    collection->setDelegate(this);
    view()->addSubview(collection);
    // Must be assigned before registerCells, which dereferences collectionView_ without a check.
    collectionView_ = collection;
    setUpNavigationItems();
    registerCells();
    QPointer<ToBBookStoreViewController> weak(this);
    // A pull asks for the module list again. The shown sections stay until moduleListLoaded has a
    // usable replacement.
    platform::PullToRefresh::addTo(collection, [weak] {
        if (weak) {
            weak->loadFrameData();
        }
    });
}

void ToBBookStoreViewController::setUpNavigationItems() {
    auto* logo = new platform::ImageView(QRectF(0, 0, kLogoWidth, kLogoHeight));
    // Stored before loadLogo runs, since loadLogo returns at once while logoView_ is null.
    logoView_ = logo;
    loadLogo();
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(logo, this));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onTapSearchItem(); }, QString(),
        text(kSearchImage)));
}

void ToBBookStoreViewController::loadLogo() {
    // An account change can arrive before the view is loaded, when there is no logo to fill.
    if (!logoView_) {
        return;
    }
    const platform::Image placeholder = platform::Image::named(text(kLogoPlaceholderImage));
    const std::shared_ptr<QVTeamInfoModel> info = AppManager::sharedManager().teamInfo();
    // Only web addresses from the server are loaded.
    const QUrl address = toB_LWebAddress(info ? info->logoRect() : QString());
    if (!address.isEmpty()) {
        platform::webimage::setImageWithURL(*logoView_, address, placeholder);
    } else {
        // A picture requested earlier, perhaps for the previous organisation, could otherwise
        // arrive later and replace the placeholder.
        platform::webimage::cancelCurrentImageLoad(*logoView_);
        logoView_->setImage(placeholder);
    }
}

void ToBBookStoreViewController::registerCells() {
    // makeCell falls back to this plain cell when an item names no class or one the table lacks,
    // so it has to be registered beside the table's classes.
    collectionView_->registerCellClass<platform::CollectionViewCell>(text(kPlainCellIdentifier));
    BSCellClassTable::shared().registerCells(*collectionView_);
    // The footer is a bare view: viewForSupplementaryElement colours it to act as the line under a
    // section.
    collectionView_->registerSupplementaryClass(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionFooter),
        text(kFooterIdentifier), [] { return new platform::CollectionReusableView(QRectF()); });
}

// ---- Appearing ----

void ToBBookStoreViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    viewAppear_ = true;
    // Repeated on each appearance, so a logo address that became known or changed while the screen
    // was away is picked up.
    loadLogo();
    // Covers the first showing, an earlier failure that left no modules, and an account change
    // made while the screen was hidden. If a list request is already running, the code below has
    // an empty list to walk and does nothing.
    if (!isLoadingModuleList() && subModules_.isEmpty()) {
        loadFrameData();
        return;
    }
    for (const auto& module : subModules_) {
        // loadSubModuleContents passes over modules marked as failed. Clearing the mark lets those
        // not yet in loadedSubModules_ be requested again.
        module->setFetchContentFailed(false);
    }
    loadSubModuleContents();
}

void ToBBookStoreViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void ToBBookStoreViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    // From here on an account change just clears the screen; the reload is left to the next
    // viewWillAppear, which finds subModules_ empty.
    viewAppear_ = false;
}

void ToBBookStoreViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    viewAppear_ = false;
    // Ends the page view begun in viewDidAppear, so both calls must use the same name.
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

void ToBBookStoreViewController::accountChanged() {
    // A repeated login of the same account keeps the modules and any request in progress.
    // modulesPin_ is written when a list is requested, not when it arrives, so this comparison
    // also holds while the reply is pending.
    const QString pin = UserPinProvider::current();
    if (pin == modulesPin_) {
        return;
    }
    // Another account: nothing of the previous organisation stays on screen.
    cancelModuleListRequest();
    // Runs after the list request is cancelled, so a reply for the former account does not refill
    // the lists. Both lists are emptied together because loadedSubModules_ also decides whether
    // the error view and the large indicator may show.
    subModules_.clear();
    loadedSubModules_.clear();
    modulesPin_ = pin;
    removeErrorView();
    stopLoadingIndicator();
    // The cancelled request may have been started by a pull, whose spinner would otherwise keep
    // turning.
    stopPullToRefresh();
    reloadCollection();
    loadLogo();
    if (viewAppear_) {
        loadFrameData();
    }
}

// ---- The module list ----

bool ToBBookStoreViewController::canHandleContent(const ToB_LModule& module) {
    // Filters the server's list before it is adopted, so a kind missing here gets neither a
    // section nor a content request. A new kind has to be added here as well as to the code that
    // draws its cells.
    switch (module.moduleId()) {
    case ToB_LModule::BannerKind:
    case ToB_LModule::HeadLineKind:
    case ToB_LModule::ReadStatisticKind:
    case ToB_LModule::HorizontalBooksKind:
    case ToB_LModule::CategoryKind:
    case ToB_LModule::BookListKind:
        return true;
    default:
        return false;
    }
}

void ToBBookStoreViewController::cancelModuleListRequest() {
    // Zero stands for no request, which is also what isLoadingModuleList tests; calling this with
    // nothing running has no effect.
    if (subModulesTask_ != 0) {
        platform::HttpClient::shared().cancel(subModulesTask_);
        subModulesTask_ = 0;
    }
}

void ToBBookStoreViewController::loadFrameData(bool) {
    // A newer request replaces the one in progress, so that two replies do not compete to fill
    // subModules_.
    cancelModuleListRequest();
    modulesPin_ = UserPinProvider::current();
    QPointer<ToBBookStoreViewController> weak(this);
    subModulesTask_ = ZODOdevAPIClient::defaultClient().POST(
        text(kModuleListFunction), QVariant(),
        [weak](const QVariant& reply) {
            // The reply may come after the controller is gone, hence the weak pointer. The task
            // number is cleared first, so that the handling below already sees the list request as
            // finished.
            if (weak) {
                weak->subModulesTask_ = 0;
                weak->moduleListLoaded(reply);
            }
        },
        [weak](const NetError& error, const QVariant&) {
            if (weak) {
                weak->subModulesTask_ = 0;
                weak->moduleListFailed(error);
            }
        });
    // With sections on screen a refresh runs without the large indicator. It is started after the
    // request is made, and keeps turning past the list reply until the first module's content is
    // finished or a failure stops it.
    if (loadedSubModules_.isEmpty()) {
        startLoadingIndicator();
    }
}

void ToBBookStoreViewController::moduleListLoaded(const QVariant& reply) {
    const QVariant list = reply.toMap().value(text(kModuleListKey));
    // Drops invalid entries and kinds the room cannot show. If the mapping gives nothing, modules
    // stays empty and the reply is handled below as a failure.
    const auto mapped = qeb_Array::qeb_ObjectsFromRawArray<ToB_LModule>(
        list, [](const std::shared_ptr<ToB_LModule>& module) {
            return !module->isInvalid() && canHandleContent(*module);
        });
    Modules modules;
    if (mapped) {
        modules = Modules(mapped->begin(), mapped->end());
    }
    // On a tablet the notices join the statistics: they show in its section, and their own
    // section stands directly after it.
    if (ListCellStyle::isPad()) {
        const auto ofKind = [&modules](qint64 kind) {
            // Finds the first module of a kind. If the server sent two of the same kind, the
            // second keeps its place and is not joined.
            return std::find_if(modules.begin(), modules.end(),
                                [kind](const auto& module) { return module->moduleId() == kind; });
        };
        const auto statistics = ofKind(ToB_LModule::ReadStatisticKind);
        const auto headLines = ofKind(ToB_LModule::HeadLineKind);
        if (statistics != modules.end() && headLines != modules.end()) {
            // The shared pointers are copied out because removeOne and insert below invalidate the
            // iterators.
            const std::shared_ptr<ToB_LModule> parent = *statistics;
            const std::shared_ptr<ToB_LModule> child = *headLines;
            parent->setSubModule(child);
            child->setParentModule(parent);
            // The parent's index is looked up after the removal, since that may have shifted it.
            // For notices, banner, statistics, the removal leaves banner, statistics with the
            // parent at 1, and the insert at 2 gives banner, statistics, notices.
            modules.removeOne(child);
            modules.insert(modules.indexOf(parent) + 1, child);
        }
    }
    // An empty list counts as a failure and returns before subModules_ is touched, so a refresh
    // that brings nothing usable leaves the earlier modules in place.
    if (modules.isEmpty()) {
        moduleListFailed(NetError{QString::fromLatin1(ZODOdevAPIErrorDomain), kNoModulesCode,
                                  text(kNoModulesMessage)});
        return;
    }
    // The old modules cancel their requests as they go away.
    subModules_ = modules;
    // Cleared together with the replacement, because its entries are pointers to the old modules.
    // The new ones start as unfinished, and loadSubModuleContents begins with the first.
    loadedSubModules_.clear();
    reloadCollection();
    stopPullToRefresh();
    loadSubModuleContents();
}

void ToBBookStoreViewController::moduleListFailed(const NetError& error) {
    // Has a visible effect just when nothing has loaded. After a failed refresh the old sections
    // stay and the spinners stop.
    showErrorView(error);
    stopLoadingIndicator();
    stopPullToRefresh();
}

// ---- Module contents ----

void ToBBookStoreViewController::loadSubModuleContents() {
    for (const auto& module : subModules_) {
        // Modules that finished or are marked as failed are passed over, so one failure does not
        // hold up those after it.
        if (loadedSubModules_.contains(module) || module->fetchContentFailed()) {
            continue;
        }
        // If this module's request is already running, no second one is started: its own
        // completion continues the chain. So viewWillAppear may call this at any point of the
        // loading.
        if (!module->isFetchingContent()) {
            QPointer<ToBBookStoreViewController> weak(this);
            module->fetchContentComplete([weak](const std::shared_ptr<ToB_LModule>& done) {
                if (weak) {
                    weak->moduleLoadSucceed(done);
                }
            });
        }
        // Leaves after the first unfinished module, which keeps the requests one at a time. With
        // modules A, B and C and A finished, B is requested here, and C's turn comes when B
        // reports back.
        return;
    }
}

void ToBBookStoreViewController::moduleLoadSucceed(const std::shared_ptr<ToB_LModule>& module) {
    // The first finished module ends the waiting state, although the others may still be loading;
    // their sections fill in as they finish.
    removeErrorView();
    stopLoadingIndicator();
    // The list may have been replaced or cleared since the request began. A module that is no
    // longer in it must not be recorded, as that would upset the size comparison below.
    if (!subModules_.contains(module)) {
        return;
    }
    // Avoids a double entry when a module reports twice; with one, the two sizes could match
    // before the last module is in.
    if (!loadedSubModules_.contains(module)) {
        loadedSubModules_.append(module);
    }
    // Comes before the next request and before cells are made ahead, because a reload throws
    // prepared cells away.
    reloadCollection();
    loadSubModuleContents();
    if (loadedSubModules_.size() == subModules_.size()) {
        // Everything is in: the next screen's cells are made now rather than in the first
        // frames of a scroll, and their covers are on their way before they show.
        prepareCellsAhead();
    }
}

// ---- Error view and indicator ----

void ToBBookStoreViewController::showErrorView(const NetError&) {
    // Shown only while nothing has loaded; otherwise the shown sections stay.
    if (!loadedSubModules_.isEmpty() || errorView_) {
        return;
    }
    auto* error = new ErrorView(view()->bounds());
    error->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    error->setLittleTitle(text(kFailedTitle));
    error->setRedBtnTitle(text(kReloadTitle), this,
                          [this](platform::Control*, platform::Event*) { onTapErrorViewButton(); });
    view()->addSubview(error);
    errorView_ = error;
}

void ToBBookStoreViewController::removeErrorView() {
    if (errorView_) {
        errorView_->removeFromSuperview();
        errorView_->deleteLater();
        // Reset by hand because deleteLater destroys the view only later, from the event loop.
        // Until then the pointer would stay set, and showErrorView would take the removed view for
        // one still on screen.
        errorView_ = nullptr;
    }
}

void ToBBookStoreViewController::onTapErrorViewButton() {
    // The error view stays up during the retry. It goes when a module's content finishes, so
    // another failed list request finds it in place.
    loadFrameData();
}

void ToBBookStoreViewController::startLoadingIndicator() {
    // Created on first use and kept; stopping hides it, and later starts use the same view.
    if (!loadingIndicator_) {
        auto* indicator =
            new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge);
        indicator->setAutoresizingMask(
            platform::View::FlexibleLeftMargin | platform::View::FlexibleRightMargin |
            platform::View::FlexibleTopMargin | platform::View::FlexibleBottomMargin);
        indicator->setHidesWhenStopped(true);
        view()->addSubview(indicator);
        loadingIndicator_ = indicator;
    }
    // Centred on each start, as the view may have changed size since the indicator was made. The
    // flexible margins keep it centred through later resizes.
    loadingIndicator_->setCenter(view()->bounds().center());
    loadingIndicator_->startAnimating();
}

void ToBBookStoreViewController::stopLoadingIndicator() {
    if (loadingIndicator_) {
        loadingIndicator_->stopAnimating();
    }
}

void ToBBookStoreViewController::stopPullToRefresh() {
    if (collectionView_) {
        if (platform::PullToRefresh* pull = platform::PullToRefresh::of(collectionView_)) {
            pull->stopAnimating();
        }
    }
}

void ToBBookStoreViewController::reloadCollection() {
    // Prepared cells are keyed by index path, and after a reload the same path may stand for
    // another item or other content. Code that changes the modules should come through here and
    // not call reloadData directly.
    discardPreparedCells();
    if (collectionView_) {
        collectionView_->reloadData();
    }
}

void ToBBookStoreViewController::prepareCellsAhead() {
    if (!collectionView_ || !collectionView_->collectionViewLayout()) {
        return;
    }
    // The reload in moduleLoadSucceed has just invalidated the layout. Settling it first brings up
    // the visible cells and makes the attributes read below match the new contents.
    collectionView_->layoutIfNeeded();
    const QRectF shown = collectionView_->bounds();
    // One screen height directly below the shown part: with bounds at y 300 and a height of 600,
    // it runs from 900 to 1500.
    const QRectF ahead(shown.left(), shown.bottom(), shown.width(), shown.height());
    const auto elements =
        collectionView_->collectionViewLayout()->layoutAttributesForElementsInRect(ahead);
    for (const platform::LayoutAttributes& attributes : elements) {
        const platform::IndexPath path = attributes.indexPath();
        // Skips section footers, items that straddle the lower edge and so are already on screen,
        // and paths that have a prepared cell.
        if (attributes.category() != platform::LayoutAttributes::Category::Cell ||
            attributes.frame().intersects(shown) || preparedCells_.count(path) > 0) {
            continue;
        }
        // Goes to makeCell and not to cellForItem, which would look in preparedCells_ first.
        // Configuring the cell is what hands it its books and so starts their covers.
        platform::CollectionViewCell* cell = makeCell(*collectionView_, path);
        if (!cell) {
            continue;
        }
        // The dequeue may or may not have placed the cell in the collection already, so it is
        // added only if needed.
        if (cell->superview() != collectionView_) {
            collectionView_->addSubview(cell);
        }
        // Placed where it will show, so that it lays out at its size; hidden until then.
        cell->setHidden(true);
        cell->setBounds(QRectF(QPointF(0, 0), attributes.size()));
        cell->setCenter(attributes.center());
        cell->layoutIfNeeded();
        preparedCells_[path] = cell;
    }
}

void ToBBookStoreViewController::discardPreparedCells() {
    // Entries can be null when a cell was destroyed along with the collection. The rest are
    // deleted and not put back for reuse.
    for (auto& [path, cell] : preparedCells_) {
        if (cell) {
            cell->removeFromSuperview();
            cell->deleteLater();
        }
    }
    preparedCells_.clear();
}

// ---- Sections and items ----

std::shared_ptr<ToB_LModule> ToBBookStoreViewController::mainModuleAtSection(int section) const {
    return section >= 0 && section < subModules_.size() ? subModules_[section] : nullptr;
}

QString ToBBookStoreViewController::cellClassForItemAtIndexPath(
    const platform::IndexPath& indexPath) const {
    const auto module = mainModuleAtSection(indexPath.section());
    // An empty name means there is no such item, so a caller holding a non-empty one may index
    // cellContents with the same path; didSelectItem relies on this.
    if (!module || indexPath.item() < 0 || indexPath.item() >= module->cellContents().size()) {
        return {};
    }
    return module->cellContents()[indexPath.item()]->cellClassName();
}

int ToBBookStoreViewController::numberOfSections(platform::CollectionView*) {
    // Modules whose contents have not arrived count too. They are sections without items, so
    // section numbers do not shift as contents come in.
    return int(subModules_.size());
}

int ToBBookStoreViewController::numberOfItems(platform::CollectionView*, int section) {
    const auto module = mainModuleAtSection(section);
    return module ? int(module->cellContents().size()) : 0;
}

platform::CollectionViewCell*
ToBBookStoreViewController::cellForItem(platform::CollectionView* collectionView,
                                        const platform::IndexPath& indexPath) {
    if (const auto prepared = preparedCells_.find(indexPath); prepared != preparedCells_.end()) {
        const QPointer<platform::CollectionViewCell> cell = prepared->second;
        // A prepared cell is handed out once. Taking it off the map leaves it to the collection,
        // so a later discardPreparedCells cannot delete a cell that is in use.
        preparedCells_.erase(prepared);
        if (cell && collectionView == collectionView_) {
            return cell;
        }
    }
    return makeCell(*collectionView, indexPath);
}

platform::CollectionViewCell*
ToBBookStoreViewController::makeCell(platform::CollectionView& collection,
                                     const platform::IndexPath& indexPath) {
    const QString name = cellClassForItemAtIndexPath(indexPath);
    // sizeForItem tests the same condition and answers a zero size, so the plain cell takes no
    // room. The two tests have to stay alike.
    if (name.isEmpty() || !BSCellClassTable::shared().contains(name)) {
        return collection.dequeueReusableCell(text(kPlainCellIdentifier), indexPath);
    }
    platform::CollectionViewCell* cell =
        BSCellClassTable::shared().dequeueCell(collection, name, indexPath);
    configCell(cell, mainModuleAtSection(indexPath.section()), indexPath.item());
    return cell;
}

void ToBBookStoreViewController::configCell(platform::CollectionViewCell* cell,
                                            const std::shared_ptr<ToB_LModule>& module, int index) {
    if (!cell || !module || index < 0 || index >= module->cellContents().size()) {
        return;
    }
    const ToB_LModule::Content& content = module->cellContents()[index];
    // The cell callbacks below capture this weak pointer, so a tap delivered after the controller
    // is gone does nothing.
    QPointer<ToBBookStoreViewController> weak(this);
    // Chosen by the cell's real type and not by the module's kind, because one module can mix
    // cells, such as a title above a book row, or notices within the statistics section on a
    // tablet.
    if (auto* banners = qobject_cast<ToB_LScrollBannerCell*>(cell)) {
        ScrollAdSectionView::Banners storeBanners;
        for (const auto& banner : content->banners()) {
            storeBanners.append(banner->storeBanner());
        }
        banners->setBanners(storeBanners);
    } else if (auto* headLines = qobject_cast<ToB_LHeadLinesCell*>(cell)) {
        const auto sub = module->subModule();
        // Within the statistics section the notices belong to the joined module, so the title
        // comes from there. In their own section there is normally no sub-module, and the module's
        // own name is used.
        headLines->setTitle(sub ? sub->moduleName() : module->moduleName());
        headLines->setHeadLines(content->headLines());
    } else if (auto* grid = qobject_cast<ToB_LGridCell*>(cell)) {
        grid->setItems(content->catalogs(), [weak](const std::shared_ptr<ToB_LCatalog>& item) {
            if (weak) {
                weak->onDidSelectCategory(item);
            }
        });
    } else if (auto* statistics = qobject_cast<ToB_LReadStatisticsCell*>(cell)) {
        statistics->updateWithToB_LReadStatistic(content->readStatistic());
    } else if (auto* title = qobject_cast<ToB_LModuleTitleCell*>(cell)) {
        title->setTitle(content->text());
    } else if (auto* row = qobject_cast<ToB_LHorizontalScrollBooksCell*>(cell)) {
        // The limit is for the row alone. With 8 books a phone row is capped at 6, while the list
        // opened from the title still receives 8.
        row->setMaxDisplayCount(ListCellStyle::isPad() ? kPadRowBooks : kPhoneRowBooks);
        row->setBooks(content->books());
        row->setDidSelectItemAction([weak](const std::shared_ptr<BookModel>& book) {
            if (weak) {
                weak->onDidSelectBookItem(book);
            }
        });
    } else if (auto* book = qobject_cast<ToB_LBookListStyleCell*>(cell)) {
        book->setBook(content->book());
    }
}

platform::CollectionReusableView*
ToBBookStoreViewController::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                                        const QString& kind,
                                                        const platform::IndexPath& indexPath) {
    platform::CollectionReusableView* footer =
        collectionView->dequeueReusableSupplementaryView(kind, text(kFooterIdentifier), indexPath);
    if (!footer) {
        return nullptr;
    }
    const auto module = mainModuleAtSection(indexPath.section());
    bool lined = false;
    // A section without items gets no line; otherwise the footers of modules still loading would
    // show as a stack of lines.
    if (module && !module->cellContents().isEmpty()) {
        switch (module->moduleId()) {
        case ToB_LModule::HeadLineKind:
        case ToB_LModule::ReadStatisticKind:
        case ToB_LModule::HorizontalBooksKind:
        case ToB_LModule::CategoryKind:
            lined = true;
            break;
        default:
            break;
        }
    }
    // Set in both cases because footers are reused: one that last drew a line must be made
    // transparent again.
    footer->setBackgroundColor(lined ? kFooterLine : QColor(Qt::transparent));
    return footer;
}

std::optional<QSizeF>
ToBBookStoreViewController::sizeForItem(platform::CollectionView* collectionView,
                                        platform::CollectionViewLayout*,
                                        const platform::IndexPath& indexPath) {
    const QString name = cellClassForItemAtIndexPath(indexPath);
    if (name.isEmpty() || !BSCellClassTable::shared().contains(name)) {
        // An item that cannot be drawn is collapsed instead of leaving a gap, and still counts in
        // numberOfItems so that the indexes match cellContents.
        return QSizeF(0, 0);
    }
    return BSCellClassTable::shared().itemSizeInsize(name, collectionView->bounds().size());
}

std::optional<platform::EdgeInsets>
ToBBookStoreViewController::insetForSection(platform::CollectionView*,
                                            platform::CollectionViewLayout*, int) {
    // No insets and, below, no spacing: sections touch, and the thin footer is what separates
    // them.
    return platform::EdgeInsets{};
}

std::optional<qreal>
ToBBookStoreViewController::minimumLineSpacingForSection(platform::CollectionView*,
                                                         platform::CollectionViewLayout*, int) {
    return 0;
}

std::optional<qreal> ToBBookStoreViewController::minimumInteritemSpacingForSection(
    platform::CollectionView*, platform::CollectionViewLayout*, int) {
    return 0;
}

std::optional<QSizeF>
ToBBookStoreViewController::referenceSizeForHeader(platform::CollectionView*,
                                                   platform::CollectionViewLayout*, int) {
    return QSizeF(0, 0);
}

std::optional<QSizeF>
ToBBookStoreViewController::referenceSizeForFooter(platform::CollectionView* collectionView,
                                                   platform::CollectionViewLayout*, int) {
    // One device pixel high: at a scale of 2 that is 0.5 points. Sections without a line keep the
    // same height and just have a transparent footer.
    return QSizeF(collectionView->bounds().width(),
                  1.0 / platform::DeviceProfile::current().scale());
}

// ---- Taps ----

void ToBBookStoreViewController::didSelectItem(platform::CollectionView* collectionView,
                                               const platform::IndexPath& indexPath) {
    // Holding the shared pointer keeps the module alive through the tap, even if the list is
    // replaced meanwhile.
    const auto module = mainModuleAtSection(indexPath.section());
    const QString name = cellClassForItemAtIndexPath(indexPath);
    if (!module || name.isEmpty()) {
        return;
    }
    const ToB_LModule::Content& content = module->cellContents()[indexPath.item()];
    const bool statisticsCell = name == QLatin1String(ToB_LModule::kReadStatisticsCell) ||
                                name == QLatin1String(ToB_LModule::kPadReadStatisticsCell);
    // In a statistics section a tap opens the team page, except on the notices joined to it on a
    // tablet, which are recognised as the sub-module's content. A statistics cell opens the page
    // in either case. Taps on categories and on books in a row arrive through the callbacks set in
    // configCell.
    if ((module->moduleId() == ToB_LModule::ReadStatisticKind &&
         content != module->subModuleContent()) ||
        statisticsCell) {
        openTeamExperience();
    } else if (name == QLatin1String(ToB_LModule::kBookListStyleCell)) {
        onDidSelectBookItem(content->book());
    } else if (name == QLatin1String(ToB_LModule::kModuleTitleCell)) {
        onDidSelectModuleTitle(module);
    }
    Q_UNUSED(collectionView);
}

void ToBBookStoreViewController::reveal(platform::ViewController* page) {
    // Callers release their page before passing it, so it is handed on here as a raw pointer. A
    // null page, when the factory made none, is ignored.
    if (page) {
        RXRightSlide::revealSlideVC(*this, page);
    }
}

void ToBBookStoreViewController::openTeamExperience() {
    std::unique_ptr<platform::ViewController> page = ScreenFactory::shared().makeTeamExperienceVC();
    if (page) {
        // Must be set before the page is revealed, as the tab bar's visibility is decided when the
        // page goes in.
        page->setHidesBottomBarWhenPushed(true);
        reveal(page.release());
    }
}

void ToBBookStoreViewController::showPublicStore() {
    // Switching to the public store is the navigation controller's job; inside another kind of
    // controller the tap has no effect.
    if (auto* navigation = qobject_cast<BookStoreNaviController*>(navigationController())) {
        navigation->showQVBookStore();
    }
}

void ToBBookStoreViewController::onDidSelectBookItem(const std::shared_ptr<BookModel>& book) {
    if (book) {
        reveal(ScreenFactory::shared().makeBookSlideVC2(book->bookID()).release());
    }
}

void ToBBookStoreViewController::onDidSelectModuleTitle(
    const std::shared_ptr<ToB_LModule>& module) {
    if (!module) {
        return;
    }
    switch (module->moduleId()) {
    case ToB_LModule::CategoryKind:
        showPublicStore();
        break;
    case ToB_LModule::HorizontalBooksKind: {
        const auto& contents = module->cellContents();
        // The books are taken from the module's last content, since the tapped title is an item of
        // its own. The empty check is needed because last() on an empty list is undefined.
        const auto books =
            contents.isEmpty() ? ToB_LCellContent::Books() : contents.last()->books();
        revealMoreBooks(books, module->moduleName());
        break;
    }
    case ToB_LModule::BookListKind:
        // This list is fetched by function name, so the new screen is not limited to the books
        // already loaded here.
        revealMoreBooks(text(kRecentHotBooksFunction), module->moduleName());
        break;
    default:
        break;
    }
}

void ToBBookStoreViewController::onDidSelectCategory(
    const std::shared_ptr<ToB_LCatalog>& category) {
    if (!category) {
        return;
    }
    // A negative id is not a category of its own but an entry to the public store. It returns
    // before the analytics event, which is recorded for real categories.
    if (category->catId() < 0) {
        showPublicStore();
        return;
    }
    reveal(ScreenFactory::shared()
               .makeBookStoreCategoryListVC(category->catId(), category->catName())
               .release());
    platform::AnalyticsClient::eventsAndPages().event(text(kCategoryEvent), category->catName());
}

void ToBBookStoreViewController::onTapSearchItem() {
    std::unique_ptr<platform::ViewController> search =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    if (search) {
        // A tablet slides the search in like other pages. A phone presents it modally, so it needs
        // a navigation controller of its own to supply the bar.
        if (ListCellStyle::isPad()) {
            reveal(search.release());
        } else {
            auto* navigation = new NKNavigationController(
                platform::NavigationController::barOfClass<PopupNavigationBar>());
            navigation->setViewControllers({search.release()}, false);
            navigation->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            presentViewController(navigation, true);
        }
    }
    // Counts the tap itself, whether or not a search screen could be made.
    platform::AnalyticsClient::eventsAndPages().event(text(kSearchEventCategory),
                                                      text(kSearchEventLabel));
}

void ToBBookStoreViewController::revealMoreBooks(const QList<std::shared_ptr<BookModel>>& books,
                                                 const QString& title) {
    reveal(new ToB_LMoreBooksVC(books, title));
}

void ToBBookStoreViewController::revealMoreBooks(const QString& functionId, const QString& title) {
    reveal(new ToB_LMoreBooksVC(functionId, title));
}
