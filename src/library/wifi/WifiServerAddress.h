#pragma once
// The address the Wi-Fi upload page serves on: the first IPv4 address of a network interface
// that is up and not a loopback, wireless interfaces first.

#include <QtCore/QString>

class WifiServerAddress {
public:
    // Empty when no interface qualifies.
    static QString current();
    // Whether the system reports the interface as wireless.
    static bool isWireless(const QString& interfaceName);
};
