#pragma once
// QR-code login keys as the page that shows them would make them (tests add them through a
// hook): new, scanned by a logged-in app (7/3), then confirmed with its ticket (7/4) or
// cancelled (7/6). A key lives ten minutes.

#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

enum class LoginQrState { New = 0, Scanned = 1, Confirmed = 2, Cancelled = 3 };

class LoginQrCodes {
public:
    static void registerTables(ApiRegistry& registry);

    static bool add(Store& store, const QString& key);
    // The state of a live key.
    static std::optional<LoginQrState> state(Store& store, const QString& key);
    // Moves a live key from `from` to `to` (recording the account for a confirmation).
    static bool move(Store& store, const QString& key, LoginQrState from, LoginQrState to,
                     qint64 accountId = 0);
    static QString stateName(LoginQrState state);
};

} // namespace storeserver
