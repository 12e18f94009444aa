/*
 * Tests for a wireless entry in the interface's system folder, sorts the interfaces by that test,
 * then walks them and returns the first address that fits.
 */
#include "library/wifi/WifiServerAddress.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkInterface>

#include <algorithm>

namespace {

constexpr char kSysNetFolder[] = "/sys/class/net/";
constexpr char kWirelessEntry[] = "/wireless";

} // namespace

bool WifiServerAddress::isWireless(const QString& interfaceName) {
    return QFileInfo::exists(QLatin1String(kSysNetFolder) + interfaceName +
                             QLatin1String(kWirelessEntry));
}

QString WifiServerAddress::current() {
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // The sort is stable, so interfaces of the same kind keep the order the system listed them in.
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const QNetworkInterface& a, const QNetworkInterface& b) {
                         return isWireless(a.name()) && !isWireless(b.name());
                     });
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // The address is tested as well as the interface flag, so a 127.x.x.x address on an
            // ordinary interface is passed over too.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback()) {
                return ip.toString();
            }
        }
    }
    return {};
}
