#pragma once
// What a book detail request tells its owner besides the detail itself: the books bought
// with the book and its recent readers. Main thread.

#include "src/net/QVBaseDAO.h"

#include <QtCore/QList>

#include <memory>

class BookModel;
class RXUser;

class BookDetailDaoDelegate : public DAODelegate {
public:
    // The recommendation reply, in reply order; also an empty list.
    virtual void didFinishRecommendBook(const QList<std::shared_ptr<BookModel>>& books) = 0;
    // The readers reply, in reply order; the owner reads the total from the request's amount().
    virtual void didFinishUserList(const QList<std::shared_ptr<RXUser>>& users) {}
};
