/*
 * Turns one rule entry of a server reply into typed fields through two small readers, one for
 * numbers and one for texts.
 */
#include "src/commerce/payment/WalletRule.h"

#include "src/util/ObjectForKeyReturnNil.h"

WalletRule::WalletRule(const QVariantMap& dict) {
    const auto number = [&dict](const char* key) {
        return ObjectForKeyReturnNil::objectForKeyDefaultZero(dict, QString::fromLatin1(key));
    };
    const auto text = [&dict](const char* key) {
        const QVariant value =
            ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key));
        // A missing product id thus ends as an empty text, and WalletVC::gotoBuyRXCoin() refuses
        // to buy such a rule.
        return value.isValid() ? value.toString() : QString();
    };
    ruleID_ = number("id").toLongLong();
    // Amounts are added and compared as doubles: single precision loses cents at this size.
    costAmount_ = number("cost_amount").toDouble();
    gotAmount_ = number("got_amount").toDouble();
    description_ = text("description");
    iapProductID_ = text("app_store_product_id");
}
