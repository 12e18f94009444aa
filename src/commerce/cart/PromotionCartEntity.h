#pragma once
// The promotion of a cart suit as the order service names it, with every "元" of its name
// shown as "Kora币", and the amounts that trigger it (kept, not shown).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class PromotionCartEntity {
public:
    static constexpr char kNameKey[] = "name";
    static constexpr char kNeedPriceKey[] = "needPrice";
    static constexpr char kRePriceKey[] = "rePrice";
    static constexpr char kYuan[] = "元";
    static constexpr char kKoraCoin[] = "Kora币";

    static std::shared_ptr<PromotionCartEntity> fromReply(const QVariantMap& promotion);

    const QString& name() const { return name_; }
    void setName(const QString& name);
    double needPrice() const { return needPrice_; }
    double rePrice() const { return rePrice_; }

private:
    QString name_;
    double needPrice_ = 0;
    double rePrice_ = 0;
};
