#pragma once
// One section of the cart: the books of a promotion suit in the order service's order, or
// (without a promotion) the books that belong to no suit.

#include <QtCore/QList>

#include <memory>

class BookModel;
class PromotionCartEntity;

class SuitCartEntity {
public:
    QList<std::shared_ptr<BookModel>>& books() { return books_; }
    const QList<std::shared_ptr<BookModel>>& books() const { return books_; }
    const std::shared_ptr<PromotionCartEntity>& promotionEntity() const { return promotion_; }
    void setPromotionEntity(std::shared_ptr<PromotionCartEntity> promotion) {
        promotion_ = std::move(promotion);
    }

private:
    QList<std::shared_ptr<BookModel>> books_;
    std::shared_ptr<PromotionCartEntity> promotion_;
};
