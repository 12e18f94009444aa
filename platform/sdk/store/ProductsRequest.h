#pragma once
// Asks the provider for products by id. The answer (or failure) comes once, on the main thread,
// after start() returns; cancel() or destroying the request means no answer comes.

#include "platform/sdk/store/Product.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace platform::store {

class ProductsRequest;

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    // The products the provider sells, in the order asked, and the ids it does not know.
    virtual void
    productsRequestDidReceiveResponse(ProductsRequest& request, const QList<Product>& products,
                                      const QStringList& invalidProductIdentifiers) = 0;
    // The provider could not be reached or answered nonsense.
    virtual void productsRequestDidFail(ProductsRequest& request,
                                        const QString& errorDescription) = 0;
};

class ProductsRequest {
public:
    explicit ProductsRequest(QSet<QString> productIdentifiers);
    ~ProductsRequest();
    ProductsRequest(const ProductsRequest&) = delete;
    ProductsRequest& operator=(const ProductsRequest&) = delete;

    // Not owned; must outlive the request or cancel it.
    void setDelegate(ProductsRequestDelegate* delegate);
    const QSet<QString>& productIdentifiers() const;
    void start();
    void cancel();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform::store
