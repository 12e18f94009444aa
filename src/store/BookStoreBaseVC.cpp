/*
 * Runs a page of store modules by passing the collection's questions to sections_ and the taps on
 * banners and tags to router_. Loading is a chain: startToLoadModuleData() starts a fetch, and the
 * module's success or failure comes back to the page, which updates the collection and starts the
 * next. When none starts, moduleLoadingEnded() stops the pull's animation. Appearing on screen and
 * pulling down both set the chain going. Push payloads are turned into the same calls a tap makes.
 */
#include "src/store/BookStoreBaseVC.h"

#include "src/account/AccountServices.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSTopModule.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/store/StoreBannerRouter.h"
#include "src/store/StoreModuleSections.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/PullToRefresh.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/CollectionView.h"

namespace {

const QColor kModulePageBackground(242, 242, 242);

} // namespace

BookStoreBaseVC::BookStoreBaseVC(std::shared_ptr<BSTopModule> topModule, QObject* parent)
    : BookStoreBaseVC(std::move(topModule), false, parent) {}

BookStoreBaseVC::BookStoreBaseVC(std::shared_ptr<BSTopModule> topModule, bool homePage,
                                 QObject* parent)
    : platform::ViewController(parent) {
    // Made first, because the sections are given a reference to it.
    router_ = new StoreBannerRouter(*this, homePage);
    sections_ =
        std::make_unique<StoreModuleSections>(std::move(topModule), *this, *router_, homePage);
}

BookStoreBaseVC::~BookStoreBaseVC() {
    // The collection belongs to the view, which can outlive this destructor's body. It is
    // therefore detached here, or it could still ask the page for cells after sections_ is gone.
    // The pointer is null when the view was never loaded.
    sections_.reset();
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

const std::shared_ptr<BSTopModule>& BookStoreBaseVC::topModule() const {
    return sections_->topModule();
}

bool BookStoreBaseVC::isViewAppear() const {
    return sections_->isViewAppear();
}

// ---- Life cycle ----

QRectF BookStoreBaseVC::collectionFrame() const {
    // view() cannot be called on a const object, hence the cast.
    return const_cast<BookStoreBaseVC*>(this)->view()->bounds();
}

double BookStoreBaseVC::bottomContentInset() const {
    return ListCellStyle::isPad() ? 48 : 32;
}

QString BookStoreBaseVC::pageViewName() const {
    // A module named "A" gives "书城_A_iOS". The name is built once when the page view begins and
    // again when it ends, so an override must return the same text both times for the two to
    // match.
    return QString::fromUtf8(kPageViewFormat)
        .arg(topModule() ? topModule()->displayName() : QString());
}

void BookStoreBaseVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    auto* collection =
        new platform::CollectionView(collectionFrame(), new GSKSectionBackgroundFlowLayout());
    collection->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    collection->setBackgroundColor(kModulePageBackground);
    collection->setAlwaysBounceVertical(true);
    // The next screen's cells are made between frames, so a fling finds them ready.
    collection->setPrefetchingEnabled(true);
    // Starts from the inset the collection already has, so that only the bottom changes.
    platform::EdgeInsets inset = collection->contentInset();
    inset.bottom = bottomContentInset();
    collection->setContentInset(inset);
    collection->setDataSource(this);
    collection->setDelegate(this);
    // The cell classes must be known before the collection's first layout asks for a cell.
    sections_->registerCells(*collection);
    view()->addSubview(collection);
    collectionView_ = collection;

    // The collection keeps the handler, so it holds the page weakly. reloadModuleData() is
    // virtual, so a pull runs a subclass's version.
    QPointer<BookStoreBaseVC> weak(this);
    platform::PullToRefresh::addTo(collection, [weak] {
        if (weak) {
            weak->reloadModuleData();
        }
    });
}

void BookStoreBaseVC::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // The order matters: the page is marked as on screen and old failures are cleared before the
    // load starts, so that the load finds the modules in their new state. The redraw is needed
    // only if a failure was in fact cleared.
    sections_->setViewAppear(true);
    if (sections_->clearFailures()) {
        reloadCollection();
    }
    startToLoadModuleData();
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(
        topModule() ? topModule()->displayName() : QString());
}

