#pragma once
// The app shell's managers with the install-attribution client behind
// registerCpaWithUnionId. Everything else is the sharing managers'. Installed by
// ZOZuruDelegate::installIntoApp. Main thread only.

#include "src/share/SharingShellManagers.h"

class AttributionShellManagers : public SharingShellManagers {
public:
    // Reports the install once per installation (QVCPAClientService, form B); nothing once
    // it has been reported.
    void registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                const QString& partner, const QString& deviceId,
                                const QString& activeCity, QVCpaDelegate* delegate) override;
};
