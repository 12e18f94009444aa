/*
 * Sends the ids of the stored items with an operation type and hands the delegate the cart that
 * the server answers with. The caller sets type and items before fetchData, which reads both at
 * that moment. The reply becomes a new list for the delegate, and the stored items stay as they
 * were. The type in the result is read again when the reply arrives, so it must not change while a
 * request is running.
 */
#include "src/commerce/cart/ShoppingCartDao.h"

#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

#include <QtCore/QStringList>

ShoppingCartDao::ShoppingCartDao()
    : request_(QVHttpRequest::create()) {
    request_->setDelegate(this);
}

ShoppingCartDao::~ShoppingCartDao() {
    request_->setDelegate(nullptr);
    request_->cancel();
}

void ShoppingCartDao::reloadData() {
    setCurrentPage(1);
    request_->cancel();
}

void ShoppingCartDao::fetchData() {
    QStringList ids;
    ids.reserve(cartItems_.size());
    for (const auto& item : cartItems_) {
        ids.append(QString::number(item->bookID()));
    }
    const auto model = QVRequestSetupModel::model();
    model->setFunctionId(QString::fromLatin1(kFunctionId));
    // Items 12 and 7 are sent as "12,7", in list order.
    model->setParams(QVariantMap{{QString::fromLatin1(kBookListKey), ids.join(u',')},
                                 {QString::fromLatin1(kTypeKey), type_}});
    setLoadingData(true);
    request_->startRequestWithSetupModel(model);
}

CartItems ShoppingCartDao::itemsFromBookList(const QString& bookList) {
    CartItems items;
    // Splitting an empty text yields one empty piece, which would become an item with id 0; the
    // early return prevents that.
    if (bookList.isEmpty()) {
        return items;
    }
    for (const QString& piece : bookList.split(u',')) {
        items.append(std::make_shared<CartItem>(piece.trimmed().toLongLong(), CartItem::kSelected));
    }
    return items;
}

void ShoppingCartDao::httpRequest(QVHttpRequest&, const QVariantMap& responseData) {
    setLoadingData(false);
    const QVariant bookList = responseData.value(QString::fromLatin1(kResultKey))
                                  .toMap()
                                  .value(QString::fromLatin1(kBookListKey));
    // A missing or non-text list counts as an empty cart, and the delegate still gets a success.
    const CartItems items = itemsFromBookList(
        bookList.typeId() == QMetaType::QString ? bookList.toString() : QString());
    if (delegate()) {
        delegate()->didFinishDAO(
            *this, QVariantMap{{QString::fromLatin1(kCartItemsKey), cartitems::wrap(items)},
                               {QString::fromLatin1(kTypeKey), type_}});
    }
}

void ShoppingCartDao::httpRequest(QVHttpRequest&, const QVariant&, const NetError& errorMsg) {
    setLoadingData(false);
    if (delegate()) {
        delegate()->didFailDAO(*this, {{QString::fromLatin1(kCodeKey), errorMsg.code}});
    }
}
