// How the app manager takes its place in the app: the base folders read the edition, the
// per-launch request id and the request download cache of the shared manager; the system's
// certificate authorities start being read.

#include "src/app/AppManager.h"
#include "src/util/AppStateProvider.h"

#include "platform/net/TrustedCertificates.h"

namespace {

class AppManagerState : public AppStateProvider {
public:
    bool currentIsTeamVesion() const override {
        return AppManager::sharedManager().currentIsTeamVesion();
    }
    void setCurrentIsTeamVesion(bool on) override {
        AppManager::sharedManager().setCurrentIsTeamVesion(on);
    }
    QString jsd() const override { return AppManager::sharedManager().jsd(); }
    platform::HttpDiskCache* myCache() const override {
        return AppManager::sharedManager().myCache();
    }
};

} // namespace

void AppManager::installIntoApp() {
    AppStateProvider::install(std::make_shared<AppManagerState>());
    // The first secure request comes soon after the start; the system's authorities it
    // needs are read meanwhile, off the main thread.
    platform::TrustedCertificates::readSystemRootsAhead();
}