void BookStoreBaseVC::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    // Two analytics clients follow the page under different names: this one with pageViewName()
    // from here on, the other with the module's plain display name since viewWillAppear(). Both
    // are ended in viewDidDisappear(), each with the name it began with.
    platform::AnalyticsClient::pageViews().beginLogPageView(pageViewName());
    if (!sections_->isHomePage()) {
        AccountServices::shared().refreshTransactions();
    }
}

void BookStoreBaseVC::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    sections_->setViewAppear(false);
}

void BookStoreBaseVC::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    sections_->setViewAppear(false);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(
        topModule() ? topModule()->displayName() : QString());
    platform::AnalyticsClient::pageViews().endLogPageView(pageViewName());
}

// ---- Loading ----

void BookStoreBaseVC::reloadModuleData() {
    // Marking comes first, since it is what makes modules that are already loaded due for a new
    // fetch.
    if (sections_->markAllForRefresh()) {
        reloadCollection();
    }
    // With no fetch started, no module will report back, so the pull's animation has to be ended
    // here or it would keep running.
    if (!startToLoadModuleData()) {
        moduleLoadingEnded();
    }
}

bool BookStoreBaseVC::startToLoadModuleData() {
    // The page passes itself along, and its two module callbacks call this method again; that is
    // how one fetch leads to the next.
    return sections_->startToLoadModuleData(this);
}

void BookStoreBaseVC::stopPullToRefresh() {
    if (collectionView_) {
        if (platform::PullToRefresh* pull = platform::PullToRefresh::of(collectionView_)) {
            pull->stopAnimating();
        }
    }
}

void BookStoreBaseVC::moduleLoadingEnded() {
    stopPullToRefresh();
}

void BookStoreBaseVC::didFinishedLoadData(BSBasicModule& module) {
    // A negative section means the module has no section to redraw; the chain goes on all the
    // same. For example, when the first of two modules arrives, its section is redrawn and the
    // second fetch starts; when that one arrives and nothing more starts, the pull ends.
    const int section = sections_->moduleDidLoad(module);
    if (collectionView_ && section >= 0) {
        collectionView_->reloadSections({section});
    }
    if (!startToLoadModuleData()) {
        moduleLoadingEnded();
    }
}

void BookStoreBaseVC::reloadCollection() {
    if (collectionView_) {
        collectionView_->reloadData();
    }
}

void BookStoreBaseVC::didFailedLoadData(BSBasicModule& module) {
    // The failed module is detached, so it reports nothing more to this page. The whole collection
    // is redrawn here, not one section, and the next module still gets its turn: one failure does
    // not hold up the rest.
    module.setDelegate(nullptr);
    reloadCollection();
    if (!startToLoadModuleData()) {
        moduleLoadingEnded();
    }
}

// ---- Banners, tags and pushes ----

void BookStoreBaseVC::scrollAdView(ScrollAdSectionView* view, qint64 index) {
    if (view) {
        scrollAdView(view->banners(), index);
    }
}

void BookStoreBaseVC::scrollAdView(const QList<std::shared_ptr<BSBanner>>& banners, qint64 index) {
    // The index can come from a push payload as well as from a tap, so both ends are checked. An
    // empty list rejects every index.
    if (index >= 0 && index < banners.size()) {
        onTapBanner(banners[index]);
    }
}

void BookStoreBaseVC::onTapBanner(const std::shared_ptr<BSBanner>& banner) {
    router_->onTapBanner(banner);
}

void BookStoreBaseVC::onTapTag(const std::shared_ptr<BSTag>& tag) {
    router_->onTapTag(tag);
}

void BookStoreBaseVC::tapItem(const QVariantMap& pair) {
    // Before the view is loaded there is no collection to act on, and the payload is dropped.
    if (!collectionView_) {
        return;
    }
    // A missing or unreadable number converts to 0, so a payload that names only section 2 taps
    // that section's first item.
    const int section = pair.value(QLatin1String(kSectionKey)).toInt();
    const int item = pair.value(QLatin1String(kItemKey)).toInt();
    didSelectItem(collectionView_, platform::IndexPath::forItem(item, section));
}

