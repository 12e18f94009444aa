/*
 * Fetches one number by starting the same request again on each fetchData call. The count is
 * stored before the delegate is told, so it can read unFollowCount() inside didFinishDAO.
 */
#include "community/people/RecommendUsersDao.h"

#include "data/ServerValue.h"
#include "net/RXRequest.h"

#include "platform/core/Json.h"

RecommendUsersDao::RecommendUsersDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kPath))) {}

RecommendUsersDao::~RecommendUsersDao() {
    // The closures hold a bare `this`, so the request has to be stopped before the members go.
    request_->cancel();
}

void RecommendUsersDao::fetchData() {
    setLoadingData(true);
    request_->setParameters({{QString::fromLatin1(kCountParam), 1}});
    request_->setCompletionBlock([this](const QString& reply) {
        setLoadingData(false);
        const QVariantMap fields = platform::Json::parseObject(reply.toUtf8()).value;
        unFollowCount_ =
            ServerValue::toInt64(ServerValue::at(fields, QString::fromLatin1(kUnfollowCountKey)));
        if (delegate()) {
            delegate()->didFinishDAO(*this, std::nullopt);
        }
    });
    request_->setFailBlock([this](const QString&, qint64) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFailDAO(*this, {});
        }
    });
    request_->start();
}
