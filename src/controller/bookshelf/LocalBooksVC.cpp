#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/controller/bookshelf/RecentReadingSectionView.h"
#include "src/data/BookshelfItem.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/ui/NaviBarItem.h"

#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"

LocalBooksVC::LocalBooksVC(QObject* parent)
    : WithRXRequestViewController(parent) {}

LocalBooksVC::~LocalBooksVC() = default;

qint64 LocalBooksVC::idxOfEbookWithID(qint64 /*bookID*/, const Items& /*items*/) {
    return kNotFound;
}

qint64 LocalBooksVC::idxOfDocumentWithID(qint64 /*documentID*/, const Items& /*items*/) {
    return kNotFound;
}

qint64 LocalBooksVC::idxOfDirectoryWithID(quint64 /*dirID*/, const Items& /*items*/) {
    return kNotFound;
}

qint64 LocalBooksVC::idxOfShelfDocItemWithDocServerID(qint64 /*serverID*/, const Items& /*items*/) {
    return kNotFound;
}

qint64 LocalBooksVC::idxOfBookOnShelf(const BookModel& /*book*/) const {
    return kNotFound;
}

qint64 LocalBooksVC::indexToInsertEbookToShelfInList(const Items& /*items*/, double /*seq*/) {
    return 0;
}

platform::CollectionView* LocalBooksVC::collectionView() const {
    return collectionView_;
}
RecentReadingSectionView* LocalBooksVC::recentSectionView() const {
    return recentSectionView_;
}
BaseReadBookVC* LocalBooksVC::readVC() const {
    return readVC_;
}
BookShelfCoverImgView* LocalBooksVC::coverImgView() const {
    return coverImgView_;
}
platform::NavigationController* LocalBooksVC::topTabBarNaviVC() const {
    return topTabBarNaviVC_;
}
platform::ImageView* LocalBooksVC::bookInnerView() const {
    return bookInnerView_;
}

const LocalBooksVC::Items& LocalBooksVC::bookShelfItems() const {
    return usingGridStyle() ? shelfItems_ : allItemsInList_;
}

void LocalBooksVC::setTopTabBarNaviVC(platform::NavigationController* navigation) {
    topTabBarNaviVC_ = navigation;
}

void LocalBooksVC::setupBooksData() {}
void LocalBooksVC::reAssembleListModeData() {}
void LocalBooksVC::loadItemObj(const Item& /*item*/) {}
void LocalBooksVC::findLocalDocuments() {}
void LocalBooksVC::addBooksToShelf(const Books& /*books*/) {}
void LocalBooksVC::setupRecentReadingBook() {}
void LocalBooksVC::updateCellWithBookID(qint64 /*bookID*/, qint64 /*documentID*/) {}
void LocalBooksVC::reloadCollectionView() {}
void LocalBooksVC::cancelCurrentRequest() {
    WithRXRequestViewController::cancelCurrentRequest();
}
void LocalBooksVC::_setupNavigationItemInEditting() {}

void LocalBooksVC::onCoverModePressed() {}
void LocalBooksVC::onNameSortModePressed() {}
void LocalBooksVC::onTimeSortModePressed() {}
void LocalBooksVC::onSearchPressed() {}
void LocalBooksVC::onWiFiUploadPressed() {}
void LocalBooksVC::onPeopleReadingPressed() {}
void LocalBooksVC::onEditPressed() {}
void LocalBooksVC::onEditDonePressed() {}
void LocalBooksVC::onSelectAllPressed(platform::Button* /*sender*/) {}

int LocalBooksVC::numberOfSections(platform::CollectionView* /*collectionView*/) {
    return 2;
}

int LocalBooksVC::numberOfItems(platform::CollectionView* /*collectionView*/, int /*section*/) {
    return 0;
}

platform::CollectionViewCell*
LocalBooksVC::cellForItem(platform::CollectionView* /*collectionView*/,
                          const platform::IndexPath& /*indexPath*/) {
    return nullptr;
}

platform::CollectionReusableView*
LocalBooksVC::viewForSupplementaryElement(platform::CollectionView* /*collectionView*/,
                                          const QString& /*kind*/,
                                          const platform::IndexPath& /*indexPath*/) {
    return nullptr;
}

std::optional<QSizeF> LocalBooksVC::sizeForItem(platform::CollectionView* /*collectionView*/,
                                                platform::CollectionViewLayout* /*layout*/,
                                                const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
}

std::optional<platform::EdgeInsets>
LocalBooksVC::insetForSection(platform::CollectionView* /*collectionView*/,
                              platform::CollectionViewLayout* /*layout*/, int /*section*/) {
    return std::nullopt;
}

std::optional<qreal>
LocalBooksVC::minimumLineSpacingForSection(platform::CollectionView* /*collectionView*/,
                                           platform::CollectionViewLayout* /*layout*/,
                                           int /*section*/) {
    return std::nullopt;
}

std::optional<qreal>
LocalBooksVC::minimumInteritemSpacingForSection(platform::CollectionView* /*collectionView*/,
                                                platform::CollectionViewLayout* /*layout*/,
                                                int /*section*/) {
    return std::nullopt;
}

std::optional<QSizeF>
LocalBooksVC::referenceSizeForHeader(platform::CollectionView* /*collectionView*/,
                                     platform::CollectionViewLayout* /*layout*/, int /*section*/) {
    return std::nullopt;
}

std::optional<QSizeF>
LocalBooksVC::referenceSizeForFooter(platform::CollectionView* /*collectionView*/,
                                     platform::CollectionViewLayout* /*layout*/, int /*section*/) {
    return std::nullopt;
}

void LocalBooksVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
}

void LocalBooksVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
}

void LocalBooksVC::viewWillDisappear(bool animated) {
    WithRXRequestViewController::viewWillDisappear(animated);
}
