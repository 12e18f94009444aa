// The wallet's movements: the top-ups credited to the requester's wallet and the orders it
// paid from the wallet.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/WalletRecharges.h"

namespace storeserver {

void registerWalletHistoryApi(ApiRegistry& registry) {
    WalletRecharges::registerTables(registry);
}

} // namespace storeserver
