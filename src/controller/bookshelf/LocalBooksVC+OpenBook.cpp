#include "src/controller/bookshelf/LocalBooksVC.h"

bool LocalBooksVC::shouldSelectItem(platform::CollectionView* /*collectionView*/,
                                    const platform::IndexPath& /*indexPath*/) {
    return true;
}

void LocalBooksVC::didSelectItem(platform::CollectionView* /*collectionView*/,
                                 const platform::IndexPath& /*indexPath*/) {}

void LocalBooksVC::didDeselectItem(platform::CollectionView* /*collectionView*/,
                                   const platform::IndexPath& /*indexPath*/) {}

void LocalBooksVC::didSelectBookItem(const Book& /*book*/,
                                     const platform::IndexPath* /*indexPath*/) {}
void LocalBooksVC::didClickShelfCellWithItem(const Item& /*item*/) {}
void LocalBooksVC::didClickSearchResultItem(const Item& /*item*/) {}
void LocalBooksVC::didClickUpdateBtnInShelfCellWithItem(const Item& /*item*/) {}
void LocalBooksVC::willOpenRecentBookToRead(const Book& /*book*/,
                                            RecentReadingBookCover* /*bookCoverView*/) {}
void LocalBooksVC::openBookToReadFromRecent(const Book& /*book*/) {}
void LocalBooksVC::openBookDetailWithBookID(qint64 /*bookID*/) {}

void LocalBooksVC::closeCurrentReadingWithCompletionBlock(Completion completion) {
    if (completion) {
        completion();
    }
}

void LocalBooksVC::_openBookToRead(const Book& /*book*/) {}
void LocalBooksVC::checkPreviousErrorsInOpenBookProcess(const Book& /*book*/,
                                                        const Completion& /*continueBlock*/) {}
void LocalBooksVC::_reallyStartToOpenBook(const Book& /*book*/) {}
void LocalBooksVC::deleteCurrentBookFileAndReDownload(const Book& /*book*/) {}
