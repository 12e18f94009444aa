#include "src/controller/bookshelf/BookshelfSyncManager.h"

BookshelfSyncManager& BookshelfSyncManager::sharedInstance() {
    static BookshelfSyncManager manager;
    return manager;
}

void BookshelfSyncManager::ensureGiftMessageOfBook(qint64 /*bookID*/) {}

void BookshelfSyncManager::checkRecentBoughtBooks() {}

void BookshelfSyncManager::markBooksAddedToBookshelf(const BookModels& /*books*/) {}
