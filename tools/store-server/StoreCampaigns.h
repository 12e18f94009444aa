#pragma once
// The store's campaign pages on the server's own web host, and the reply that opens one: the
// page's "url" and "title", through the jump page (a one-time bridge token) for a signed-in
// reader, so the page knows who opens it.

#include "tools/store-server/ApiRequest.h"
#include "tools/store-server/ServerContext.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class StoreCampaigns {
public:
    // The campaign keys "urlKey" names.
    static constexpr char kSendBook[] = "sendbook";
    static constexpr char kOneClickBuy[] = "oneClickBuy";
    // The campaign page's path; its query's "type" names the campaign.
    static constexpr char kPagePath[] = "/activity/page";

    // The title of the campaign of that kind.
    static QString title(const QString& kind);

    // The page's address, "{origin}/activity/page?type=<kind>".
    static QString pageAddress(const QString& origin, const QString& kind);
    // {"url", "title"} of the campaign of that kind; the url goes through the jump page with
    // `bridgeToken` when one is given.
    static QVariantMap reply(const ApiRequest& request, const QString& kind,
                             const std::optional<QString>& bridgeToken);
};

} // namespace storeserver
