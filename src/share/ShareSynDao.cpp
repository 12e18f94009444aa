/*
 * Posts share reports and passes the outcome of the latest one to the delegate. The note and book
 * calls check the id and add the type, then both go through requestShareSyn(), which replaces
 * request_ and binds new handlers.
 */
#include "src/share/ShareSynDao.h"

#include "src/net/RXRequest.h"

ShareSynDao::ShareSynDao() = default;

ShareSynDao::~ShareSynDao() {
    // The handlers capture a bare this, so a report still pending is cancelled along with the
    // object.
    if (request_) {
        request_->cancel();
    }
}

void ShareSynDao::requestShareSynWithNoteID(const QString& noteID) {
    if (!noteID.isEmpty()) {
        requestShareSyn(noteID, QString::fromLatin1(kNoteType));
    }
}

void ShareSynDao::requestShareSynWithBookID(qint64 bookID) {
    if (bookID > 0) {
        requestShareSyn(QString::number(bookID), QString::fromLatin1(kBookType));
    }
}

void ShareSynDao::requestShareSyn(const QString& sourceId, const QString& sourceType) {
    // One report at a time is followed; an earlier one still goes out but is no longer heard.
    if (request_) {
        // Otherwise a late answer to the earlier report would switch the loading state off while
        // the new one is still running, and the delegate would hear it as the new one's.
        request_->setCompletionBlock({});
        request_->setFailBlock({});
    }
    request_ = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource));
    request_->setShowErrHUD(false);
    // A share counts for the signed-in user.
    request_->setIsNeedLogin(true);
    request_->setParameters({{QString::fromLatin1(kSourceIdKey), sourceId},
                             {QString::fromLatin1(kSourceTypeKey), sourceType}});
    setLoadingData(true);
    request_->setCompletionBlock([this](const QString&) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    });
    request_->setFailBlock([this](const QString& message, qint64 code) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFailDAO(
                *this, {{QStringLiteral("code"), code}, {QStringLiteral("messgae"), message}});
        }
    });
    request_->start();
}
