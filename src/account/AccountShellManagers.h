#pragma once
// The app shell's managers with the account's part filled in: the session manager made at
// launch, the automatic login after the session key, the re-login after a lost login cookie
// and the user id, the note synchronisation handed to EbookNoteSyncManager and the bookmark
// synchronisation handed to BookmarkManager. Later subsystems derive from this to add their
// parts. Main thread only.

#include "src/app/ShellManagers.h"

class AccountShellManagers : public ShellManagers {
public:
    void createUserManager() override;
    bool checkAndHandleLocalCookieError() override;
    // The shelf synchroniser; the points manager starts its post-login chain after each login.
    void createBookshelfSyncManager() override;
    void autoLoginSavedUser() override;
    qint64 currentUserID() const override;
    // Bookmark and reading-position synchronisation (BookmarkManager), with a copy of the book.
    void startSyncWithSyneType(int syncType, const BookModel& book) override;
    void syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync) override;
    // Launch: unfinished downloads become paused, and the states of items the account no
    // longer has go (DownloadAssistant).
    void resetBookDownloadsState() override;
    void deleteUnusedBookDownloadsState() override;
    // Stops every queued and running download.
    void cancelAllDownloadTasks() override;
    // The shelf's cover cache; `key` may also be a cover file's path or file URL, looked up
    // under that file's cache key.
    platform::Image cachedBookCover(const QString& key) const override;
    // The shelf root (BookShelfVC2) closes the book being read and opens books for others.
    void closeCurrentReadingWithCompletionBlock(platform::ViewController* shelfRoot,
                                                Completion completion) override;
    void openBookToRead(platform::ViewController* shelfRoot,
                        const std::shared_ptr<BookModel>& book) override;
    // A row of the shelf root's menus ("已购" for the open-bought-books event).
    void onDidSelectMenu(platform::ViewController* shelfRoot, const QString& menu) override;
};