void BookStoreBaseVC::pushToHomePageWithType(const QVariantMap& pair) {
    tapItem(pair);
}

void BookStoreBaseVC::pushToRankWithType(const QVariantMap& pair) {
    tapItem(pair);
}

void BookStoreBaseVC::pushToPreferentialWithType(const QVariantMap& pair) {
    // A payload without a section also reads as 0 and so takes the carousel's path.
    if (pair.value(QLatin1String(kSectionKey)).toInt() != 0) {
        tapItem(pair);
        return;
    }
    // Section 0 is the carousel: its banner "item" is tapped.
    if (sections_->sectionKindAtSection(0) == StoreModuleSections::Carousel) {
        // The carousel is looked up at item 0 of its section, and the payload's "item" picks a
        // banner inside it: item 3 taps banners()[3], not a fourth cell. If section 0 is of
        // another kind, nothing happens.
        const auto carousel = sections_->moduleAtIndexPath(platform::IndexPath::forItem(0, 0));
        // A missing carousel becomes an empty list, which scrollAdView() ignores.
        scrollAdView(carousel ? carousel->banners() : QList<std::shared_ptr<BSBanner>>{},
                     pair.value(QLatin1String(kItemKey)).toLongLong());
    }
}

// ---- The collection ----

int BookStoreBaseVC::numberOfSections(platform::CollectionView*) {
    // Sections and items are counted afresh from sections_ at each call, so a change there must be
    // followed by a reload of the collection, as reloadCollection() and didFinishedLoadData() do.
    return sections_->moduleSectionCount();
}

int BookStoreBaseVC::numberOfItems(platform::CollectionView*, int section) {
    return sections_->numberOfItems(section);
}

platform::CollectionViewCell* BookStoreBaseVC::cellForItem(platform::CollectionView* collectionView,
                                                           const platform::IndexPath& indexPath) {
    return sections_->cellForItem(*collectionView, indexPath);
}

platform::CollectionReusableView*
BookStoreBaseVC::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                             const QString& kind,
                                             const platform::IndexPath& indexPath) {
    return sections_->viewForSupplementaryElement(*collectionView, kind, indexPath);
}

std::optional<QSizeF> BookStoreBaseVC::sizeForItem(platform::CollectionView* collectionView,
                                                   platform::CollectionViewLayout*,
                                                   const platform::IndexPath& indexPath) {
    return sections_->sizeForItem(*collectionView, indexPath);
}

std::optional<platform::EdgeInsets>
BookStoreBaseVC::insetForSection(platform::CollectionView*, platform::CollectionViewLayout*,
                                 int section) {
    return sections_->insetForSection(section);
}

std::optional<qreal> BookStoreBaseVC::minimumLineSpacingForSection(platform::CollectionView*,
                                                                   platform::CollectionViewLayout*,
                                                                   int) {
    // The same for every section: vertical gaps between rows have to come from the cell sizes,
    // while the spacing within a row is left to the sections.
    return 0;
}

std::optional<qreal>
BookStoreBaseVC::minimumInteritemSpacingForSection(platform::CollectionView*,
                                                   platform::CollectionViewLayout*, int section) {
    return sections_->minimumInteritemSpacingForSection(section);
}

std::optional<QSizeF>
BookStoreBaseVC::referenceSizeForHeader(platform::CollectionView* collectionView,
                                        platform::CollectionViewLayout*, int section) {
    return sections_->referenceSizeForHeader(*collectionView, section);
}

std::optional<QSizeF>
BookStoreBaseVC::referenceSizeForFooter(platform::CollectionView* collectionView,
                                        platform::CollectionViewLayout*, int section) {
    return sections_->referenceSizeForFooter(*collectionView, section);
}

void BookStoreBaseVC::didSelectItem(platform::CollectionView*,
                                    const platform::IndexPath& indexPath) {
    // Taps by the reader and those made by tapItem() both end here, so a push opens what a touch
    // on the same item would.
    sections_->didSelectItem(indexPath);
}
