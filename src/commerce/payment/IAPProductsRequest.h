#pragma once
// Asks the in-app purchase store for one product at a time: a new request drops the running
// one, whose answer then never comes. Main thread.

#include "src/commerce/payment/IAPProductsRequestDelegate.h"

#include "platform/sdk/store/ProductsRequest.h"

#include <memory>

class IAPProductsRequest : public platform::store::ProductsRequestDelegate {
public:
    IAPProductsRequest() = default;
    ~IAPProductsRequest() override;
    IAPProductsRequest(const IAPProductsRequest&) = delete;
    IAPProductsRequest& operator=(const IAPProductsRequest&) = delete;

    IAPProductsRequestDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(IAPProductsRequestDelegate* delegate) { delegate_ = delegate; }

    void startRequestProductWithProductID(const QString& productID);
    void cancel();

    // The store's answers.
    void productsRequestDidReceiveResponse(platform::store::ProductsRequest& request,
                                           const QList<platform::store::Product>& products,
                                           const QStringList& invalidProductIdentifiers) override;
    void productsRequestDidFail(platform::store::ProductsRequest& request,
                                const QString& errorDescription) override;

    // The book id a product id names: its last "_"-separated part (the whole id without "_").
    static QString bookIDOfProductID(const QString& productID);

private:
    IAPProductsRequestDelegate* delegate_ = nullptr;
    std::unique_ptr<platform::store::ProductsRequest> request_;
    std::unique_ptr<platform::store::ProductsRequest> retired_;
};
