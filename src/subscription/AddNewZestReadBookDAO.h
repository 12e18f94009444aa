#pragma once
// Adds a book to card reading through the closure-based gateway client and runs exactly one
// outcome: success (answer 0, or 11 after the covering card was stored for the book's reader),
// userHasNoRights (10), unsupportedBook (14), bookUnAvailable (80), or failure with the error
// (any other answer, or a transport failure). Closures not given are skipped. Main thread.

#include <QtCore/QString>

#include <functional>
#include <memory>

class BookModel;
struct NetError;

class AddNewZestReadBookDAO {
public:
    using Outcome = std::function<void()>;
    using Failure = std::function<void(const NetError& error)>;

    static void addBookToZestRead(const std::shared_ptr<BookModel>& book, Outcome success,
                                  Outcome userHasNoRights, Outcome unsupportedBook,
                                  Outcome bookUnAvailable, Failure failure);
};
