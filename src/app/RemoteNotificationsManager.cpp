#include "src/app/RemoteNotificationsManager.h"

#include "src/app/AppDelegateRoots.h"

#include "platform/core/NotificationCenter.h"
#include "platform/views/AlertController.h"
#include "platform/views/Application.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"
#include "platform/views/Window.h"

#include <memory>

namespace {

// The splash's class: a first screen that the routing guard replaces like a missing one.
constexpr char kSplashScreenClass[] = "SplashScreenVC";

std::unique_ptr<RemoteNotificationsManager>& instance() {
    static std::unique_ptr<RemoteNotificationsManager> manager;
    return manager;
}

} // namespace

RemoteNotificationsManager& RemoteNotificationsManager::sharedInstance() {
    auto& manager = instance();
    if (!manager) {
        manager.reset(new RemoteNotificationsManager());
    }
    return *manager;
}

void RemoteNotificationsManager::resetSharedInstance() {
    instance().reset();
}

void RemoteNotificationsManager::installationRootViewWhenRootViewNull() {
    AppDelegateRoots* roots = AppDelegateRoots::current();
    platform::Window* window = roots ? roots->window() : nullptr;
    if (!window) {
        return;
    }
    const platform::ViewController* root = window->rootViewController();
    const bool replaceable = !root || dynamic_cast<const platform::AlertController*>(root) ||
                             root->inherits(kSplashScreenClass);
    if (!replaceable) {
        return;
    }
    platform::Application::shared().setStatusBarHidden(false);
    roots->splashScreenVC(nullptr, true);
    window->setRootViewController(roots->rootTabBarController());
    roots->onDidSplashViewFadeOut();
}

int RemoteNotificationsManager::notReadRemoteNotificationCount() {
    int unread = 0;
    for (const QVariant& entry : remoteArray_) {
        if (!entry.toMap().value(QString::fromLatin1(kIsReadKey)).toBool()) {
            ++unread;
        }
    }
    notReadRemoteCount_ = unread;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidUpdateTimelineNotification));
    return unread;
}

void RemoteNotificationsManager::dealWithRemoteMessageWithInfo(const QVariantMap&) {
    // Routing comes with the push routing of the shell; until then payloads go nowhere.
}
