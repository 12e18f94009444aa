/*
 * Sends JSON to the store's provider and keeps the products it has described. post() checks the
 * base address, joins the path to it, sends through the shared HttpClient and reduces the response
 * to an Answer. productFrom turns an untyped entry into a checked Product, which callers can keep
 * with remember and look up with knownProduct. The base address and the product table are
 * process-wide statics without a lock, hence the need to stay on one thread.
 */
#include "platform/sdk/store/StoreProvider.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace platform::store {

namespace {

constexpr double kTimeoutSeconds = 30;
constexpr int kMaxTitle = 200;
constexpr int kMaxDescription = 2000;
constexpr qsizetype kMaxKnownProducts = 500;

// Texts the layer reports when the provider cannot be had; a person may read them.
constexpr char kNoProvider[] = "未设置商店服务地址";
constexpr char kUnreachable[] = "无法连接到商店，请稍后重试";
constexpr char kNonsense[] = "商店的回答无法识别";

QUrl& baseUrl() {
    static QUrl url;
    return url;
}

QHash<QString, Product>& knownProducts() {
    static QHash<QString, Product> products;
    return products;
}

QString text(const char* value) {
    return QString::fromUtf8(value);
}

// A missing value, one of another type and one that is too long all come back empty. productFrom
// relies on this to reject a product without an id or currency, yet accept one without a title.
QString field(const QVariantMap& object, const char* name, int maxLength) {
    const QVariant value = object.value(QLatin1String(name));
    if (value.typeId() != QMetaType::QString || value.toString().size() > maxLength) {
        return {};
    }
    return value.toString();
}

} // namespace

void StoreProvider::setBase(const QUrl& base) {
    baseUrl() = base;
}

QUrl StoreProvider::base() {
    return baseUrl();
}

StoreProvider::CallId StoreProvider::post(const QString& path, const QVariantMap& body,
                                          QObject* owner, Callback callback, int attempts) {
    const QUrl base = baseUrl();
    // Receipts and the store account travel here: only ever over HTTPS.
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        // Queued rather than called directly, so a caller sees the same order as for a sent
        // request: post() returns first, then the callback runs.
        QMetaObject::invokeMethod(
            owner,
            [callback] {
                callback(Answer{std::nullopt, text(kNoProvider)});
            },
            Qt::QueuedConnection);
        return 0;
    }
    QUrl url = base;
    QString basePath = url.path();
    // Trailing slashes go because the paths passed in begin with one: "/store/" and "/products"
    // give "/store/products".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    HttpRequest request(url, HttpMethod::Post);
    request.setRawBody(Json::serialize(body).value, "application/json");
    request.timeoutSeconds = kTimeoutSeconds;
    request.maxAttempts = attempts;
    request.owner = owner;
    return HttpClient::shared().send(std::move(request), [callback](const HttpResponse& response) {
        Answer answer;
        if (response.error.isError() || response.statusCode == 0) {
            answer.error = text(kUnreachable);
        } else if (response.statusCode >= 400) {
            // A 404 counts as refused, a 503 does not: a server error leaves open whether the
            // request took effect, so a caller must not treat it as certainly undone.
            answer.refused = response.statusCode < 500;
            answer.error = text(response.statusCode < 500 ? kNonsense : kUnreachable);
        } else if (auto parsed = Json::parseObject(response.body); parsed.ok()) {
            answer.object = std::move(parsed.value);
        } else {
            answer.error = text(kNonsense);
        }
        callback(answer);
    });
}

void StoreProvider::cancel(CallId id) {
    if (id != 0) {
        HttpClient::shared().cancel(id);
    }
}

std::optional<Product> StoreProvider::productFrom(const QVariant& value) {
    // One to nine digits with at most two decimals: "6" and "6.00" match, while "6.", ".50" and
    // "-1" do not.
    static const QRegularExpression price(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,2})?$"));
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap object = value.toMap();
    Product product;
    product.productIdentifier = field(object, "id", kMaxTitle);
    product.localizedTitle = field(object, "title", kMaxTitle);
    product.localizedDescription = field(object, "description", kMaxDescription);
    product.price = field(object, "price", kMaxTitle);
    product.currencyCode = field(object, "currency", kMaxTitle);
    if (product.productIdentifier.isEmpty() || !price.match(product.price).hasMatch() ||
        product.currencyCode.isEmpty()) {
        return std::nullopt;
    }
    return product;
}

void StoreProvider::remember(const Product& product) {
    QHash<QString, Product>& products = knownProducts();
    // At the limit the whole table is emptied: with 500 products held, a new id clears them and is
    // then the only one, while an update of a held id clears nothing. A product seen earlier can
    // therefore be unknown later.
    if (products.size() >= kMaxKnownProducts && !products.contains(product.productIdentifier)) {
        products.clear();
    }
    products.insert(product.productIdentifier, product);
}

std::optional<Product> StoreProvider::knownProduct(const QString& productIdentifier) {
    const auto found = knownProducts().constFind(productIdentifier);
    if (found == knownProducts().constEnd()) {
        return std::nullopt;
    }
    // Returned as a copy, so a later clear of the table does not affect it.
    return *found;
}

} // namespace platform::store
