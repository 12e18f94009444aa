#pragma once
// Opens an EPUB file given on the command line in the reading screen, until the shelf does:
// the file is stored as an imported document, unpacked like every document, and its reading
// screen is presented in its container over the root controller, the opener playing the
// shelf's part (the cover animation has ended). Closing the screen returns to the root. Main
// thread.

#include "app/BookFileOpener.h"
#include "controller/bookshelf/read/ReadBookViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;

namespace platform {
class ViewController;
}

class EpubFileOpener : public BookFileOpener {
    Q_OBJECT

public:
    using BookFileOpener::BookFileOpener;

    // Copies the file into Documents (a free name), registers it and unpacks it. The book of
    // the document, or null with `error` set.
    static std::shared_ptr<BookModel> importEpubFile(const QString& path, QString* error);
    // Presents the book's reading screen, in its container, over `root` and starts loading it.
    ReadBookViewController* presentBook(const std::shared_ptr<BookModel>& book,
                                        platform::ViewController* root);

    ReadBookViewController* screen() const { return screen_; }

private:
    QPointer<ReadBookViewController> screen_;
};
