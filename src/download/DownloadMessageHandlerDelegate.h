#pragma once
// What a screen answers to hear about downloads through its DownloadMessageHandler. Every
// operation is optional: the defaults do nothing. Each gets the relay and the event's user
// information (see DownloadEvents).

#include <QtCore/QVariantMap>

class DownloadMessageHandler;

class DownloadMessageHandlerDelegate {
public:
    virtual ~DownloadMessageHandlerDelegate() = default;

    virtual void downloadMessageHandlerDownloadStarted(DownloadMessageHandler* handler,
                                                       const QVariantMap& userInfo) {}
    virtual void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                                      const QVariantMap& userInfo) {}
    virtual void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                        const QVariantMap& userInfo) {}
    virtual void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                        const QVariantMap& userInfo) {}
    virtual void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                                      const QVariantMap& userInfo) {}
    virtual void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                                      const QVariantMap& userInfo) {}
};
