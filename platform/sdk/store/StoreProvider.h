#pragma once
// The layer's calls to the provider: POSTs of JSON objects to paths below the provider base
// (PaymentQueue::setProviderBase) over HTTPS with the platform's verified certificates, and
// the products the provider has described, kept for the payment sheet. Main thread only.

#include "platform/sdk/store/Product.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform::store {

class StoreProvider {
public:
    // The provider's answer: its JSON object, or why there is none (a text a person may read).
    // `refused` is set when the provider turned the request down (an HTTP status from 400 to
    // 499), so the call certainly did nothing.
    struct Answer {
        std::optional<QVariantMap> object;
        QString error;
        bool refused = false;
    };
    using Callback = std::function<void(const Answer&)>;
    using CallId = std::uint64_t;

    static void setBase(const QUrl& base);
    static QUrl base();

    // Posts `body` to base + `path`; `callback` runs on the main thread after post() returns,
    // unless `owner` has gone. Answers 0 when nothing was sent (the callback still runs).
    static CallId post(const QString& path, const QVariantMap& body, QObject* owner,
                       Callback callback, int attempts = 1);
    static void cancel(CallId id);

    // A product of a products answer ("id", "title", "description", "price", "currency").
    static std::optional<Product> productFrom(const QVariant& value);
    static void remember(const Product& product);
    static std::optional<Product> knownProduct(const QString& productIdentifier);
};

} // namespace platform::store
