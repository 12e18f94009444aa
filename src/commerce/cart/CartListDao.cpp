/*
 * Has the order service price a list of cart items and turns the reply into sections and totals.
 * The success handler stores the totals, appends the suits and then the single books, and calls
 * the delegate last, so the getters are complete by then. reloadData does not fetch: it cancels
 * the running request and sets a flag, and the old sections stay readable until the next
 * successful reply clears them. A failed request leaves sections, totals and flag as they were, so
 * a retry still replaces the old sections.
 */
#include "src/commerce/cart/CartListDao.h"

#include "src/commerce/cart/PromotionCartEntity.h"
#include "src/commerce/cart/SuitCartEntity.h"
#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"
#include "src/net/ServerAddresses.h"

namespace {

QString listKey(const char* name) {
    return QString::fromLatin1(name);
}

// A value of the reply, null when missing or the null object.
QVariant listValue(const QVariantMap& map, const char* name) {
    const QVariant value = map.value(listKey(name));
    return value.isNull() ? QVariant() : value;
}

std::shared_ptr<BookModel> cartBook(const QVariantMap& product, const QString& imageDomain) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(listValue(product, CartListDao::kShopIdKey).toLongLong());
    book->setTitle(listValue(product, CartListDao::kShopNameKey).toString());
    // The model keeps a float: the row shows it, nothing adds it.
    book->setQvPrice(float(listValue(product, CartListDao::kShopPriceKey).toDouble()));
    const QVariant imgUrl = listValue(product, CartListDao::kImgUrlKey);
    // The domain is put in front of a non-empty text path only: "D/" and "a.jpg" give "D/a.jpg".
    // Without a domain the path stands alone, and without a path the URL is empty instead of being
    // the bare domain.
    const bool bothTexts = imgUrl.typeId() == QMetaType::QString && !imgUrl.toString().isEmpty() &&
                           !imageDomain.isEmpty();
    book->setCoverURL(bothTexts ? imageDomain + imgUrl.toString() : imgUrl.toString());
    return book;
}

std::shared_ptr<SuitCartEntity> cartSuit(const QVariantList& products, const QString& imageDomain) {
    auto suit = std::make_shared<SuitCartEntity>();
    for (const QVariant& product : products) {
        suit->books().append(cartBook(product.toMap(), imageDomain));
    }
    return suit;
}

} // namespace

// A null list is replaced by an empty one, so fetchData can dereference cartItems_ without a
// check.
CartListDao::CartListDao(std::shared_ptr<const CartItems> cartItems)
    : request_(QVHttpRequest::create())
    , cartItems_(cartItems ? std::move(cartItems) : std::make_shared<const CartItems>()) {
    request_->setDelegate(this);
}

CartListDao::~CartListDao() {
    // The request is shared and may outlive this object. Detaching comes before the cancel so that
    // nothing is reported to an object being destroyed.
    request_->setDelegate(nullptr);
    request_->cancel();
}

void CartListDao::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    request_->cancel();
}

void CartListDao::fetchData() {
    // The delegate hears of an empty cart before fetchData returns. The loading flag, the sections
    // and the refresh flag are not touched on this path.
    if (cartItems_->isEmpty()) {
        if (delegate()) {
            delegate()->didFailDAO(*this, {});
        }
        return;
    }
    QVariantList skus;
    for (const auto& item : *cartItems_) {
        // The id travels as text and each item stands for one copy. The item's state is not looked
        // at, so books not selected for checkout are sent too if the list holds them.
        skus.append(QVariantMap{{listKey(kSkuIdKey), QString::number(item->bookID())},
                                {listKey(kSkuNumKey), listKey(kSkuNumOne)}});
    }
    const auto model = QVRequestSetupModel::model();
    model->setUrl(ServerAddresses::orderService());
    model->setFunctionId(listKey(kFunctionId));
    model->setRequestMethod(listKey(QVRequestSetupModel::kGET));
    model->setParams(QVariantMap{{listKey(kSkusKey), skus}});
    setLoadingData(true);
    request_->startRequestWithSetupModel(model);
}

void CartListDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    if (refresh_) {
        suits_.clear();
        refresh_ = false;
    }
    const QVariantMap result = listValue(responseData, kResultKey).toMap();
    // Unlike the sections, which add up over replies, the totals are overwritten by each one; a
    // missing amount reads as 0.
    totalCost_ = listValue(result, kTotalCostKey).toDouble();
    originPrice_ = listValue(result, kOriginalPriceKey).toDouble();
    returnPrice_ = listValue(result, kCashbackKey).toDouble();
    const QVariant domain = listValue(result, kImageDomainKey);
    const QString imageDomain =
        domain.typeId() == QMetaType::QString ? domain.toString() : QString();
    for (const QVariant& entry : listValue(result, kSuitsKey).toList()) {
        const QVariantMap suitMap = entry.toMap();
        auto suit = cartSuit(listValue(suitMap, kProductsKey).toList(), imageDomain);
        const QVariant promotion = listValue(suitMap, kPromotionKey);
        // Anything but a dictionary leaves promotionEntity null, which is also how the section of
        // single books looks.
        if (promotion.typeId() == QMetaType::QVariantMap) {
            suit->setPromotionEntity(PromotionCartEntity::fromReply(promotion.toMap()));
        }
        suits_.append(std::move(suit));
    }
    auto singles = cartSuit(listValue(result, kSinglesKey).toList(), imageDomain);
    // An empty section of single books is left out: two suits and no singles give two sections,
    // not three. A suit is added even when it has no books.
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
        delegate()->didFailDAO(*this, {{listKey(kCodeKey), errorMsg.code}});
    }
}
