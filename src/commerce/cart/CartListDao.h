#pragma once
// The cart's prices from the order service ("cart", GET): sends the books of a list of cart
// items and turns the reply into sections (the promotion suits in the reply's order, then the
// books of no suit) and three totals: the amount to pay, the amount before the cashback and
// the cashback. Amounts are read as doubles, never narrowed. The item list is kept as given,
// not copied, so a later fetch sends what the list holds then. Reports success with no user
// info, failure with {"code": the error's code}; an empty list fails at once with nothing.
// Main thread.

#include "src/commerce/cart/CartItem.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QList>

#include <memory>

class SuitCartEntity;

class CartListDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "cart";
    static constexpr char kSkusKey[] = "TheSkus";
    static constexpr char kSkuIdKey[] = "Id";
    static constexpr char kSkuNumKey[] = "num";
    static constexpr char kSkuNumOne[] = "1";
    static constexpr char kResultKey[] = "cartResult";
    static constexpr char kImageDomainKey[] = "imageDomain";
    static constexpr char kSuitsKey[] = "suitEntityList";
    static constexpr char kPromotionKey[] = "promotionalEntity";
    static constexpr char kProductsKey[] = "productEntityList";
    static constexpr char kSinglesKey[] = "signalProductList";
    static constexpr char kTotalCostKey[] = "totalCostcontent2";
    static constexpr char kOriginalPriceKey[] = "originalPrice";
    static constexpr char kCashbackKey[] = "cashback";
    static constexpr char kShopIdKey[] = "shopId";
    static constexpr char kShopNameKey[] = "shopName";
    static constexpr char kShopPriceKey[] = "shopPrice";
    static constexpr char kImgUrlKey[] = "imgUrl";
    static constexpr char kCodeKey[] = "code";

    explicit CartListDao(std::shared_ptr<const CartItems> cartItems);
    ~CartListDao() override;
    CartListDao(const CartListDao&) = delete;
    CartListDao& operator=(const CartListDao&) = delete;

    const std::shared_ptr<const CartItems>& cartItems() const { return cartItems_; }
    // The sections of the replies so far (dataArr's list).
    const QList<std::shared_ptr<SuitCartEntity>>& suits() const { return suits_; }
    bool refresh() const { return refresh_; }
    double totalCost() const { return totalCost_; }
    double originPrice() const { return originPrice_; }
    double returnPrice() const { return returnPrice_; }
    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }

    // Page 1; the next reply replaces the sections instead of adding to them.
    void reloadData() override;
    void fetchData() override;

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    std::shared_ptr<const CartItems> cartItems_;
    QList<std::shared_ptr<SuitCartEntity>> suits_;
    bool refresh_ = false;
    double totalCost_ = 0;
    double originPrice_ = 0;
    double returnPrice_ = 0;
};
