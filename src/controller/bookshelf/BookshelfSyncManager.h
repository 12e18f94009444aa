#pragma once
// The shelf synchroniser: after a login it brings the shelf's side data up to date (gift
// messages, books bought today, book-file updates). One per process. Main thread.

#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class BookModel;

class BookshelfSyncManager {
public:
    using BookModels = std::vector<std::shared_ptr<BookModel>>;

    static BookshelfSyncManager& sharedInstance();

    // Fetches and stores the gift message of `bookID` unless it is stored already.
    void ensureGiftMessageOfBook(qint64 bookID);
    // Asks for the books bought today and announces the new ones.
    void checkRecentBoughtBooks();
    // Remembers that `books` are on the shelf, so they are not announced again.
    void markBooksAddedToBookshelf(const BookModels& books);

private:
    BookshelfSyncManager() = default;
};
