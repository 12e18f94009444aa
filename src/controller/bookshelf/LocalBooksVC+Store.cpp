/*
 * Takes the recently bought books out of the sync manager's notification and hands them to
 * addBooksToShelf. A notification without the key gives an empty list, which addBooksToShelf
 * ignores.
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/BookModel.h"
#include "src/store/StoreListItems.h"

#include "platform/core/NotificationCenter.h"

void LocalBooksVC::onUserHasRecentBoughtBooks(const platform::Notification& notification) {
    const QList<Book> announced = storelist::itemsOf<BookModel>(
        notification.userInfo
            .value(QString::fromLatin1(BookshelfSyncManager::kRecentBoughtBooksKey))
            .toList());
    addBooksToShelf(Books(announced.begin(), announced.end()));
}
