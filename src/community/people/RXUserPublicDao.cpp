/*
 * Looks up one user's public profile from whichever keys have been stored so far. The three
 * request methods each store a key and meet in fetchData, which builds the query, starts the
 * shared request and turns the reply into user_ before telling the delegate.
 */
#include "src/community/people/RXUserPublicDao.h"

#include "src/data/RXUser.h"
#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

RXUserPublicDao::RXUserPublicDao()
    : request_(RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kResource))) {}

RXUserPublicDao::~RXUserPublicDao() {
    if (request_) {
        request_->cancel();
    }
}

void RXUserPublicDao::setRequest(std::shared_ptr<RXRequest> request) {
    request_ = std::move(request);
}

void RXUserPublicDao::requestWithUserPin(const QString& userPin) {
    userPin_ = userPin;
    fetchData();
}

void RXUserPublicDao::requestWithUserID(qint64 userID) {
    userID_ = userID;
    fetchData();
}

void RXUserPublicDao::requestWithNickName(const QString& nickName) {
    nickName_ = nickName;
    fetchData();
}

void RXUserPublicDao::fetchData() {
    setLoadingData(true);
    QVariantMap query;
    if (userID_ > 0) {
        query.insert(QStringLiteral("user_id"), userID_);
    }
    if (!userPin_.isEmpty()) {
        query.insert(QStringLiteral("name"), userPin_);
    }
    // The nickname counts only when neither other key went in: userID_ 7 with nickName_ "ann"
    // sends just user_id=7.
    if (query.isEmpty() && !nickName_.isEmpty()) {
        query.insert(QStringLiteral("nick_name"), nickName_);
    }
    request_->setParameters(query);
    // The request is cancelled when this object goes, so the closures never outlive it.
    request_->setCompletionBlock([this](const QString& reply) {
        setLoadingData(false);
        const QVariant found = platform::Json::objectForKeyNotNull(
            platform::Json::parseObject(reply.toUtf8()).value, QStringLiteral("user"));
        QVariantMap userInfo;
        // A reply without a user dictionary still finishes: the delegate gets an empty map and
        // user_ keeps the previous profile. On a hit, user_ is set first, so the delegate can read
        // user() inside the call.
        if (found.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap dict = found.toMap();
            user_ = RXUser::initWithUserInfoDict(dict);
            userInfo.insert(QString::fromLatin1(kUserKey), dict);
        }
        if (delegate()) {
            delegate()->didFinishDAO(*this, userInfo);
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
