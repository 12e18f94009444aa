/*
 * Sends one reusable request for a book's state and turns its reply into the object's answers.
 * Both outcomes pass through onReply() or onFailure(), which end the loading state before they
 * tell the delegate. The success report carries an empty dictionary, so the delegate reads the
 * answers from the getters.
 */
#include "src/store/BookStateDao.h"

#include "src/net/RXRequest.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/Json.h"

namespace {

// A QVariant without a value converts to false or 0, so callers can convert the result directly.
QVariant stateValue(const QVariantMap& reply, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(reply, QString::fromLatin1(key));
}

} // namespace

BookStateDao::BookStateDao(qint64 bookID)
    : request_(RXRequest::initWithMethod(RXRequest::POST, QString::fromLatin1(kResource)))
    , bookID_(bookID)
    , self_(std::make_shared<BookStateDao*>(this)) {}

BookStateDao::~BookStateDao() {
    // Dropped before the cancel, so that a callback run by the cancel already finds no receiver.
    self_.reset();
    request_->cancel();
}

void BookStateDao::requestBookState() {
    // A book without a store id has no state to ask: nothing runs, so nothing is loading.
    if (bookID_ <= 0) {
        return;
    }
    setLoadingData(true);
    request_->setParameters({{QString::fromLatin1(kBookIdKey), bookID_}});
    request_->setIsNeedLogin(true);
    // The request is shared through request() and can outlive this object, so its blocks hold only
    // a weak pointer and lock it on each call.
    const std::weak_ptr<BookStateDao*> weak = self_;
    request_->setCompletionBlock([weak](const QString& reply) {
        if (const auto self = weak.lock()) {
            (*self)->onReply(reply);
        }
    });
    request_->setFailBlock([weak](const QString& message, qint64 code) {
        if (const auto self = weak.lock()) {
            (*self)->onFailure(message, code);
        }
    });
    request_->start();
}

void BookStateDao::onReply(const QString& reply) {
    const platform::JsonResult<QVariantMap> decoded = platform::Json::parseObject(reply.toUtf8());
    // A reply that is no JSON object says nothing of the book: the answers stay as they were.
    if (!decoded.ok()) {
        onFailure(QString::fromLatin1(RXRequest::kServerErrorText), RXRequest::kServerErrorCode);
        return;
    }
    setLoadingData(false);
    const QVariantMap& state = decoded.value;
    isWished_ = stateValue(state, kWishStatusKey).toBool();
    mineRating_ = stateValue(state, kRatingKey).toLongLong();
    // Anything but a dictionary is treated as an empty one, which resets the purchase to not
    // bought and the order to null instead of keeping the last reply's values.
    const QVariant buyInfo = stateValue(state, kBuyInfoKey);
    const QVariantMap buy =
        buyInfo.typeId() == QMetaType::QVariantMap ? buyInfo.toMap() : QVariantMap();
    isAlreadyBuy_ = stateValue(buy, kIsAlreadyBuyKey).toBool();
    const QVariant order = stateValue(buy, kOrderIdKey);
    orderID_ = order.isValid() ? order.toString() : QString();
    // Comes last, since the delegate may read any of the answers during the call.
    if (delegate()) {
        delegate()->didFinishDAO(*this, QVariantMap());
    }
}

void BookStateDao::onFailure(const QString& message, qint64 code) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), quint64(code)},
                                       {QString::fromLatin1(kMessageKey), message}});
    }
}
