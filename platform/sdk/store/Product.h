#pragma once
// One product of the in-app purchase store, as a products request answers it.

#include <QtCore/QString>

namespace platform::store {

struct Product {
    QString productIdentifier;
    QString localizedTitle;
    QString localizedDescription;
    // The price as decimal text in the store's currency ("6.00"), never a float.
    QString price;
    // The currency's code ("CNY").
    QString currencyCode;
};

} // namespace platform::store
