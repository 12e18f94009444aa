// Which book a store product id names, and which verified products are new to the device.

#include "src/commerce/payment/IAPAssistant.h"
#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/IAPProductsRequest.h"
#include "src/data/IAPModel.h"

#include <gtest/gtest.h>

namespace iapproductidstest {

namespace {

// Checks the id rules behind purchases and restores: a product id names its book after the last
// underscore, a product whose book is already recorded is not new, and missing input gives null
// strings.
TEST(IAPProductIds, TheLastPartOfAProductIdIsItsBook) {
    const struct {
        const char* product;
        const char* book;
    } cases[] = {
        {"zozuru_card30_30104683", "30104683"},
        {"zozuru_book_42", "42"},
        {"30104683", "30104683"},
        {"ends_with_", ""},
    };
    for (const auto& c : cases) {
        // An id without an underscore is its own book id. For "ends_with_" a null result would
        // pass as well, since QString compares null and empty as equal.
        EXPECT_EQ(IAPProductsRequest::bookIDOfProductID(QString::fromLatin1(c.product)),
                  QString::fromLatin1(c.book))
            << c.product;
    }
}

TEST(IAPProductIds, OnlyProductsOfBooksNotRecordedAreNew) {
    auto recorded = std::make_shared<IAPModel>();
    recorded->bookID = QStringLiteral("42");
    // The match is by book id, not by whole product id: zozuru_book_42 and other_42 both name book
    // 42 and drop out, while the other two stay in the order given.
    const QStringList fresh = IAPManager::filtPurchased(
        {recorded}, {QStringLiteral("zozuru_book_42"), QStringLiteral("zozuru_book_7"),
                     QStringLiteral("other_42"), QStringLiteral("zozuru_card30_30104683")});
    EXPECT_EQ(fresh, (QStringList{QStringLiteral("zozuru_book_7"),
                                  QStringLiteral("zozuru_card30_30104683")}));
}

TEST(IAPProductIds, NothingGivesNullValues) {
    // isNull() is stricter than isEmpty(): an empty string that is not null would fail here.
    EXPECT_TRUE(IAPAssistant::productIDWithProduct(nullptr).isNull());
    EXPECT_TRUE(
        IAPAssistant::productIDWithPaymentTransaction(platform::store::TransactionPtr()).isNull());
    // A transaction without a receipt has no Base64.
    EXPECT_TRUE(IAPAssistant::receiptByBase64WithPaymentTransaction(
                    std::make_shared<platform::store::PaymentTransaction>())
                    .isNull());
}

} // namespace

} // namespace iapproductidstest
