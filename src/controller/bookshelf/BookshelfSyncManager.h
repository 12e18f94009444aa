#pragma once
// The shelf synchroniser: after a login it brings the shelf's side data up to date (gift
// messages, books bought today, book-file updates). One per process. Main thread, but for the
// handled-books file, which is read and written on a background queue.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class BookModel;

class BookshelfSyncManager {
public:
    using BookModels = std::vector<std::shared_ptr<BookModel>>;

    // Posted on the main queue with the books bought today that the shelf has not taken in.
    static constexpr char kUserHasRecentBoughtBooksNotification[] =
        "QVUserHasRecentBoughtBooksNotification";
    // Its userInfo key: a list of std::shared_ptr<BookModel> in QVariants.
    static constexpr char kRecentBoughtBooksKey[] = "books";
    // The gift message stored when the giver left none.
    static constexpr char kDefaultGiftMessage[] = "养心莫若寡欲\n至乐无如读书";
    // The giver's name stored when the reply names nobody.
    static constexpr char kUnknownGiftSender[] = "-_-";

    static BookshelfSyncManager& sharedInstance();

    // Fetches and stores the gift message of `bookID` unless it is stored already, then
    // announces it to the reading screen. Nothing for an id of 0 or less or without a login.
    void ensureGiftMessageOfBook(qint64 bookID);
    // Asks for the books bought today (only while a user is logged in).
    void checkRecentBoughtBooks();
    // The reply's "resultList": announces the bought books that are neither subscription
    // cards nor already taken in by the shelf.
    void handleRecentBoughtBooks(const QVariant& resultList);
    // Remembers that the bought books among `books` are on the shelf, so they are not
    // announced again.
    void markBooksAddedToBookshelf(const BookModels& books);
    // The property-list file of the book ids the shelf has taken in.
    static QString handledRBBookIDsSavedPath();

private:
    BookshelfSyncManager() = default;
};
