#pragma once
// A screen's relay of the six download events: while it lives it hears them from any poster
// and hands each one's user information to its delegate, when the delegate is still there.
// A screen makes one when it comes on screen and drops it when it goes; without one it reads
// the persisted states when it shows its rows again. Main thread only, like the events.

#include "src/download/DownloadMessageHandlerDelegate.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/WeakDelegate.h"

#include <memory>
#include <vector>

class DownloadMessageHandler {
public:
    DownloadMessageHandler();
    DownloadMessageHandler(const DownloadMessageHandler&) = delete;
    DownloadMessageHandler& operator=(const DownloadMessageHandler&) = delete;

    DownloadMessageHandlerDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is forgotten when it is destroyed.
    void setDelegate(DownloadMessageHandlerDelegate* delegate) { delegate_.reset(delegate); }

    void downloadStarted(const platform::Notification& notification);
    void downloadWaiting(const platform::Notification& notification);
    void downloadProgress(const platform::Notification& notification);
    void downloadFinished(const platform::Notification& notification);
    void downloadFailed(const platform::Notification& notification);
    void downloadPaused(const platform::Notification& notification);

private:
    using Handler = void (DownloadMessageHandler::*)(const platform::Notification&);
    using Relay = void (DownloadMessageHandlerDelegate::*)(DownloadMessageHandler*,
                                                           const QVariantMap&);

    void listen(const char* name, Handler handler);
    void relay(Relay operation, const platform::Notification& notification);

    platform::WeakDelegate<DownloadMessageHandlerDelegate> delegate_;
    // Dropping them (with the relay) stops the events.
    std::vector<std::shared_ptr<platform::NotificationCenter::ObserverToken>> observers_;
};
