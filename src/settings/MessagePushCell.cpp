/*
 * Ties a switch to one stored string. The constructor reads the string to set the switch, and each
 * later change goes through switchValueChange, which writes it back and registers or unregisters
 * the app.
 */
#include "src/settings/MessagePushCell.h"

#include "src/app/RemoteNotificationsManager.h"

#include "platform/core/UserDefaults.h"
#include "platform/views/Application.h"
#include "platform/views/Switch.h"

namespace {

QString pushKey() {
    return QString::fromLatin1(RemoteNotificationsManager::kPushSwitchKey);
}

} // namespace

MessagePushCell::MessagePushCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleSwitchCell(style, reuseIdentifier) {
    const QString stored = platform::UserDefaults::standard().stringForKey(pushKey());
    // Only the exact "off" text turns the switch off; any other stored text counts as on. The
    // state is set before the action is added, so this cannot run switchValueChange.
    swBtn()->setOn(stored != QLatin1String(RemoteNotificationsManager::kSwitchOff));
    swBtn()->addAction(
        [this](platform::Control* sender, platform::Event*) {
            switchValueChange(qobject_cast<platform::Switch*>(sender));
        },
        platform::Control::ValueChanged);
}

void MessagePushCell::switchValueChange(platform::Switch* sender) {
    // The cast in the action gives null for a sender that is not a Switch.
    if (!sender) {
        return;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (sender->isOn()) {
        defaults.setString(QString::fromLatin1(RemoteNotificationsManager::kSwitchOn), pushKey());
        defaults.synchronize();
        // The stored "ON" makes the manager register now.
        RemoteNotificationsManager::sharedInstance().registerPushRemoteNotificationWithOptions({});
        return;
    }
    platform::Application::shared().unregisterForRemoteNotifications();
    defaults.setString(QString::fromLatin1(RemoteNotificationsManager::kSwitchOff), pushKey());
    defaults.synchronize();
}
