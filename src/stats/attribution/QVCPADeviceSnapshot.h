#pragma once
// The device values of the attribution report that come from objects of the main thread (the
// device profile in use, the screen, the media devices, the reachability), read there in one go
// before a report starts; the worker that builds the report reads only this copy.

#include <QtCore/QString>

struct QVCPADeviceSnapshot {
    static constexpr char kNotReachable[] = "Not Reachable";
    static constexpr char kWifi[] = "WIFI";

    QString machine;        // "iPhone7,2"
    QString model;          // "iPhone"
    QString deviceName;     // the name the user gave the device
    QString systemVersion;  // "12.0"
    double screenWidth = 0; // points of the screen bounds
    double screenHeight = 0;
    double scale = 1;
    bool microphoneAvailable = false;
    bool rearCameraAvailable = false;
    bool frontCameraAvailable = false;
    // "WIFI" for Wi-Fi and wired networks alike (a desktop has no cellular radio), or
    // "Not Reachable".
    QString networkType = QString::fromLatin1(kNotReachable);

    // Reads the values now. Main thread only.
    static QVCPADeviceSnapshot capture();
};
