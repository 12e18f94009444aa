/*
 * Turns the kind of the share under way into one reward action, reading the kind and its book or
 * order id from the managers.
 */
#include "src/app/ShareReward.h"

#include "src/app/ShellManagers.h"
#include "src/util/PrintfFormat.h"

#include "platform/core/UserDefaults.h"

void ShareReward::settle(ShellManagers& managers) {
    switch (managers.shareTpye()) {
    case kOrdinaryShare:
        managers.shareGetScore();
        break;
    case kBorrowedBookShare:
        managers.shareBorrowGetScoreWithEbookId(managers.shareBookId());
        break;
    case kSendBookOrderShare: {
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        // Order 42 sets "isSendOrder_id_42" to true. This kind only leaves a local mark and claims
        // no points.
        defaults.setBool(true, PrintfFormat::format(kSendOrderKeyFormat, {managers.sentOrderId()}));
        defaults.synchronize();
        break;
    }
    default:
        // Picture and web-page shares earn nothing.
        break;
    }
}
