#include "platform/sdk/messaging/MessagingPlatformClient.h"

namespace platform {

MessagingPlatformClient& MessagingPlatformClient::shared() {
    static MessagingPlatformClient client;
    return client;
}

bool MessagingPlatformClient::registerApp(const QString& appId) {
    if (appId.trimmed().isEmpty()) {
        return false;
    }
    appId_ = appId;
    return true;
}

} // namespace platform
