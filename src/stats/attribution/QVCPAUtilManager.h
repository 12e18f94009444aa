#pragma once
// The device, system and app values of the install report, each in its fixed text or flag
// form with its fixed fallback. On Linux: machine, model, name and screen come from the device
// profile; CPU, memory and page size from the system; frequencies from cpufreq; the disk of
// the app home; the default-route interface stands for "en0". Values of main-thread objects
// come from the snapshot taken there (takeSnapshot); every other getter may run on any thread.

#include "src/stats/attribution/QVCPADeviceSnapshot.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <mutex>
#include <optional>

class QVCPAUtilManager {
public:
    static constexpr char kSdkVersion[] = "1.5.0";
    static constexpr char kLoopbackAddress[] = "127.0.0.1";
    static constexpr char kKeychainService[] = "QVCPAService";
    static constexpr char kKeychainAccount[] = "QVCPAAccount";
    // The vendor identifier, made once per installation.
    static constexpr char kVendorIdentifierKey[] = "QVCPAIdentifierForVendor";

    // The one manager, made on first use.
    static QVCPAUtilManager& sharedManager();

    // Reads the main-thread values anew (main thread only); until the first call they are
    // the fallbacks.
    void takeSnapshot();
    void setSnapshot(const QVCPADeviceSnapshot& snapshot);
    QVCPADeviceSnapshot snapshot() const;

    QString client() const;
    QString clientVersion() const;
    QString build() const;
    QString appName() const;
    QString bundleIdentifier() const;
    QString buildInfo() const { return QString(); }
    QString sdkVersion() const { return QString::fromLatin1(kSdkVersion); }
    QString osVersion() const;
    QString adid() const { return QString(); }
    QString openUDID() const;
    QString screen() const;
    bool retina() const;
    QString imei() const;
    QString deviceName() const;
    QString platform() const;
    QString model() const;
    QString d_brand() const { return platform(); }
    QString d_model() const { return model(); }
    QString cpuType() const;
    QString cpuName() const { return QString(); }
    int physicalCpu() const;
    QString cpuFrequency() const;
    QString maxCpuFrequency() const;
    QString minCpuFrequency() const;
    QString busFrequency() const;
    QString maxBusFrequency() const;
    QString minBusFrequency() const;
    QString memSize() const;
    int pageSize() const;
    QString totalDiskSpace() const;
    QString freeDiskSpace() const;
    QString networkType() const;
    QString localIP() const;
    // No cellular provider on a desktop.
    QString carrierName() const { return QString(); }
    QString mobileCountryCode() const { return QString(); }
    QString mobileNetworkCode() const { return QString(); }
    QString isoCountryCode() const { return QString(); }
    bool allowsVOIP() const { return false; }
    bool microphoneAvailable() const;
    bool rearCameraAvailable() const;
    bool frontCameraAvailable() const;
    bool rearCameraFlashAvailable() const { return false; }
    bool frontCameraFlashAvailable() const { return false; }
    bool gyroAvailable() const { return false; }
    bool accelerometerAvailable() const { return false; }
    bool magnetometerAvailable() const { return false; }
    bool deviceMotionAvailable() const { return false; }
    bool headingAvailable() const { return false; }
    bool makePhoneAvailable() const { return false; }
    bool touchIDAvailable() const { return false; }

    // ---- The pieces, apart from where they are read ----
    // `client` of a machine text and the information list's "UIDeviceFamily".
    static QString clientOf(const QString& machine, const QVariant& deviceFamily);
    // A frequency in hertz as "%.2fGHz".
    static QString gigahertz(qint64 hertz);
    // The Mach CPU type code of an architecture name of QSysInfo ("x86_64", "arm64", ...).
    static qint64 cpuTypeOf(const QString& architecture);
    // The interface of the default IPv4 route in the text of /proc/net/route; nothing without.
    static std::optional<QString> defaultRouteInterface(const QString& routeTable);
    struct Ipv4Entry {
        QString interfaceName;
        QString address;
    };
    // "127.0.0.1", or the address of the last entry on `routed` or "pdp_ip0".
    static QString localIPOf(const QList<Ipv4Entry>& entries, const std::optional<QString>& routed);
    // A size in bytes, as single precision, divided by 1024 three times: "%.2fGB".
    static QString gigabytes(double bytes);

private:
    QVCPAUtilManager() = default;
    QVariantMap infoDictionary() const;

    mutable std::mutex mutex_;
    QVCPADeviceSnapshot snapshot_;
};
