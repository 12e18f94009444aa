#include "src/share/ShareSynDao.h"

#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

ShareSynDao::ShareSynDao() = default;

ShareSynDao::~ShareSynDao() {
    if (request_) {
        request_->cancel();
    }
}

void ShareSynDao::requestShareSynWithNoteID(const QString& noteID) {
    if (!noteID.isEmpty()) {
        report(noteID, kNoteType);
    }
}

void ShareSynDao::requestShareSynWithBookID(qint64 bookID) {
    if (bookID > 0) {
        report(QString::number(bookID), kBookType);
    }
}

void ShareSynDao::report(const QString& sourceId, const char* sourceType) {
    // One report at a time is followed; an earlier one still goes out but is no longer heard.
    if (request_) {
        request_->setCompletionBlock({});
        request_->setFailBlock({});
    }
    request_ = RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource));
    request_->setShowErrHUD(false);
    request_->setParameters(
        {{QString::fromLatin1(kSourceIdKey), sourceId},
         {QString::fromLatin1(kSourceTypeKey), QString::fromLatin1(sourceType)}});
    setLoadingData(true);
    request_->setCompletionBlock([this](const QString& reply) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFinishDAO(*this, platform::Json::parseObject(reply.toUtf8()).value);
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
