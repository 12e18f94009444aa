#pragma once
// What the library data needs of subsystems that come later: the download bookkeeping that
// another account's copy of a book is reset with, the reading-style key and theme that page
// screenshots are named by, and the microblog client's log-out. Each of those installs its
// part by deriving from this; until then the defaults do nothing and answer style 0, theme 0.

#include <QtCore/QString>

#include <memory>

class BookModel;

class LibraryServices {
public:
    virtual ~LibraryServices() = default;

    // Download bookkeeping of one account's copy of a book.
    virtual void clearDownloadStateWithBookModel(const BookModel&, const QString&) {}
    // Stores the paused state unless the copy finished downloading.
    virtual void resetDownloadStateWithBookModel(const BookModel&, const QString&) {}
    virtual void clearDownloadSetpWithBookModel(const BookModel&, const QString&) {}
    virtual void clearDownloadProgressWithBookModel(const BookModel&, const QString&) {}

    // The key of the current set of layout settings, and the current theme number.
    virtual qint64 readStyle() const { return 0; }
    virtual qint64 readerTheme() const { return 0; }

    // Forgets the microblog client's stored authorisation.
    virtual void logOutMicroblog() {}

    // Replaces the services in use; null goes back to the defaults. Safe from any thread.
    static void install(std::shared_ptr<LibraryServices> services);
    // The services in use; never null.
    static std::shared_ptr<LibraryServices> current();
};
