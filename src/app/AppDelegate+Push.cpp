// What the application delegate does with push registration and received pushes.

#include "app/AppDelegate.h"

#include "app/RemoteNotificationsManager.h"

// The token goes on exactly as received: no check, conversion or storage happens here.
void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    platform::Application&, const QByteArray& deviceToken) {
    RemoteNotificationsManager::sharedInstance().registerDeviceToken(deviceToken);
}

void AppDelegate::applicationDidReceiveRemoteNotification(
    platform::Application&, const QVariantMap& userInfo,
    std::function<void(FetchResult)> completion) {
    RemoteNotificationsManager& push = RemoteNotificationsManager::sharedInstance();
    push.handleRemoteNotification(userInfo);
    push.installationRootViewWhenRootViewNull();
    // Runs after the root view has been ensured, and before the just-active flag is cleared below.
    push.receivedRemoteMessageWithInfo(userInfo);
    push.setIsAppJustActive(false);
    // An empty function would throw when called. NewData is reported whatever the payload held.
    if (completion) {
        completion(FetchResult::NewData);
    }
}
