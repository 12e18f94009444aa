#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/data/BookshelfItem.h"
#include "src/ui/NaviBarItem.h"

#include "platform/views/Button.h"
#include "platform/views/View.h"

void LocalBooksVC::setIsEditing(bool editing) {
    isEditing_ = editing;
}
void LocalBooksVC::refreshBatchDelView() {}
LocalBooksVC::Items LocalBooksVC::getSelectedBookItemsInEditing() const {
    return {};
}
void LocalBooksVC::onTapDeleteBooksInEdit(platform::Button* /*sender*/) {}
void LocalBooksVC::qpzSwipableCollectionViewCell(QPZSwipableCollectionViewCell* /*cell*/,
                                                 platform::Button* /*onDeleteButtonTapped*/) {}
void LocalBooksVC::scrollViewWillBeginDragging(platform::ScrollView* /*scrollView*/) {}
void LocalBooksVC::promptRUSureToDeleteBookItems(const QString& /*message*/) {}
void LocalBooksVC::confirmedToDeleteBookItems(const Items& /*items*/) {}
void LocalBooksVC::archiveEbook(const Item& /*item*/, bool /*dataOnly*/) {}
void LocalBooksVC::archiveDocument(const Item& /*item*/, bool /*dataOnly*/) {}
void LocalBooksVC::archiveShelfItemInThumView(qint64 /*dirIndex*/, const Item& /*item*/,
                                              bool /*dataOnly*/) {}
void LocalBooksVC::cancelDownloadAndDeleteLocalDatas(const Book& /*book*/) {}
void LocalBooksVC::removeRecentItem(const Item& /*item*/) {}
void LocalBooksVC::addRecentItem(const Item& /*item*/) {}
