// The enterprise service: the organisations and their members (EnterpriseOrgs) and the
// caller's enterprise information.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/EnterpriseOrgs.h"

namespace storeserver {

void registerEnterpriseApi(ApiRegistry& registry) {
    EnterpriseOrgs::registerTables(registry);
}

} // namespace storeserver
