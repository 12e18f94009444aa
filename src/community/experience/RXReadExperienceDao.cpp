/*
 * Fetches reading totals with one request object that is reused for each call.
 * requestReadExperience sets the loading flag, installs the two closures and starts the request; a
 * reply then goes through fill() to the delegate, while a failed request or an unreadable reply
 * goes through fail(). Both paths clear the loading flag before the delegate hears of the result.
 */
#include "src/community/experience/RXReadExperienceDao.h"

#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

RXReadExperienceDao::RXReadExperienceDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kResource))) {}

RXReadExperienceDao::~RXReadExperienceDao() {
    // The closures hold this object: a request in flight must never call them afterwards.
    request_->cancel();
}

void RXReadExperienceDao::requestReadExperience() {
    setLoadingData(true);
    request_->setIsNeedLogin(true);
    request_->setParameters({});
    // The closures must be set before start(), and they capture a plain `this`, which is why the
    // destructor cancels.
    request_->setCompletionBlock([this](const QString& reply) {
        setLoadingData(false);
        const platform::JsonResult<QVariantMap> decoded =
            platform::Json::parseObject(reply.toUtf8());
        // A reply that is no object is a server fault, not a set of zero totals: the totals
        // shown so far stay.
        if (!decoded.ok()) {
            fail(QString::fromLatin1(RXRequest::kServerErrorText), RXRequest::kServerErrorCode);
            return;
        }
        // The totals are filled first, so the delegate can read the new values from the object it
        // is handed.
        fill(decoded.value);
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    });
    request_->setFailBlock([this](const QString& message, qint64 code) {
        setLoadingData(false);
        fail(message, code);
    });
    request_->start();
}

void RXReadExperienceDao::fail(const QString& message, qint64 code) {
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), code},
                                       {QString::fromLatin1(kMessageKey), message}});
    }
}

// Each reply overwrites all six totals. A value that QVariant cannot convert to an integer becomes
// 0; it does not keep the earlier total.
void RXReadExperienceDao::fill(const QVariantMap& reply) {
    const auto integer = [&reply](const char* key) {
        return platform::Json::objectForKeyNotNull(reply, QString::fromLatin1(key)).toLongLong();
    };
    readBookCount_ = integer("read_books_count");
    noteCount_ = integer("notes_count");
    shareNoteCount_ = integer("share_notes_count");
    shareBookCount_ = integer("share_books_count");
    readingLenght_ = integer("reading_length");
    bookCommentCount_ = integer("book_comments_count");
}
