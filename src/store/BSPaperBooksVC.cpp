/*
 * Drives a two-section collection view from two paged book requests, for which the page acts as
 * delegate, data source and layout delegate. Loading the view builds the collection and then
 * starts both requests; a reply is matched to its section by the request's address, and only that
 * section is reloaded. In each section item 0 is the title, so book n sits at item n + 1, a shift
 * that counting, cell filling, sizing and selection all have to share. Opening a full ranking
 * hands the request's delegate role to the pushed list, and the list's destruction brings it back
 * here.
 */
#include "src/store/BSPaperBooksVC.h"

#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/data/BookModel.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSMoreBooksVC.h"
#include "src/store/BSSectionBackgroud.h"
#include "src/store/BSSectionHeader.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/ui/ListCellStyle.h"

#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/NavigationController.h"

namespace {

const QColor kPaperPageBackground(242, 242, 242);
constexpr double kPhoneBottomInset = 32;
constexpr double kTabletBottomInset = 48;

// For the titles and analytics names, which hold Chinese text: fromLatin1 would turn each of their
// bytes into a separate character. The plain ASCII keys and identifiers go through fromLatin1
// instead.
QString paperText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// Both requests exist, with this page as their delegate, as soon as construction ends, so the
// accessors work before the view is loaded. fetchData() is not called until viewDidLoad().
BSPaperBooksVC::BSPaperBooksVC(platform::CollectionViewLayout* layout, QObject* parent)
    : ViewController(parent)
    , layout_(layout ? layout : new GSKSectionBackgroundFlowLayout())
    , latestDao_(makeRanking(kBoolNewLatest))
    , hotDao_(makeRanking(kBoolNewHot)) {
    setObjectName(QStringLiteral("BSPaperBooksVC"));
    // Kept until the collection takes it.
    layout_->setParent(this);
    setHidesBottomBarWhenPushed(true);
}

BSPaperBooksVC::~BSPaperBooksVC() {
    // A full ranking's list may still hold a request: it must not report here any more.
    for (const auto& ranking : {latestDao_, hotDao_}) {
        // The check matters when a full list is the delegate at this moment: clearing it
        // regardless would cut that list off from its own replies.
        if (ranking->delegate() == this) {
            ranking->setDelegate(nullptr);
        }
    }
}

// The two rankings differ only in the value sent under kBoolNewKey; function, page size and page
// parameter are the same for both.
std::shared_ptr<BSMoreBooksDAO> BSPaperBooksVC::makeRanking(const char* boolNew) {
    auto ranking = std::make_shared<BSMoreBooksDAO>(
        kRankingPageSize,
        QVariantMap{{QString::fromLatin1(kBoolNewKey), QString::fromLatin1(boolNew)}},
        QString::fromLatin1(BSMoreBooksDAO::kPaperBookListFunction));
    ranking->setPagePara(QString::fromLatin1(BSMoreBooksDAO::kCurrentPageParameter));
    ranking->setDelegate(this);
    return ranking;
}

// Any section other than the two gives nullptr, so callers test the result before using it.
BSMoreBooksDAO* BSPaperBooksVC::rankingOf(int section) const {
    switch (section) {
    case LatestSection:
        return latestDao_.get();
    case HotSection:
        return hotDao_.get();
    default:
        return nullptr;
    }
}

// Compares addresses, not contents, as both requests are of the same class. A request that is
// neither ranking gives -1, which didFinishDAO() drops.
int BSPaperBooksVC::sectionOf(const QVBaseDAO& dao) const {
    return &dao == latestDao_.get() ? LatestSection : &dao == hotDao_.get() ? HotSection : -1;
}

// ---- Life cycle ----

void BSPaperBooksVC::viewDidLoad() {
    ViewController::viewDidLoad();
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    view()->setBackgroundColor(kPaperPageBackground);
    auto* collection = new platform::CollectionView(view()->bounds(), layout_);
    collection->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    collection->setBackgroundColor(kPaperPageBackground);
    collection->setAlwaysBounceVertical(true);
    platform::EdgeInsets inset = collection->contentInset();
    inset.bottom = ListCellStyle::isPad() ? kTabletBottomInset : kPhoneBottomInset;
    collection->setContentInset(inset);
    // The identifiers registered here must be the ones used when dequeuing in cellForItem() and
    // viewForSupplementaryElement(), and each supplementary view is registered under its kind as
    // well.
    collection->registerSupplementaryClass(
        QString::fromLatin1(platform::FlowLayout::kElementKindSectionHeader),
        QString::fromLatin1(kHeaderIdentifier), [] { return new BSSectionHeader(QRectF()); });
    collection->registerSupplementaryClass(
        QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
        QString::fromLatin1(kBackgroundIdentifier),
        [] { return new BSSectionBackgroud(QRectF()); });
    collection->registerCellClass<BSBookSetTitleCell>(QString::fromLatin1(kTitleCellIdentifier));
    collection->registerCellClass<BSBookListCell>(QString::fromLatin1(kBookCellIdentifier));
    collection->setDataSource(this);
    collection->setDelegate(this);
    view()->addSubview(collection);
    collectionView_ = collection;

    // Asked for last, when the collection is already in place to be reloaded by the replies. The
    // two requests are independent, so either section may fill first.
    latestDao_->fetchData();
    hotDao_->fetchData();
}

// Each begin call here is paired with an end call of the same name in viewDidDisappear(); a name
// changed in one place has to change in the other.
void BSPaperBooksVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(paperText(kEventName));
    platform::AnalyticsClient::pageViews().beginLogPageView(paperText(kPageViewName));
}

void BSPaperBooksVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(paperText(kEventName));
    platform::AnalyticsClient::pageViews().endLogPageView(paperText(kPageViewName));
}

// ---- The rankings ----

void BSPaperBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    const int section = sectionOf(dao);
    if (section >= 0 && collectionView_) {
        collectionView_->reloadSections({section});
    }
}

// Nothing is redrawn, so the section keeps the rows it already shows, and no retry starts from
// here.
void BSPaperBooksVC::didFailDAO(QVBaseDAO&, const QVariantMap&) {}

void BSPaperBooksVC::openRanking(int section) {
    const std::shared_ptr<BSMoreBooksDAO>& ranking =
        section == LatestSection ? latestDao_ : hotDao_;
    // Constructing the list already moves the ranking's delegate role to it, before anything is
    // pushed.
    auto* list =
        new BSMoreBooksVC(ranking, paperText(section == LatestSection ? kLatestTitle : kHotTitle));
    list->setIsShowBookPaperTag(true);
    // Connected before the push so that the delete below is covered too: without a navigation
    // controller the list dies at once, and this same signal returns the ranking. With this page
    // as context, the connection ends if the page is destroyed first.
    connect(list, &QObject::destroyed, this, [this, section] { takeBackRanking(section); });
    platform::AnalyticsClient::eventsAndPages().event(
        paperText(kEventName),
        paperText(section == LatestSection ? kLatestEventLabel : kHotEventLabel));
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(list, true);
    } else {
        delete list;
    }
}

// QObject emits destroyed from its own destructor, after the list's destructor has run and let go
// of the request, so a delegate still set here belongs to someone else.
void BSPaperBooksVC::takeBackRanking(int section) {
    BSMoreBooksDAO* ranking = rankingOf(section);
    // Another list may have taken it meanwhile; it gives it back when it goes.
    if (!ranking || ranking->delegate()) {
        return;
    }
    ranking->setDelegate(this);
    if (collectionView_) {
        // Replies that arrived while the list was the delegate were not drawn here. If the first
        // page failed on this page but loaded in the list, the section grows from its title to
        // title and books now.
        collectionView_->reloadSections({section});
    }
}

// ---- The collection ----

int BSPaperBooksVC::numberOfSections(platform::CollectionView*) {
    return SectionCount;
}

int BSPaperBooksVC::numberOfItems(platform::CollectionView*, int section) {
    const BSMoreBooksDAO* ranking = rankingOf(section);
    if (!ranking) {
        return 0;
    }
    // The title row is always counted: 0 books give 1 item, 4 give 5, and 30 gathered by the full
    // list still give 11.
    return 1 + int(std::min<qsizetype>(ranking->dataArr().size(), kBooksShown));
}

