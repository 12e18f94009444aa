/*
 * Boils Qt's network information down to three states and announces when the state moves. The
 * system's signals and setOverride() both end in update(), which takes the override if one is set,
 * else asks systemStatus(). status_ is atomic, so other threads read it without a lock, while
 * override_ is plain and must stay on the main thread.
 */
#include "platform/net/Reachability.h"

#include "platform/net/MainThreadSingleton.h"

#include <QtNetwork/QNetworkInformation>

namespace platform {

Reachability& Reachability::shared() {
    return detail::mainThreadSingleton<Reachability>(
        [] { return std::make_unique<Reachability>(); });
}

Reachability::Reachability() {
    backendLoaded_ =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) &&
        QNetworkInformation::instance();
    if (backendLoaded_) {
        QNetworkInformation* info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this, &Reachability::update);
        connect(info, &QNetworkInformation::transportMediumChanged, this, &Reachability::update);
    }
    // Stored directly rather than through update(), so construction emits no signal.
    status_ = systemStatus();
}

Reachability::Status Reachability::systemStatus() const {
    const QNetworkInformation* info = backendLoaded_ ? QNetworkInformation::instance() : nullptr;
    if (!info) {
        return Status::ReachableViaWiFi;
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return Status::NotReachable;
    // Only a definite Disconnected counts as unreachable; an unknown or merely local state goes on
    // to the medium test below.
    case QNetworkInformation::Reachability::Unknown:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    // A desktop on a cable is as good as Wi-Fi; only a mobile link counts as WWAN.
    return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular
               ? Status::ReachableViaWWAN
               : Status::ReachableViaWiFi;
}

void Reachability::setOverride(std::optional<Status> status) {
    override_ = status;
    update();
}

void Reachability::update() {
    const Status next = override_.value_or(systemStatus());
    // exchange() stores the new state and hands back the old one in a single step. While an
    // override is set, system changes still arrive here but give the same value, so nothing is
    // emitted.
    if (status_.exchange(next) != next) {
        Q_EMIT statusChanged(next);
    }
}

} // namespace platform
