/*
 * Connects the app shell's manager hooks to the account, shelf, note and download subsystems. Most
 * hooks forward a single call to a shared manager or a static function and keep no state here. The
 * shelf hooks receive the tab's root as a base ViewController and act on it only if it really is a
 * BookShelfVC2. Cover lookup first turns a path or URL into the key the shelf's cache uses.
 */
#include "src/account/AccountShellManagers.h"

#include "src/account/UserManager.h"
#include "src/controller/bookshelf/BookShelfCoverImgView.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/BookModel.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/notes/BookmarkManager.h"
#include "src/notes/EbookNoteSyncManager.h"

// Called just for the effect of reaching the shared manager; the returned reference is dropped.
void AccountShellManagers::createUserManager() {
    UserManager::sharedUserManager();
}

void AccountShellManagers::createBookshelfSyncManager() {
    BookshelfSyncManager::sharedInstance();
}

bool AccountShellManagers::checkAndHandleLocalCookieError() {
    return UserManager::sharedUserManager().checkAndHandleLocalCookieError();
}

void AccountShellManagers::autoLoginSavedUser() {
    UserManager::sharedUserManager().autoLoginSavedUser();
}

qint64 AccountShellManagers::currentUserID() const {
    return UserManager::currentUserID();
}

void AccountShellManagers::startSyncWithSyneType(int syncType, const BookModel& book) {
    // The manager gets the separate object made by copy(), not the caller's book, which is only
    // borrowed for this call.
    BookmarkManager::sharedInstance().startSyncWithSyneType(syncType, book.copy());
}

void AccountShellManagers::syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync) {
    EbookNoteSyncManager::sharedInstance().syncEbookNotes(book, isFetchRemoteBeforeSync);
}

void AccountShellManagers::resetBookDownloadsState() {
    DownloadAssistant::resetBookDownloadsState();
}

void AccountShellManagers::deleteUnusedBookDownloadsState() {
    DownloadAssistant::deleteUnusedBookDownloadsState();
}

void AccountShellManagers::cancelAllDownloadTasks() {
    ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
}

platform::Image AccountShellManagers::cachedBookCover(const QString& key) const {
    if (key.isEmpty()) {
        return {};
    }
    // The reader asks with a cover's URL and the end-of-book page with a file path; a local
    // file is cached under its own key.
    const QUrl url = key.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(key) : QUrl(key);
    const QString cacheKey = url.isLocalFile() ? BookShelfCoverImgView::localImageKey(url) : key;
    return BookShelfCoverImgView::bookcoverCache().imageFromDiskCache(cacheKey);
}

void AccountShellManagers::closeCurrentReadingWithCompletionBlock(
    platform::ViewController* shelfRoot, Completion completion) {
    // qobject_cast gives null for a null root as well as for another type, so both fall through to
    // the base class.
    if (auto* shelf = qobject_cast<BookShelfVC2*>(shelfRoot)) {
        shelf->closeCurrentReadingWithCompletionBlock(std::move(completion));
        // Needed because completion has just been moved from; going on would hand the base class
        // an emptied callback.
        return;
    }
    ShellManagers::closeCurrentReadingWithCompletionBlock(shelfRoot, std::move(completion));
}

void AccountShellManagers::openBookToRead(platform::ViewController* shelfRoot,
                                          const std::shared_ptr<BookModel>& book) {
    // Unlike closing, opening has no fallback: with a null root or another type of root, nothing
    // happens.
    if (auto* shelf = qobject_cast<BookShelfVC2*>(shelfRoot)) {
        shelf->openBookToRead(book);
    }
}

void AccountShellManagers::onDidSelectMenu(platform::ViewController* shelfRoot,
                                           const QString& menu) {
    // The menu text is passed on unchanged, and is dropped when the root is not the shelf.
    if (auto* shelf = qobject_cast<BookShelfVC2*>(shelfRoot)) {
        shelf->onDidSelectMenu(menu);
    }
}
