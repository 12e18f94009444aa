#pragma once
// The download events as the bought-book lists take them: waiting, progress, paused and
// finished redraw the rows of the event's book, a failure also names it in the HUD; events of
// books the list does not show (a cloud document's too) change nothing. Main thread.

#include "src/download/DownloadMessageHandlerDelegate.h"
#include "src/library/LibraryRowActions.h"

class LibraryDownloadEvents : public DownloadMessageHandlerDelegate {
public:
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

protected:
    // The list's record of which rows show which book.
    virtual const LibraryRowActions::CellInfos& rowInfos() const = 0;
    // Redraws the visible rows of the book, when the list shows it.
    virtual void refreshRowsOfBook(qint64 bookID) = 0;
};
