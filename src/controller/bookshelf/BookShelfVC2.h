#pragma once
// The root screen of the shelf tab: it hosts the shelf screen over its whole view and passes
// the tab controllers' requests (open a book, show a book's detail, close the book being read)
// on to it. Main thread.

#include "src/app/TabViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class BookModel;
class LocalBooksVC;

class BookShelfVC2 : public TabViewController {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    static constexpr char kTitle[] = "书架";

    explicit BookShelfVC2(QObject* parent = nullptr);
    ~BookShelfVC2() override;

    LocalBooksVC* localBooksVC() const;

    // Reading asked for by another screen.
    void openBookToRead(const std::shared_ptr<BookModel>& book);
    void openBookDetailWithBookID(qint64 bookID);
    // Runs `completion` once the book being read has closed (at once when none is open).
    void closeCurrentReadingWithCompletionBlock(Completion completion);

    // Puts the shelf screen over the whole view.
    void setupBookshelfView();

protected:
    void viewDidLoad() override;

private:
    QPointer<LocalBooksVC> localBooksVC_;
};
