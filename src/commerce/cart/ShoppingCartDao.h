#pragma once
// The server's copy of a logged-in user's cart ("shoppingCart" on the general gateway): type
// "1" fetches it, "2" adds the items' books, "3" removes them. Each reply is the server's cart
// after the request, handed to the delegate as {"cartitems": the items (cartitems::unwrap),
// "type": the request's type}; a failure as {"code": the error's code}. One request at a time:
// a new one drops the running one. Main thread.

#include "src/commerce/cart/CartItem.h"
#include "src/net/QVBaseDAO.h"
#include "src/net/QVHttpRequestDelegate.h"

#include <QtCore/QString>

#include <memory>

class ShoppingCartDao : public QVBaseDAO, public QVHttpRequestDelegate {
public:
    static constexpr char kFunctionId[] = "shoppingCart";
    static constexpr char kTypeFetch[] = "1";
    static constexpr char kTypeAdd[] = "2";
    static constexpr char kTypeDelete[] = "3";
    static constexpr char kBookListKey[] = "bookList";
    static constexpr char kTypeKey[] = "type";
    static constexpr char kResultKey[] = "result";
    static constexpr char kCartItemsKey[] = "cartitems";
    static constexpr char kCodeKey[] = "code";

    ShoppingCartDao();
    ~ShoppingCartDao() override;
    ShoppingCartDao(const ShoppingCartDao&) = delete;
    ShoppingCartDao& operator=(const ShoppingCartDao&) = delete;

    const QString& type() const { return type_; }
    void setType(const QString& type) { type_ = type; }
    const CartItems& cartItems() const { return cartItems_; }
    void setCartItems(const CartItems& items) { cartItems_ = items; }
    const std::shared_ptr<QVHttpRequest>& request() const { return request_; }

    // Page 1, and the running request dropped.
    void reloadData() override;
    void fetchData() override;

    // The server's "bookList" text as items, all selected; "" or none gives none.
    static CartItems itemsFromBookList(const QString& bookList);

    void httpRequest(QVHttpRequest& request, const QVariantMap& responseData) override;
    void httpRequest(QVHttpRequest& request, const QVariant& responseData,
                     const NetError& errorMsg) override;

private:
    std::shared_ptr<QVHttpRequest> request_;
    QString type_;
    CartItems cartItems_;
};
