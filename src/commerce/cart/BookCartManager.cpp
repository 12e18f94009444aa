/*
 * Holds one shared cart in three places: the list in memory, an archive file chosen by the login
 * state, and a logged-in user's server cart. Adding and removing books change the list, write the
 * archive and hand an upload to a single DAO, whose reply starts the next waiting one; a change of
 * selection stays local. The guest merge fetches the server list through a second DAO, joins it
 * with the guest archive and sends the result as a marked upload. While it runs, syncFlag_ keeps
 * removals from being sent to the server.
 */
#include "src/commerce/cart/BookCartManager.h"

#include "src/account/UserManager.h"
#include "src/commerce/cart/ShoppingCartDao.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <mutex>

namespace {

std::mutex& cartManagerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<BookCartManager>& cartManagerInstance() {
    static std::unique_ptr<BookCartManager> manager;
    return manager;
}

} // namespace

BookCartManager& BookCartManager::sharedInstance() {
    const std::lock_guard lock(cartManagerMutex());
    std::unique_ptr<BookCartManager>& manager = cartManagerInstance();
    if (!manager) {
        manager.reset(new BookCartManager());
    }
    return *manager;
}

void BookCartManager::resetSharedInstance() {
    // Declared outside the locked block, so the old manager is destroyed after the mutex is
    // released; a destructor that reached sharedInstance() under the lock would deadlock.
    std::unique_ptr<BookCartManager> dropped;
    {
        const std::lock_guard lock(cartManagerMutex());
        dropped = std::move(cartManagerInstance());
    }
}

// Member order matters: cartItems_ is declared before cartCount_, so the count can be taken from
// the loaded list.
BookCartManager::BookCartManager()
    : cartItems_(std::make_shared<CartItems>(getCartItems()))
    , cartCount_(cartItems_->size())
    , saveCartDao_(std::make_unique<ShoppingCartDao>()) {
    saveCartDao_->setDelegate(this);
}

BookCartManager::~BookCartManager() {
    // Detached first, so that neither DAO reports to a manager that is being destroyed.
    saveCartDao_->setDelegate(nullptr);
    if (getCartDao_) {
        getCartDao_->setDelegate(nullptr);
    }
}

bool BookCartManager::isLoggedIn() {
    return UserManager::sharedUserManager().isLoggedIn();
}

std::shared_ptr<CartItem> BookCartManager::cartItemWithBookID(qint64 bookID) const {
    const qsizetype index = cartitems::indexOf(*cartItems_, bookID);
    return index < 0 ? nullptr : cartItems_->at(index);
}

qsizetype BookCartManager::indexOfCartItemWithBookID(qint64 bookID, const CartItems& items) {
    return cartitems::indexOf(items, bookID);
}

void BookCartManager::setCartCount(qint64 count) {
    // Goes through the property, since a plain write to cartCount_ would bypass its observers.
    cartCountChanges_.assign(cartCount_, count);
}

void BookCartManager::refreshCartCount() {
    setCartCount(cartItems_->size());
}

// ---- Changes ----

void BookCartManager::addCartItemWithBookID(qint64 bookID) {
    auto item = std::make_shared<CartItem>(bookID, CartItem::kSelected);
    if (isLoggedIn()) {
        // The upload gets its own copy of the item, so a later state change in the cart leaves a
        // waiting upload as it was.
        upload(
            {QString::fromLatin1(ShoppingCartDao::kTypeAdd), {std::make_shared<CartItem>(*item)}});
    }
    if (cartitems::indexOf(*cartItems_, bookID) < 0) {
        cartItems_->append(std::move(item));
        saveCartItems(*cartItems_);
    }
    refreshCartCount();
}

void BookCartManager::updateCartItemWithBookID(qint64 bookID, uint bookState) {
    const qsizetype index = cartitems::indexOf(*cartItems_, bookID);
    if (index < 0) {
        return;
    }
    cartItems_->at(index)->setBookState(bookState);
    saveCartItems(*cartItems_);
}

