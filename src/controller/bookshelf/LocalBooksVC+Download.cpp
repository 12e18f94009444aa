#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/download/DownloadMessageHandler.h"

#include "platform/core/NotificationCenter.h"

void LocalBooksVC::downloadMessageHandlerDownloadStarted(DownloadMessageHandler* /*handler*/,
                                                         const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::downloadMessageHandlerDownloadWating(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::downloadMessageHandlerDownloadProgress(DownloadMessageHandler* /*handler*/,
                                                          const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::downloadMessageHandlerDownloadFinished(DownloadMessageHandler* /*handler*/,
                                                          const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::downloadMessageHandlerDownloadFailed(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::downloadMessageHandlerDownloadPaused(DownloadMessageHandler* /*handler*/,
                                                        const QVariantMap& /*userInfo*/) {}
void LocalBooksVC::unzipEpubsInBackground() {}
void LocalBooksVC::addEbookItemToUnzip(const Item& /*item*/) {}
void LocalBooksVC::addDocumentItemToUpzip(const Item& /*item*/) {}
void LocalBooksVC::onEpubUnzippedStatusChanged(const platform::Notification& /*notification*/) {}
void LocalBooksVC::onEndToUnzipEpub(const platform::Notification& /*notification*/) {}
