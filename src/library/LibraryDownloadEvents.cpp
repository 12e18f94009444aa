/*
 * Translates download events into row redraws for a list that supplies rowInfos and
 * refreshRowsOfBook. Each event is reduced to its book id; four kinds go straight to the redraw,
 * while a failure is first looked up in rowInfos because it also shows a message.
 */
#include "src/library/LibraryDownloadEvents.h"

#include "platform/components/ProgressHud.h"

void LibraryDownloadEvents::downloadMessageHandlerDownloadWating(DownloadMessageHandler*,
                                                                 const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void LibraryDownloadEvents::downloadMessageHandlerDownloadProgress(DownloadMessageHandler*,
                                                                   const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void LibraryDownloadEvents::downloadMessageHandlerDownloadPaused(DownloadMessageHandler*,
                                                                 const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void LibraryDownloadEvents::downloadMessageHandlerDownloadFinished(DownloadMessageHandler*,
                                                                   const QVariantMap& userInfo) {
    refreshRowsOfBook(LibraryRowActions::eventBookID(userInfo));
}

void LibraryDownloadEvents::downloadMessageHandlerDownloadFailed(DownloadMessageHandler*,
                                                                 const QVariantMap& userInfo) {
    const qint64 bookID = LibraryRowActions::eventBookID(userInfo);
    // refreshRowsOfBook ignores unknown books by its own contract, but the HUD would not, so a
    // failure of a book outside the list has to stop here.
    if (rowInfos().find(bookID) == rowInfos().end()) {
        return;
    }
    platform::ProgressHud::showErrorWithStatus(LibraryRowActions::downloadFailedText(userInfo));
    refreshRowsOfBook(bookID);
}
