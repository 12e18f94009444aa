/*
 * Forwards each question to the shared monitor and keeps no answer, so two calls in a row can
 * differ.
 */
#include "src/util/NetworkUtil.h"

#include "platform/net/Reachability.h"

bool NetworkUtil::IsEnableWIFI() {
    return platform::Reachability::shared().isReachableViaWiFi();
}

bool NetworkUtil::IsEnable3G() {
    return platform::Reachability::shared().isReachable();
}

bool NetworkUtil::IsEnableNetwork() {
    return IsEnable3G() || IsEnableWIFI();
}
