/*
 * Builds a promotion from its reply dictionary, passing the name through setName so that the
 * currency word is swapped there; missing amounts read as 0.
 */
#include "src/commerce/cart/PromotionCartEntity.h"

std::shared_ptr<PromotionCartEntity> PromotionCartEntity::fromReply(const QVariantMap& promotion) {
    auto entity = std::make_shared<PromotionCartEntity>();
    entity->setName(promotion.value(QString::fromLatin1(kNameKey)).toString());
    entity->needPrice_ = promotion.value(QString::fromLatin1(kNeedPriceKey)).toDouble();
    entity->rePrice_ = promotion.value(QString::fromLatin1(kRePriceKey)).toDouble();
    return entity;
}

void PromotionCartEntity::setName(const QString& name) {
    name_ = name;
    // Each occurrence changes: "满100元减10元" becomes "满100Kora币减10Kora币".
    name_.replace(QString::fromUtf8(kYuan), QString::fromUtf8(kKoraCoin));
}
