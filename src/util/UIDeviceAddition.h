#pragma once
// What every server call says about the device: identifier, screen resolution, versions,
// names and model, network interfaces and memory (the device extension Addition).
// The facts come from the platform's device profile; what a desktop does not have (the Wi-Fi
// hardware address) answers as "not available".

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>
#include <vector>

class UIDeviceAddition {
public:
    // One IPv4 address entry of the system's interface list, in the system's order.
    struct InterfaceAddress {
        QString name;
        bool isUp = false;
        quint32 ipv4 = 0; // host byte order; 0 for none
        QString hardwareAddress;
    };

    static constexpr int kMaxInterfaces = 32;

    // The device identifier (DeviceIdentifierHelper), "" when there is none.
    static QString deviceUDID();
    // The helper's own shared value, "" when there is none.
    static QString openUDID();
    // desUniqueGlobalDeviceIdentifier.
    static std::optional<QString> macUDID();
    // MACAddress enciphered with DES under the identifier key setting, as Base64 text;
    // nothing without a MAC address.
    static std::optional<QString> desUniqueGlobalDeviceIdentifier();

    // The marketing name of machineType(); the model text for an unknown machine.
    static QString machineName();
    static QString deviceName();
    static QString deviceModel();
    // The app's short version.
    static QString clientVersion();
    static QString OSVersion();
    static int screenScale();
    // "%d*%d": pixel height, then pixel width, of the screen bounds.
    static QString resolution();
    // One dictionary per up IPv4 interface other than 127.0.0.1, with "if_name",
    // "ip_address" and "hw_address" where known.
    static QVariantList IP();
    // The hardware address of "en0"; the desktop has none, so nothing.
    static std::optional<QString> MACAddress();
    // "%lldMB" of the physical memory; nothing when it reads as 0.
    static std::optional<QString> physicalMemory();
    // The hardware machine text, such as "iPhone7,2".
    static QString machine();
    // The code of machine() in the machine table; 0 for a text outside it.
    static int machineType();

    // The IP() list made from interface entries (name, flags, address, hardware address).
    static QVariantList interfaceList(const std::vector<InterfaceAddress>& entries);
    // The table's code of a machine text, and the name of a code ("" for 0).
    static int machineTypeOf(const QString& machine);
    static QString machineNameOf(int machineType);
    // "%lldMB" of a byte count; nothing for 0.
    static std::optional<QString> memoryText(qint64 bytes);
    // The physical memory in bytes, 0 when it cannot be read.
    static qint64 physicalMemoryBytes();
};
