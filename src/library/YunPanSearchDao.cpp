/*
 * Searches the user's cloud documents a page at a time through one reusable request, and hands
 * each reply to the base class's handleReply for rows, paging and report. A failure is reported
 * with no code or text.
 */
#include "src/library/YunPanSearchDao.h"

#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

YunPanSearchDao::YunPanSearchDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kSearchResource))) {}

YunPanSearchDao::~YunPanSearchDao() {
    // With the closures emptied first, cancelling cannot call back into a half-destroyed object.
    request_->setCompletionBlock({});
    request_->setFailBlock({});
    request_->cancel();
}

void YunPanSearchDao::reloadData() {
    // The base's own call id stays 0 here, since this class sends through its RXRequest; the base
    // resets the page and raises the refresh flag.
    YunPanDao::reloadData();
    request_->cancel();
}

void YunPanSearchDao::fetchData() {
    setLoadingData(true);
    request_->setParameters({{QStringLiteral("page"), currentPage()},
                             {QStringLiteral("count"), pageSize()},
                             {QStringLiteral("q"), searchKey_}});
    request_->setIsNeedLogin(true);
    const std::weak_ptr<bool> alive = lifetime();
    request_->setCompletionBlock([this, alive](const QString& reply) {
        if (alive.lock()) {
            handleReply(platform::Json::parse(reply.toUtf8()).value.toMap());
        }
    });
    request_->setFailBlock([this, alive](const QString&, qint64) {
        if (alive.lock()) {
            setLoadingData(false);
            reportFailure({});
        }
    });
    request_->start();
}
