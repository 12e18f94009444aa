#pragma once
// What the cart tests share: the store server with the account's real services (so that a
// login runs the cart's merge and reload), the seeded reader "plainuser", the server cart read
// and set through the test hooks, the "shoppingCart" calls the server saw, archives written
// the way the cart writes them, and waits that move the test clock.

#include "src/account/AccountRequestServices.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/cart/CartItem.h"
#include "src/commerce/cart/ShoppingCartDao.h"

#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Paths.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <QtCore/QFile>

#include <algorithm>

namespace carttest {

using accounttest::text;

inline constexpr char kReader[] = "plainuser";
inline constexpr char kReaderPassword[] = "plain-1234";
inline constexpr char kGuestArchive[] = "cbsi.iptf";
inline constexpr char kReaderArchive[] = "plainuser_cbsi.iptf";

inline QString archivePath(const char* name) {
    return platform::Paths::caches() + u'/' + QString::fromLatin1(name);
}

// The ids of a list, in order.
inline QList<qint64> idsOf(const CartItems& items) {
    QList<qint64> ids;
    for (const auto& item : items) {
        ids.append(item->bookID());
    }
    return ids;
}

// An archive of `elements` (CartItem models or other values) as the cart writes one.
inline void writeArchive(const char* name, const QVariantList& elements) {
    ASSERT_TRUE(platform::Paths::ensureDirectory(platform::Paths::caches()));
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(elements, archivePath(name)));
}

inline QVariant item(qint64 bookID, uint state = CartItem::kSelected) {
    return platform::Codable::wrap(std::make_shared<CartItem>(bookID, state));
}

inline CartItems readArchive(const char* name) {
    return BookCartManager::readArchive(archivePath(name));
}

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitUntilWithClock(
        done, [] { testsupport::testClock().advance(50); }, timeoutMs);
}

inline void settle(qint64 ms = 0) {
    testsupport::processEvents();
    if (ms > 0) {
        testsupport::testClock().advance(ms);
    }
    testsupport::processEvents();
}

inline bool uploadsDone() {
    BookCartManager& cart = BookCartManager::sharedInstance();
    return !cart.saveCartDao().loadingData() && cart.queuedUploads() == 0 &&
           !(cart.getCartDao() && cart.getCartDao()->loadingData());
}

// The device for one case, with the app's cached device type forgotten around it.
class Device {
public:
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

class CartServerTest : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        CartItem::registerForArchiving();
        AccountServices::install(std::make_shared<AccountRequestServices>());
        useJointLogin(false);
    }

    void logInReader() { logIn(kReader, kReaderPassword); }

    // The reader's server cart, as the server keeps it.
    QString serverCart(const char* user = kReader) const {
        const auto reply = server_.hook("GET", QStringLiteral("/cart/items"),
                                        {{QStringLiteral("user_name"), QString::fromLatin1(user)}});
        return reply.json.value(QStringLiteral("book_ids")).toString();
    }
    void setServerCart(const QString& ids, const char* user = kReader) {
        const auto reply = server_.hook("POST", QStringLiteral("/cart/items"),
                                        {{QStringLiteral("user_name"), QString::fromLatin1(user)},
                                         {QStringLiteral("book_ids"), ids}});
        ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // The bodies of the "shoppingCart" calls the server saw, oldest first.
    QList<QVariantMap> cartCalls() {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QLatin1String(ShoppingCartDao::kFunctionId)) {
                found.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return found;
    }
    // The calls of one type, their "bookList" texts in order.
    QStringList cartCallsOfType(const char* type) {
        QStringList lists;
        for (const QVariantMap& body : cartCalls()) {
            if (body.value(QStringLiteral("type")).toString() == QLatin1String(type)) {
                lists.append(body.value(QStringLiteral("bookList")).toString());
            }
        }
        return lists;
    }
    void queueFault(const char* function, const char* kind, const QString& extraKey = {},
                    const QString& extraValue = {}) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("function"), QString::fromLatin1(function)},
            {QStringLiteral("kind"), QString::fromLatin1(kind)}};
        if (!extraKey.isEmpty()) {
            fields.append({extraKey, extraValue});
        }
        ASSERT_TRUE(server_.queueFault(fields));
    }
};

inline QList<qint64> sorted(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The ids of a "bookList" text, sorted, for uploads whose order is free.
inline QList<qint64> sortedIds(const QString& bookList) {
    QList<qint64> ids;
    for (const QString& piece : bookList.split(u',', Qt::SkipEmptyParts)) {
        ids.append(piece.toLongLong());
    }
    return sorted(ids);
}

} // namespace carttest