void BookCartManager::deleteCartItemWithBookIDs(const QList<qint64>& bookIDs, bool withCartBtn) {
    CartItems found;
    for (const qint64 bookID : bookIDs) {
        const qsizetype index = cartitems::indexOf(*cartItems_, bookID);
        // Ids that are not in the cart and repeated ids are skipped: for 5, 5, 9 with only 5 in
        // the cart, one item is found.
        if (index >= 0 && cartitems::indexOf(found, bookID) < 0) {
            found.append(cartItems_->at(index));
        }
    }
    if (!found.isEmpty()) {
        // While a merge runs the removal stays local. getAnonymousCartItems depends on this: it
        // takes the merged books out of the local cart, and that must not remove them from the
        // server.
        if (isLoggedIn() && !syncFlag_) {
            upload({QString::fromLatin1(ShoppingCartDao::kTypeDelete), cartitems::copies(found)});
        }
        cartItems_->removeIf([&found](const std::shared_ptr<CartItem>& item) {
            return cartitems::indexOf(found, item->bookID()) >= 0;
        });
        saveCartItems(*cartItems_);
    }
    refreshCartCount();
    if (!withCartBtn) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kBookCartManagerNotificationDeleteCart));
    }
}

void BookCartManager::deleteAllCartItems() {
    QList<qint64> ids;
    for (const auto& item : *cartItems_) {
        ids.append(item->bookID());
    }
    deleteCartItemWithBookIDs(ids, false);
}

void BookCartManager::reloadAllCartItems() {
    *cartItems_ = getCartItems();
    refreshCartCount();
}

// ---- The archive ----

std::optional<QString> BookCartManager::currentArchivePath() {
    // Both parts go into one arg() call, so a "%2" inside the pin is not taken for a placeholder.
    const QString name =
        isLoggedIn() ? QString::fromLatin1(kUserArchiveFormat)
                           .arg(UserManager::currentUserPin(), QString::fromLatin1(kArchiveName))
                     : QString::fromLatin1(kArchiveName);
    return platform::Paths::safeJoin(platform::Paths::caches(), name);
}

CartItems BookCartManager::readArchive(const QString& path) {
    CartItem::registerForArchiving();
    CartItems items;
    if (!QFile::exists(path)) {
        return items;
    }
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
    for (const QVariant& element : root.toList()) {
        // A dictionary ends the cart: it and everything after it is left out.
        if (element.typeId() == QMetaType::QVariantMap) {
            break;
        }
        // An element that does not decode to a CartItem is skipped, and reading goes on.
        if (auto item = platform::Codable::unwrap<CartItem>(element)) {
            items.append(std::move(item));
        }
    }
    return items;
}

CartItems BookCartManager::getCartItems() const {
    const std::optional<QString> path = currentArchivePath();
    return path ? readArchive(*path) : CartItems();
}

void BookCartManager::saveCartItems(const CartItems& items) const {
    const std::optional<QString> path = currentArchivePath();
    if (!path) {
        return;
    }
    // The old file goes first, which is how saving an empty list leaves no archive behind.
    QFile::remove(*path);
    if (items.isEmpty() || !platform::Paths::ensureDirectory(platform::Paths::caches())) {
        return;
    }
    platform::KeyedArchiver::archiveRootObject(cartitems::wrap(items), *path);
}

void BookCartManager::clearCartItems() const {
    if (const std::optional<QString> path = currentArchivePath()) {
        QFile::remove(*path);
    }
}

// ---- The merge after a first login ----

void BookCartManager::syncAnonymousCartItems() {
    // Set before the fetch starts, so removals made while the server list is on its way are
    // already held back.
    syncFlag_ = true;
    if (!getCartDao_) {
        getCartDao_ = std::make_unique<ShoppingCartDao>();
        getCartDao_->setDelegate(this);
    }
    getCartDao_->setType(QString::fromLatin1(ShoppingCartDao::kTypeFetch));
    getCartDao_->setCartItems({});
    getCartDao_->reloadData();
    getCartDao_->fetchData();
}

