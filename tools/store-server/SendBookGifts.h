#pragma once
// Paying an order as a gift (the wallet payment of business type 2): the order becomes a gift
// order of the signed-in buyer (order mode 6, sent state 0), paid from the wallet by the total
// the server stored, without its books going to the buyer; they go to whoever claims the gift
// link. Callers hold the handlers' lock.

#include "tools/store-server/ApiReply.h"
#include "tools/store-server/ApiRequest.h"

namespace storeserver {

struct ServerContext;

class SendBookGifts {
public:
    static constexpr int kGiftMode = 6;
    static constexpr qint64 kGiftBusiness = 2;

    // "/pay/purchase.json" with business type 2 for the requester's order `orderId`: "total",
    // "balance" and "qv_order_id"; 40 unknown (or another's), 41 balance short, 42 paid before
    // (with "qv_order_id" when it is a gift order). A visitor cannot send a gift (3).
    static ApiReply payAsGift(const ApiRequest& request, ServerContext& context,
                              const QString& orderId);
};

} // namespace storeserver
