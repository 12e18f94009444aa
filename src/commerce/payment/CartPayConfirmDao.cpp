/*
 * Sends a list of book ids to be confirmed as an order and reads the order out of the reply. Paid
 * and free lists go through the same send method but on separate requests, so starting one doesn't
 * cancel the other. The outcome reaches the delegate as a map, which the reading helpers then take
 * apart; they keep no state and fall back to empty values when a field is missing.
 */
#include "src/commerce/payment/CartPayConfirmDao.h"

#include "src/data/BookModel.h"
#include "src/net/RXRequest.h"

#include "platform/core/Json.h"

#include <QtCore/QStringList>

namespace {

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

} // namespace

CartPayConfirmDao::CartPayConfirmDao()
    : request_(RXRequest::initWithMethod(RXRequest::POST, text(kResource)))
    , requestFreeBooks_(RXRequest::initWithMethod(RXRequest::POST, text(kResource))) {}

CartPayConfirmDao::~CartPayConfirmDao() {
    request_->cancel();
    requestFreeBooks_->cancel();
}

QString CartPayConfirmDao::joinedBookIDs(const QList<qint64>& bookIDs) {
    QStringList parts;
    parts.reserve(bookIDs.size());
    for (const qint64 bookID : bookIDs) {
        // Ids 3, 15 and 8 give "3,15,8". Order and duplicates are kept, so the same books in
        // another order make a different text, which the free-list check treats as a new list.
        parts.append(QString::number(bookID));
    }
    return parts.join(u',');
}

void CartPayConfirmDao::requestPayConfirmWithBookIDs(const QList<qint64>& bookIDs) {
    // An empty list sends nothing and calls no delegate method, so a caller must not wait for an
    // answer.
    if (bookIDs.isEmpty()) {
        return;
    }
    // Unlike the free list, the same paid list is sent again on each call, replacing a running
    // exchange.
    send(request_, joinedBookIDs(bookIDs), false);
}

void CartPayConfirmDao::requestPayConfirmWithFreeBookIDs(const QList<qint64>& bookIDs) {
    if (bookIDs.isEmpty()) {
        return;
    }
    const QString joined = joinedBookIDs(bookIDs);
    // The kept parameters remember the free list running or confirmed last.
    if (requestFreeBooks_->parameters().value(text(kBookIdsKey)).toString() == joined) {
        return;
    }
    send(requestFreeBooks_, joined, true);
}

void CartPayConfirmDao::send(const std::shared_ptr<RXRequest>& request, const QString& joined,
                             bool free) {
    // A running exchange on this request is dropped: only the newest list's reply counts.
    request->cancel();
    request->setIsNeedLogin(true);
    request->setParameters({{text(kBookIdsKey), joined}});
    // Set before start(), so a closure that ran during the start would still leave the flag false
    // at the end.
    setLoadingData(true);
    // Both requests are cancelled when this object goes, so the closures never outlive it.
    request->setCompletionBlock([this](const QString& reply) {
        // Cleared before the delegate is told: if the delegate sends another list from its
        // callback, the flag set by that send stays true.
        setLoadingData(false);
        if (delegate()) {
            // A reply that isn't a JSON object arrives as an empty map and still counts as
            // finished; the helpers then give an empty id, a total of 0 and no trade success.
            delegate()->didFinishDAO(*this, platform::Json::parse(reply.toUtf8()).value.toMap());
        }
    });
    request->setFailBlock([this, free](const QString& message, qint64 code) {
        setLoadingData(false);
        // Forgets the failed free list. Otherwise the comparison in
        // requestPayConfirmWithFreeBookIDs would take a retry of the same books for a repeat and
        // drop it.
        if (free) {
            requestFreeBooks_->setParameters({});
        }
        if (delegate()) {
            // The code is passed on unsigned, so a negative one wraps: -1 reaches the delegate as
            // 4294967295.
            delegate()->didFailDAO(*this, {{QStringLiteral("code"), quint32(code)},
                                           {QStringLiteral("message"), message}});
        }
    });
    request->start();
}

QVariantMap CartPayConfirmDao::order(const QVariantMap& reply) {
    // A missing or malformed order becomes an empty map, which lets the readers below skip any
    // check of their own.
    return reply.value(text(kOrderKey)).toMap();
}

QString CartPayConfirmDao::orderID(const QVariantMap& reply) {
    return order(reply).value(text(kOrderIdKey)).toString();
}

double CartPayConfirmDao::totalPrice(const QVariantMap& reply) {
    return order(reply).value(text(kTotalPriceKey)).toDouble();
}

bool CartPayConfirmDao::isTradeSuccess(const QVariantMap& reply) {
    // The comparison is exact, including case; a missing status counts as not successful.
    return order(reply).value(text(kTradeStatusKey)).toString() == text(kTradeSuccess);
}

QList<std::shared_ptr<BookModel>> CartPayConfirmDao::orderedBooks(const QVariantMap& reply) {
    return booksFromInfos(order(reply).value(text(kBookInfosKey)));
}

QList<std::shared_ptr<BookModel>> CartPayConfirmDao::boughtBooks(const QVariantMap& reply) {
    return booksFromInfos(order(reply).value(text(kBoughtBooksKey)));
}

QList<std::shared_ptr<BookModel>> CartPayConfirmDao::booksFromInfos(const QVariant& infos) {
    QList<std::shared_ptr<BookModel>> books;
    for (const QVariant& entry : infos.toList()) {
        // Entries that aren't objects are dropped, so the result can be shorter than the list
        // received. An object lacking fields is kept, with id 0 or an empty title.
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap info = entry.toMap();
        auto book = std::make_shared<BookModel>();
        book->setBookID(info.value(text(kBookIdKey)).toLongLong());
        book->setTitle(info.value(text(kBookNameKey)).toString());
        // Shown in the rows only; the order's sums are read from its total as a double.
        book->setQvPrice(float(info.value(text(kBookPriceKey)).toDouble()));
        const QVariant promotion = info.value(text(kPromotionKey));
        // Only a string is taken over; with null, an object or no value at all, the book keeps the
        // promotion it was constructed with.
        if (promotion.typeId() == QMetaType::QString) {
            book->setPromotion(promotion.toString());
        }
        book->setOrderID(info.value(text(kBookOrderIdKey)).toString());
        books.append(std::move(book));
    }
    return books;
}