void BookCartManager::getAnonymousCartItems(const CartItems& serverItems) {
    const std::optional<QString> guestPath =
        platform::Paths::safeJoin(platform::Paths::caches(), QString::fromLatin1(kArchiveName));
    const CartItems guestItems = guestPath ? readArchive(*guestPath) : CartItems();
    // The guest's item wins for a book in both lists; the order is the server's, then the
    // guest's new books.
    CartItems merged;
    // Server books 1 and 2 with guest books 2 and 3 give 1, 2, 3: the guest's book 2 replaces the
    // server's in its place, and 3 is added at the end.
    for (const CartItems* list : {&serverItems, &guestItems}) {
        for (const auto& item : *list) {
            const qsizetype index = cartitems::indexOf(merged, item->bookID());
            if (index >= 0) {
                merged[index] = item;
            } else {
                merged.append(item);
            }
        }
    }
    if (isLoggedIn()) {
        // syncFlag_ stays set past this call; a finished add or the failure of this upload clears
        // it.
        upload({QString::fromLatin1(ShoppingCartDao::kTypeAdd), cartitems::copies(merged), true});
    } else {
        syncFlag_ = false;
    }
    QList<qint64> ids;
    for (const auto& item : merged) {
        ids.append(item->bookID());
    }
    // For a logged-in user the merged books come back when the reply to the upload is saved and
    // loaded again.
    deleteCartItemWithBookIDs(ids, false);
    reloadAllCartItems();
}

// ---- Uploads, one at a time ----

void BookCartManager::upload(Upload next) {
    // saveCartDao_ holds one type and one item list at a time, so a second upload has to wait for
    // the first to end.
    if (runningUpload_) {
        queuedUploads_.push_back(std::move(next));
        return;
    }
    runningUpload_ = std::move(next);
    sendUpload(*runningUpload_);
}

void BookCartManager::sendUpload(const Upload& upload) {
    saveCartDao_->setType(upload.type);
    saveCartDao_->setCartItems(upload.items);
    saveCartDao_->reloadData();
    saveCartDao_->fetchData();
}

void BookCartManager::uploadEnded() {
    // Cleared before upload() is called below, which would otherwise see a running upload and put
    // the next one back in the queue.
    runningUpload_.reset();
    if (queuedUploads_.empty()) {
        return;
    }
    Upload next = std::move(queuedUploads_.front());
    queuedUploads_.pop_front();
    upload(std::move(next));
}

// ---- Replies ----

void BookCartManager::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    const QVariantMap info = userInfo.value_or(QVariantMap());
    const CartItems items =
        cartitems::unwrap(info.value(QString::fromLatin1(ShoppingCartDao::kCartItemsKey)));
    if (getCartDao_ && &dao == getCartDao_.get()) {
        getAnonymousCartItems(items);
        return;
    }
    if (&dao != saveCartDao_.get()) {
        return;
    }
    // Read before uploadEnded(), which clears runningUpload_ and may put the next upload in its
    // place.
    const bool merge = runningUpload_ && runningUpload_->merge;
    if (info.value(QString::fromLatin1(ShoppingCartDao::kTypeKey)).toString() ==
        QLatin1String(ShoppingCartDao::kTypeAdd)) {
        syncFlag_ = false;
    }
    if (merge) {
        // The server keeps ids only: the merged books keep the states they were merged with,
        // so a book deselected as a guest stays deselected.
        for (const auto& item : items) {
            const qsizetype index = cartitems::indexOf(runningUpload_->items, item->bookID());
            if (index >= 0) {
                item->setBookState(runningUpload_->items.at(index)->bookState());
            }
        }
    }
    saveCartItems(items);
    // The merged cart is in the archive now: the cart and its count show it.
    if (merge) {
        reloadAllCartItems();
    }
    uploadEnded();
}

void BookCartManager::didFailDAO(QVBaseDAO& dao, const QVariantMap&) {
    if (getCartDao_ && &dao == getCartDao_.get()) {
        // The merge stops here: removals reach the server again.
        syncFlag_ = false;
        return;
    }
    if (&dao != saveCartDao_.get()) {
        return;
    }
    if (runningUpload_ && runningUpload_->merge) {
        syncFlag_ = false;
    }
    // A failed upload is dropped and not tried again; the ones behind it still go.
    uploadEnded();
}
