/*
 * Copies the device profile, the media devices and the reachability into one plain value. Each
 * field is filled once by capture(), and the result holds no link back to the objects it was read
 * from, so later changes to them do not show in it.
 */
#include "src/stats/attribution/QVCPADeviceSnapshot.h"

#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"

#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaDevices>

QVCPADeviceSnapshot QVCPADeviceSnapshot::capture() {
    const platform::DeviceProfile profile = platform::DeviceProfile::current();
    QVCPADeviceSnapshot snapshot;
    snapshot.machine = profile.machine();
    snapshot.model = profile.model();
    snapshot.deviceName = profile.deviceName();
    snapshot.systemVersion = profile.systemVersion();
    snapshot.screenWidth = profile.screenSize().width();
    snapshot.screenHeight = profile.screenSize().height();
    snapshot.scale = profile.scale();
    snapshot.microphoneAvailable = !QMediaDevices::audioInputs().isEmpty();
    // A camera that does not say where it faces counts as the rear one, as a desktop's does.
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        // The flags are only ever raised, so neither the order nor the number of cameras matters;
        // with no camera both stay false.
        if (camera.position() == QCameraDevice::FrontFace) {
            snapshot.frontCameraAvailable = true;
        } else {
            snapshot.rearCameraAvailable = true;
        }
    }
    snapshot.networkType = platform::Reachability::shared().isReachable()
                               ? QString::fromLatin1(kWifi)
                               : QString::fromLatin1(kNotReachable);
    return snapshot;
}