platform::CollectionViewCell* BSPaperBooksVC::cellForItem(platform::CollectionView* collectionView,
                                                          const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const int item = indexPath.item();
    if (item == 0) {
        auto* cell = static_cast<BSBookSetTitleCell*>(collectionView->dequeueReusableCell(
            QString::fromLatin1(kTitleCellIdentifier), indexPath));
        cell->setTitle(paperText(section == LatestSection ? kLatestTitle : kHotTitle));
        return cell;
    }
    auto* cell = static_cast<BSBookListCell*>(
        collectionView->dequeueReusableCell(QString::fromLatin1(kBookCellIdentifier), indexPath));
    cell->setShouldDrawArrow(true);
    cell->setIsShowBookTag(true);
    const BSMoreBooksDAO* ranking = rankingOf(section);
    const auto books = ranking ? ranking->books() : QList<std::shared_ptr<BookModel>>();
    // The row count comes from dataArr() but the book from books(), so the index is checked
    // against the latter. Item 1 shows books.at(0), item 10 books.at(9).
    if (item - 1 < books.size()) {
        cell->setBook(books.at(item - 1));
    }
    return cell;
}

platform::CollectionReusableView*
BSPaperBooksVC::viewForSupplementaryElement(platform::CollectionView* collectionView,
                                            const QString& kind,
                                            const platform::IndexPath& indexPath) {
    if (kind == QLatin1String(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground)) {
        auto* background =
            static_cast<BSSectionBackgroud*>(collectionView->dequeueReusableSupplementaryView(
                kind, QString::fromLatin1(kBackgroundIdentifier), indexPath));
        background->setShouldShowLines(true);
        background->setBgKind(kBackgroundKind);
        return background;
    }
    // Every kind but the background is answered with the header identifier, which is registered
    // for the section-header kind alone; a layout that asks for a further kind needs its own
    // registration and branch.
    return collectionView->dequeueReusableSupplementaryView(
        kind, QString::fromLatin1(kHeaderIdentifier), indexPath);
}

std::optional<QSizeF> BSPaperBooksVC::sizeForItem(platform::CollectionView* collectionView,
                                                  platform::CollectionViewLayout*,
                                                  const platform::IndexPath& indexPath) {
    const QSizeF bounds = collectionView->bounds().size();
    const bool pad = ListCellStyle::isPad();
    if (indexPath.item() == 0) {
        QSizeF size = BSBookSetTitleCell::itemSizeInsize(bounds);
        if (pad) {
            // On a tablet a class height of 64, say, would become 40; the width stays as the class
            // gives it.
            size.setHeight(size.height() - kTabletTitleLowering);
        }
        return size;
    }
    QSizeF size = BSBookListCell::itemSizeInsize(bounds);
    if (pad) {
        // Tablet book rows take the full collection width, whatever width the cell class proposes;
        // the height is kept.
        size.setWidth(bounds.width());
    }
    return size;
}

std::optional<platform::EdgeInsets>
BSPaperBooksVC::insetForSection(platform::CollectionView* collectionView,
                                platform::CollectionViewLayout*, int section) {
    // A count of 1 also holds before the first reply and for an empty ranking, so the title has
    // these margins while loading too. Once books arrive, the section reload lets the count be
    // asked again and no inset is given.
    if (numberOfItems(collectionView, section) != 1) {
        return std::nullopt;
    }
    return BSBookSetTitleCell::edgeInsets();
}

std::optional<qreal> BSPaperBooksVC::minimumLineSpacingForSection(platform::CollectionView*,
                                                                  platform::CollectionViewLayout*,
                                                                  int) {
    return 0.0;
}

std::optional<QSizeF>
BSPaperBooksVC::referenceSizeForHeader(platform::CollectionView* collectionView,
                                       platform::CollectionViewLayout*, int) {
    return QSizeF(collectionView->bounds().width(), kHeaderHeight);
}

void BSPaperBooksVC::didSelectItem(platform::CollectionView*,
                                   const platform::IndexPath& indexPath) {
    const int section = indexPath.section();
    const BSMoreBooksDAO* ranking = rankingOf(section);
    if (!ranking) {
        return;
    }
    if (indexPath.item() == 0) {
        openRanking(section);
        return;
    }
    const auto books = ranking->books();
    const int index = indexPath.item() - 1;
    platform::NavigationController* navigation = navigationController();
    // Covers an index past the list, a null entry and a page outside a navigation stack. Checking
    // before the detail page is made means none is created without a stack to take it, since
    // release() below gives up its ownership.
    if (index >= books.size() || !books.at(index) || !navigation) {
        return;
    }
    const BookModel& book = *books.at(index);
    navigation->pushViewController(
        ScreenFactory::shared()
            .makeBookSlideVC2(book.isEBook() ? book.bookID() : book.paperBookId())
            .release(),
        true);
}
