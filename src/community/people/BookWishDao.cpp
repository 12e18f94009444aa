#include "src/community/people/BookWishDao.h"

#include "src/net/RXRequest.h"

BookWishDao::BookWishDao(qint64 bookID)
    : request_(RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kWishResource)))
    , bookID_(bookID) {}

BookWishDao::~BookWishDao() {
    if (request_) {
        request_->cancel();
    }
}

void BookWishDao::setRequest(std::shared_ptr<RXRequest> request) {
    request_ = std::move(request);
}

void BookWishDao::requestToWishBook() {
    isWish_ = true;
    fetchData();
}

void BookWishDao::requestToUnwishBook() {
    isWish_ = false;
    fetchData();
}

void BookWishDao::fetchData() {
    setLoadingData(true);
    if (bookID_ <= 0) {
        return;
    }
    request_->setParameters({{QString::fromLatin1(kBookIdKey), bookID_}});
    request_->setIsNeedLogin(true);
    request_->setResource(QString::fromLatin1(isWish_ ? kWishResource : kUnwishResource));
    request_->setRequestMethod(RXRequest::POST);
    // The state reported is the one asked for; the reply's form is the server's own. The
    // request is cancelled when this object goes, so the closures never outlive it.
    const bool asked = isWish_;
    request_->setCompletionBlock([this, asked](const QString&) {
        setLoadingData(false);
        if (delegate()) {
            delegate()->didFinishDAO(*this, QVariantMap{{QString::fromLatin1(kIsWishKey), asked}});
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
