/*
 * Posts a set of product ids to the provider and sorts the answer into products for sale and
 * invalid ids for the delegate. The object in d_->call owns the callback, and its lifetime is what
 * cancel(), a second start() and the destructor act on. Accepted products also go to
 * StoreProvider::remember, where knownProduct can find them by id.
 */
#include "platform/sdk/store/ProductsRequest.h"

#include "platform/sdk/store/StoreProvider.h"

#include <QtCore/QObject>

#include <algorithm>

namespace platform::store {

namespace {

constexpr char kProductsPath[] = "/products";

} // namespace

struct ProductsRequest::Private {
    QSet<QString> identifiers;
    ProductsRequestDelegate* delegate = nullptr;
    // Owns the running call: deleting it drops the answer.
    std::unique_ptr<QObject> call;
};

ProductsRequest::ProductsRequest(QSet<QString> productIdentifiers)
    : d_(std::make_unique<Private>()) {
    d_->identifiers = std::move(productIdentifiers);
}

ProductsRequest::~ProductsRequest() = default;

void ProductsRequest::setDelegate(ProductsRequestDelegate* delegate) {
    d_->delegate = delegate;
}

const QSet<QString>& ProductsRequest::productIdentifiers() const {
    return d_->identifiers;
}

void ProductsRequest::start() {
    QStringList asked(d_->identifiers.begin(), d_->identifiers.end());
    // A QSet iterates in no fixed order; sorting makes equal sets give the same request body.
    std::sort(asked.begin(), asked.end());
    // Replacing the owner destroys the one of a call still running, so after a second start() only
    // the newer answer arrives.
    d_->call = std::make_unique<QObject>();
    StoreProvider::post(
        QString::fromLatin1(kProductsPath), {{QStringLiteral("products"), asked}}, d_->call.get(),
        [this, asked](const StoreProvider::Answer& answer) {
            // The call's owner goes with this answer; keep it alive until the callback ends.
            const std::unique_ptr<QObject> call = std::move(d_->call);
            // Read when the answer comes, not at start(), so a delegate set or cleared in between
            // counts. With none set, products are still remembered.
            ProductsRequestDelegate* delegate = d_->delegate;
            if (!answer.object) {
                if (delegate) {
                    delegate->productsRequestDidFail(*this, answer.error);
                }
                return;
            }
            QList<Product> products;
            QStringList invalid;
            for (const QVariant& value :
                 answer.object->value(QStringLiteral("products")).toList()) {
                const auto product = StoreProvider::productFrom(value);
                // An entry that is malformed or was not asked for is dropped; if its id was asked
                // for, the loop over asked below reports it as invalid.
                if (product && asked.contains(product->productIdentifier)) {
                    StoreProvider::remember(*product);
                    products.append(*product);
                }
            }
            for (const QVariant& value : answer.object->value(QStringLiteral("invalid")).toList()) {
                if (asked.contains(value.toString())) {
                    invalid.append(value.toString());
                }
            }
            // An id the provider neither sold nor refused is not for sale either.
            for (const QString& id : asked) {
                const bool sold =
                    std::any_of(products.begin(), products.end(),
                                [&](const Product& p) { return p.productIdentifier == id; });
                // With a, b and c asked, a sold and b refused, only c is added here.
                if (!sold && !invalid.contains(id)) {
                    invalid.append(id);
                }
            }
            if (delegate) {
                // Nothing reads the request's members after this call, which matters if the
                // delegate destroys the request from inside it.
                delegate->productsRequestDidReceiveResponse(*this, products, invalid);
            }
        });
}

void ProductsRequest::cancel() {
    d_->call.reset();
}

} // namespace platform::store
