#pragma once
// What the base folders read of the app-wide state the app manager keeps: the edition, the
// per-launch request id and the request download cache. The app manager installs its own
// (AppManager::installIntoApp); until then the personal edition, which stays, no id and no
// cache.

#include "src/util/InstalledProvider.h"

#include <QtCore/QString>

namespace platform {
class HttpDiskCache;
}

class AppStateProvider : public InstalledProvider<AppStateProvider> {
public:
    virtual ~AppStateProvider() = default;

    // The enterprise edition is active for the current user; switching it stores it and posts
    // the app manager's change notification.
    virtual bool currentIsTeamVesion() const { return false; }
    virtual void setCurrentIsTeamVesion(bool) {}
    // The per-launch request id; any thread.
    virtual QString jsd() const { return {}; }
    // The request download cache; null until the launch work makes it.
    virtual platform::HttpDiskCache* myCache() const { return nullptr; }
};
