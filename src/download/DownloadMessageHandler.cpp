/*
 * Passes download notifications on to a delegate. The constructor registers one observer per event
 * name; each observer calls its member function, which picks the matching delegate operation and
 * hands it to relay. The handler keeps no download state of its own, and an event that arrives
 * while no delegate is set is dropped.
 */
#include "src/download/DownloadMessageHandler.h"

#include "src/download/DownloadEvents.h"

DownloadMessageHandler::DownloadMessageHandler() {
    listen(DownloadEvents::kQVMsgDownloadBookStart, &DownloadMessageHandler::downloadStarted);
    listen(DownloadEvents::kQVMsgDownloadBookWaiting, &DownloadMessageHandler::downloadWaiting);
    listen(DownloadEvents::kQVMsgDownloadBookProgress, &DownloadMessageHandler::downloadProgress);
    listen(DownloadEvents::kQVMsgDownlaodBookFinished, &DownloadMessageHandler::downloadFinished);
    listen(DownloadEvents::kQVMsgDownloadBookFailed, &DownloadMessageHandler::downloadFailed);
    listen(DownloadEvents::kQVMsgDownloadBookPaused, &DownloadMessageHandler::downloadPaused);
}

// The null object means any poster is heard. The callback captures this, so the handler must not
// be copied or outlived by its registration; the returned token is therefore kept in observers_,
// which goes away with the handler.
void DownloadMessageHandler::listen(const char* name, Handler handler) {
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(name), nullptr,
        [this, handler](const platform::Notification& notification) {
            (this->*handler)(notification);
        }));
}

// The delegate is looked up anew for each event, so it may be set, changed or destroyed between
// events. It gets the user information only, not the notification's name or object.
void DownloadMessageHandler::relay(Relay operation, const platform::Notification& notification) {
    if (DownloadMessageHandlerDelegate* const receiver = delegate_.get()) {
        (receiver->*operation)(this, notification.userInfo);
    }
}

void DownloadMessageHandler::downloadStarted(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadStarted, notification);
}

void DownloadMessageHandler::downloadWaiting(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadWating, notification);
}

void DownloadMessageHandler::downloadProgress(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadProgress, notification);
}

void DownloadMessageHandler::downloadFinished(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadFinished, notification);
}

void DownloadMessageHandler::downloadFailed(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadFailed, notification);
}

void DownloadMessageHandler::downloadPaused(const platform::Notification& notification) {
    relay(&DownloadMessageHandlerDelegate::downloadMessageHandlerDownloadPaused, notification);
}
