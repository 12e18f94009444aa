/*
 * Asks the store about one product id and sorts the answer for the delegate into products on sale,
 * unknown book ids or a failure. Starting a query first cancels the running one, which loses its
 * link to this object and moves to a second slot, so it outlives the call. An answer that arrives
 * while no delegate is set is dropped.
 */
#include "src/commerce/payment/IAPProductsRequest.h"

namespace {

// What the delegate hears when the store answered with nothing at all.
constexpr char kEmptyAnswer[] = "no products";

} // namespace

IAPProductsRequest::~IAPProductsRequest() {
    cancel();
}

void IAPProductsRequest::startRequestProductWithProductID(const QString& productID) {
    // Empties request_ first, so the assignment below destroys no request that may still be
    // delivering its answer.
    cancel();
    request_ = std::make_unique<platform::store::ProductsRequest>(QSet<QString>{productID});
    request_->setDelegate(this);
    request_->start();
}

void IAPProductsRequest::cancel() {
    if (request_) {
        // Detached before cancelling, so nothing the cancel triggers can reach this object.
        request_->setDelegate(nullptr);
        request_->cancel();
        // Kept until the next cancel: the delegate may start a request from inside the
        // dropped one's answer.
        retired_ = std::move(request_);
    }
}

void IAPProductsRequest::productsRequestDidReceiveResponse(
    platform::store::ProductsRequest&, const QList<platform::store::Product>& products,
    const QStringList& invalidProductIdentifiers) {
    if (!delegate_) {
        return;
    }
    if (!products.isEmpty()) {
        delegate_->productsRequest(*this, products);
    }
    // Not an else: one answer may carry both lists, and the delegate then gets two calls, products
    // first.
    if (!invalidProductIdentifiers.isEmpty()) {
        QStringList bookIDs;
        for (const QString& productID : invalidProductIdentifiers) {
            bookIDs.append(bookIDOfProductID(productID));
        }
        delegate_->productsRequest(*this, bookIDs);
    }
    if (products.isEmpty() && invalidProductIdentifiers.isEmpty()) {
        delegate_->productsRequestFailed(*this, QString::fromLatin1(kEmptyAnswer));
    }
}

void IAPProductsRequest::productsRequestDidFail(platform::store::ProductsRequest&,
                                                const QString& errorDescription) {
    if (delegate_) {
        delegate_->productsRequestFailed(*this, errorDescription);
    }
}

QString IAPProductsRequest::bookIDOfProductID(const QString& productID) {
    // For example, "shop_book_123" gives "123".
    return productID.section(QLatin1Char('_'), -1);
}
