#pragma once
// The app's shopping cart: the books in the cart in the order they came, kept per user in an
// archive in the caches folder ("cbsi.iptf" for nobody logged in, "<pin>_cbsi.iptf" for a
// user), mirrored to a logged-in user's server cart, with its size observable as cartCount.
// After a first login on the device the cart kept as a guest is merged into the user's server
// cart. Uploads go one at a time: a change made while one runs waits behind it, so every
// change reaches the server in order. Main thread.

#include "src/commerce/cart/CartItem.h"
#include "src/net/QVBaseDAO.h"

#include "platform/core/ObservableProperty.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>

class ShoppingCartDao;

class BookCartManager : private DAODelegate {
public:
    // Posted (object nil) after a removal that was not the detail page's own cart toggle.
    static constexpr char kBookCartManagerNotificationDeleteCart[] =
        "kBookCartManagerNotificationDeleteCart_";
    static constexpr char kArchiveName[] = "cbsi.iptf";
    static constexpr char kUserArchiveFormat[] = "%1_%2";

    // Made on first use: reads the archive of the current login state.
    static BookCartManager& sharedInstance();
    // Drops the instance (tests); the next sharedInstance() reads the archive again.
    static void resetSharedInstance();
    ~BookCartManager() override;

    // The cart in insertion order. The list object stays the same for the manager's life (a
    // reload replaces its content), so a price request made over it sends later changes too.
    const std::shared_ptr<CartItems>& cartItems() const { return cartItems_; }
    qint64 cartCount() const { return cartCount_; }
    platform::ObservableProperty<qint64>& cartCountProperty() { return cartCountChanges_; }
    bool syncFlag() const { return syncFlag_; }

    std::shared_ptr<CartItem> cartItemWithBookID(qint64 bookID) const;
    // -1 when the list has no item of the book.
    static qsizetype indexOfCartItemWithBookID(qint64 bookID, const CartItems& items);

    // Appends the book (selected) unless it is there; a logged-in user's server cart is told
    // in any case.
    void addCartItemWithBookID(qint64 bookID);
    // Sets the item's state and writes the archive; no count change, no upload.
    void updateCartItemWithBookID(qint64 bookID, uint bookState);
    // Removes the items of the ids (ids not in the cart are skipped). `withCartBtn`: the
    // detail page's own toggle, which updates itself and so hears no notification.
    void deleteCartItemWithBookIDs(const QList<qint64>& bookIDs, bool withCartBtn);
    void deleteAllCartItems();
    // The cart becomes the archive of the current login state.
    void reloadAllCartItems();
    void refreshCartCount();

    // The archive of the current login state; writing an empty list deletes it.
    CartItems getCartItems() const;
    void saveCartItems(const CartItems& items) const;
    void clearCartItems() const;
    // The archive's path for the current login state; nothing when the name would leave the
    // caches folder (the cart then lives in memory only).
    static std::optional<QString> currentArchivePath();
    // The items of an archive file, read up to the first dictionary element.
    static CartItems readArchive(const QString& path);

    // The post-login merge of the guest cart into the user's server cart.
    void syncAnonymousCartItems();
    void getAnonymousCartItems(const CartItems& serverItems);

    // The request objects (tests read their state).
    ShoppingCartDao& saveCartDao() const { return *saveCartDao_; }
    ShoppingCartDao* getCartDao() const { return getCartDao_.get(); }
    // Uploads waiting behind the running one.
    std::size_t queuedUploads() const { return queuedUploads_.size(); }

private:
    struct Upload {
        QString type;
        CartItems items;
        bool merge = false;
    };

    BookCartManager();

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    void setCartCount(qint64 count);
    // Sends the upload now, or queues it behind the running one.
    void upload(Upload upload);
    void sendUpload(const Upload& upload);
    // The running upload ended: the next queued one goes.
    void uploadEnded();
    static bool isLoggedIn();

    std::shared_ptr<CartItems> cartItems_;
    qint64 cartCount_ = 0;
    platform::ObservableProperty<qint64> cartCountChanges_;
    std::unique_ptr<ShoppingCartDao> saveCartDao_;
    std::unique_ptr<ShoppingCartDao> getCartDao_;
    bool syncFlag_ = false;
    std::optional<Upload> runningUpload_;
    std::deque<Upload> queuedUploads_;
};
