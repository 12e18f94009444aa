#pragma once
// What a products request of the purchase manager reports.

#include "platform/sdk/store/Product.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class IAPProductsRequest;

class IAPProductsRequestDelegate {
public:
    virtual ~IAPProductsRequestDelegate() = default;

    // The store sells these products (never an empty list).
    virtual void productsRequest(IAPProductsRequest& request,
                                 const QList<platform::store::Product>& products) = 0;
    // The store does not know these: the book ids taken from the product ids (never empty).
    virtual void productsRequest(IAPProductsRequest& request,
                                 const QStringList& invalidProducts) = 0;
    // The store could not be asked, or answered neither products nor unknown ids.
    virtual void productsRequestFailed(IAPProductsRequest& request, const QString& error) {}
};
