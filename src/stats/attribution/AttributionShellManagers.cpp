/*
 * Passes the install report on to the attribution client when there is one.
 */
#include "src/stats/attribution/AttributionShellManagers.h"

#include "src/stats/attribution/QVCPAClientService.h"

void AttributionShellManagers::registerCpaWithUnionId(
    const QString& unionId, const QString& subunionId, const QString& partner,
    const QString& deviceId, const QString& activeCity, QVCpaDelegate* delegate) {
    // A null service means there is nothing left to report; the delegate then gets no call from
    // here.
    if (QVCPAClientService* service = QVCPAClientService::sharedService()) {
        service->registerCpaWithUnionId(unionId, subunionId, partner, deviceId, activeCity,
                                        delegate);
    }
}
