#include "src/commerce/cart/CartListDao.h"

#include "src/commerce/cart/PromotionCartEntity.h"
#include "src/commerce/cart/SuitCartEntity.h"
#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A value of the reply, null when missing or the null object.
QVariant notNull(const QVariantMap& map, const char* name) {
    const QVariant value = map.value(key(name));
    return value.isNull() ? QVariant() : value;
}

std::shared_ptr<BookModel> bookOf(const QVariantMap& product, const QString& imageDomain) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(notNull(product, CartListDao::kShopIdKey).toLongLong());
    book->setTitle(notNull(product, CartListDao::kShopNameKey).toString());
    // The model keeps a float: the row shows it, nothing adds it.
    book->setQvPrice(float(notNull(product, CartListDao::kShopPriceKey).toDouble()));
    const QVariant imgUrl = notNull(product, CartListDao::kImgUrlKey);
    const bool bothTexts = imgUrl.typeId() == QMetaType::QString && !imgUrl.toString().isEmpty() &&
                           !imageDomain.isEmpty();
    book->setCoverURL(bothTexts ? imageDomain + imgUrl.toString() : imgUrl.toString());
    return book;
}

std::shared_ptr<SuitCartEntity> suitOf(const QVariantList& products, const QString& imageDomain) {
    auto suit = std::make_shared<SuitCartEntity>();
    for (const QVariant& product : products) {
        suit->books().append(bookOf(product.toMap(), imageDomain));
    }
    return suit;
}

} // namespace

CartListDao::CartListDao(std::shared_ptr<const CartItems> cartItems)
    : request_(QVHttpRequest::create())
    , cartItems_(cartItems ? std::move(cartItems) : std::make_shared<const CartItems>()) {
    request_->setDelegate(this);
}

CartListDao::~CartListDao() {
    request_->setDelegate(nullptr);
    request_->cancel();
}

void CartListDao::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

void CartListDao::fetchData() {
    if (cartItems_->isEmpty()) {
        if (delegate()) {
            delegate()->didFailDAO(*this, {});
        }
        return;
    }
    QVariantList skus;
    for (const auto& item : *cartItems_) {
        skus.append(QVariantMap{{key(kSkuIdKey), QString::number(item->bookID())},
                                {key(kSkuNumKey), key(kSkuNumOne)}});
    }
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::orderService());
    model->setFunctionId(key(kFunctionId));
    model->setRequestMethod(key(QVRequestSetupModel::kGET));
    model->setParams(QVariantMap{{key(kSkusKey), skus}});
    setLoadingData(true);
    request_->startRequestWithSetupModel(model);
}

void CartListDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (refresh_) {
        suits_.clear();
        refresh_ = false;
    }
    const QVariantMap result = notNull(responseData, kResultKey).toMap();
    totalCost_ = notNull(result, kTotalCostKey).toDouble();
    originPrice_ = notNull(result, kOriginalPriceKey).toDouble();
    returnPrice_ = notNull(result, kCashbackKey).toDouble();
    const QVariant domain = notNull(result, kImageDomainKey);
    const QString imageDomain =
        domain.typeId() == QMetaType::QString ? domain.toString() : QString();
    for (const QVariant& entry : notNull(result, kSuitsKey).toList()) {
        const QVariantMap suitMap = entry.toMap();
        auto suit = suitOf(notNull(suitMap, kProductsKey).toList(), imageDomain);
        const QVariant promotion = notNull(suitMap, kPromotionKey);
        if (promotion.typeId() == QMetaType::QVariantMap) {
            suit->setPromotionEntity(PromotionCartEntity::fromReply(promotion.toMap()));
        }
        suits_.append(std::move(suit));
    }
    auto singles = suitOf(notNull(result, kSinglesKey).toList(), imageDomain);
    if (!singles->books().isEmpty()) {
        suits_.append(std::move(singles));
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void CartListDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{key(kCodeKey), errorMsg.code}});
    }
}
