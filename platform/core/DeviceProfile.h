#pragma once
// The simulated device the app runs as: idiom, screen in points and scale, status bar, system
// version, model texts, battery and orientation. The ZOZURU_DEVICE setting picks it.

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

class DeviceProfile {
public:
    enum class Idiom { Phone, Pad };
    enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

    // The built-in profiles:
    //   name          points      scale  machine    system version
    //   phone         375 x 667   2      iPhone7,2  12.0   (the default)
    //   phone-small   320 x 480   2      iPhone4,1  9.3.5
    //   phone-large   414 x 736   3      iPhone7,1  12.0
    //   tablet        768 x 1024  2      iPad4,1    12.0
    //   tablet-large  1024 x 1366 2      iPad6,7    12.0
    static std::optional<DeviceProfile> named(const QString& name);
    static QStringList names();
    static constexpr const char* kDefaultName = "phone";

    // The profile in use: the one ZOZURU_DEVICE names, read on first use (an unknown name
    // gives the phone, with a warning). A copy; change it through setCurrent().
    static DeviceProfile current();
    static void setCurrent(const DeviceProfile& profile);
    // Switches to a built-in profile; an unknown name gives the phone and answers false.
    static bool setCurrent(const QString& name);
    // Forgets the profile in use, so the next current() reads ZOZURU_DEVICE again.
    static void resetCurrent();

    // Puts a profile in use for its own lifetime, then restores the one before (tests).
    class Override;

    QString name() const { return name_; }
    Idiom idiom() const { return idiom_; }
    bool isPad() const { return idiom_ == Idiom::Pad; }

    // Screen bounds in points for the current orientation (width and height swap in landscape).
    QSizeF screenSize() const;
    QRectF screenBounds() const { return QRectF(QPointF(0, 0), screenSize()); }
    // The screen less the status bar at its top.
    QRectF applicationFrame() const;
    QRectF statusBarFrame() const;
    qreal statusBarHeight() const { return kStatusBarHeight; }
    qreal scale() const { return scale_; }
    // The screen mode in pixels, portrait, whatever the orientation (750 x 1334 for the phone).
    QSize nativePixelSize() const;

    QString systemName() const { return QStringLiteral("iOS"); }
    QString systemVersion() const { return systemVersion_; }
    // "iPhone" or "iPad".
    QString model() const { return model_; }
    // The hardware identifier, such as "iPhone7,2".
    QString machine() const { return machine_; }
    // The name the user gave the device.
    QString deviceName() const { return deviceName_; }

    // 0 to 1, or -1 while unknown (the default).
    qreal batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(qreal level);
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation) { orientation_ = orientation; }
    bool isLandscape() const;

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;

private:
    static constexpr qreal kStatusBarHeight = 20;

    DeviceProfile(QString name, Idiom idiom, QSizeF portraitPoints, qreal scale,
                  QString systemVersion, QString machine);

    QString name_;
    Idiom idiom_ = Idiom::Phone;
    QSizeF portraitPoints_;
    qreal scale_ = 1;
    QString systemVersion_;
    QString model_;
    QString machine_;
    QString deviceName_;
    qreal batteryLevel_ = -1;
    Orientation orientation_ = Orientation::Portrait;
};

class DeviceProfile::Override {
public:
    explicit Override(const QString& name);
    explicit Override(const DeviceProfile& profile);
    ~Override();
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    DeviceProfile previous_;
};

} // namespace platform
