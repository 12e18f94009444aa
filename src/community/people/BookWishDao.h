#pragma once
// Marks a book as wished for ("/mark_books/wish") or removes the mark ("/mark_books/unwish")
// on the community server, and reports {"is_wish": the state asked for} to its delegate (an
// empty dictionary on failure). Main thread.

#include "src/net/QVBaseDAO.h"

#include <memory>

class RXRequest;

class BookWishDao : public QVBaseDAO {
public:
    static constexpr char kWishResource[] = "/mark_books/wish";
    static constexpr char kUnwishResource[] = "/mark_books/unwish";
    static constexpr char kIsWishKey[] = "is_wish";
    static constexpr char kBookIdKey[] = "book_id";

    explicit BookWishDao(qint64 bookID);
    // A reply still on its way is dropped.
    ~BookWishDao() override;

    void requestToWishBook();
    void requestToUnwishBook();
    // Sends the mark asked for by isWish; a book id of 0 or less sends nothing.
    void fetchData() override;

    qint64 bookID() const { return bookID_; }
    void setBookID(qint64 bookID) { bookID_ = bookID; }
    bool isWish() const { return isWish_; }
    void setIsWish(bool isWish) { isWish_ = isWish; }
    const std::shared_ptr<RXRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<RXRequest> request);

private:
    bool isWish_ = false;
    std::shared_ptr<RXRequest> request_;
    qint64 bookID_ = 0;
};
